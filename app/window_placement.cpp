// Fitting a window and its frame into the available area of its screen.
#include "app/window_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace kestrel {

namespace {

// How long a window waits for the desktop to frame it: tries, and the time between them.
constexpr int kFramingTries = 20;
constexpr int kFramingPollMilliseconds = 50;

// The desktop frames a window a moment after it is shown, without telling the window by an
// event when it keeps the window's own area in place; until the borders are known the fit is
// tried again (where the platform never reports borders, the last try fits without them).
void FitWhenFramed(QWidget& window, int triesLeft) {
  if (!window.isVisible()) return;
  const bool framed =
      window.windowHandle() != nullptr && !window.windowHandle()->frameMargins().isNull();
  FitOnScreen(window);
  if (framed || triesLeft <= 0) return;
  QTimer::singleShot(kFramingPollMilliseconds, &window,
                     [&window, triesLeft] { FitWhenFramed(window, triesLeft - 1); });
}

}  // namespace

QRect FitInto(QRect frame, const QRect& area) {
  frame.setWidth(std::min(frame.width(), area.width()));
  frame.setHeight(std::min(frame.height(), area.height()));
  frame.moveLeft(std::clamp(frame.left(), area.left(), area.right() + 1 - frame.width()));
  frame.moveTop(std::clamp(frame.top(), area.top(), area.bottom() + 1 - frame.height()));
  return frame;
}

// The frame's borders come from the platform as it knows them now: none before the desktop
// has framed the window, so FitWhenFramed fits again once it has.
void FitOnScreen(QWidget& window) {
  const QMargins borders =
      window.windowHandle() != nullptr ? window.windowHandle()->frameMargins() : QMargins();
  const QRect frame = window.geometry().marginsAdded(borders);
  const QScreen* screen = QGuiApplication::screenAt(frame.center());
  if (screen == nullptr) screen = window.screen();
  if (screen == nullptr) return;
  const QRect fitted = FitInto(frame, screen->availableGeometry());
  if (fitted != frame) window.setGeometry(fitted.marginsRemoved(borders));
}

void FitWhenFramed(QWidget& window) { FitWhenFramed(window, kFramingTries); }

}  // namespace kestrel
