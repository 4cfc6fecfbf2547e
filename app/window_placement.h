// Keeping a top-level window on the screen it belongs to, frame and title bar included.
#pragma once

#include <QRect>

class QWidget;

namespace kestrel {

// The frame moved (and, where it is larger, shrunk) so that all of it lies inside area.
QRect FitInto(QRect frame, const QRect& area);

// Fits the window's frame (with the title bar the desktop adds) into the available area of
// the screen its centre is on; see FitInto.
void FitOnScreen(QWidget& window);

// Fits the window now and again until the desktop has framed it (a moment after it is
// shown), so that the fit counts the borders; a hidden window is left alone.
void FitWhenFramed(QWidget& window);

}  // namespace kestrel
