// QSystemTrayIcon behind TTrayIcon.
#include "app/tray_icon.h"

#include <QMenu>
#include <QSystemTrayIcon>

namespace kestrel {

// Connected once: the lambda looks up FOnMessageClick at the moment of the click, so ShowMessage
// only swaps the stored function and adds no connection per message.
TQtTrayIcon::TQtTrayIcon() : FIcon(std::make_unique<QSystemTrayIcon>()) {
  QObject::connect(FIcon.get(), &QSystemTrayIcon::messageClicked, [this] {
    if (FOnMessageClick) FOnMessageClick();
  });
}

TQtTrayIcon::~TQtTrayIcon() { FIcon->hide(); }

bool TQtTrayIcon::Available() const { return QSystemTrayIcon::isSystemTrayAvailable(); }

void TQtTrayIcon::Show(const QIcon& icon, const QString& hint, QMenu* menu,
                       std::function<void()> onDoubleClick) {
  FIcon->setIcon(icon);
  FIcon->setToolTip(hint);
  FIcon->setContextMenu(menu);
  QObject::connect(
      FIcon.get(), &QSystemTrayIcon::activated,
      [onDoubleClick = std::move(onDoubleClick)](QSystemTrayIcon::ActivationReason why) {
        // Other kinds of activation, such as a single click, arrive here too. Calling an empty
        // std::function would throw, hence the second test.
        if (why == QSystemTrayIcon::DoubleClick && onDoubleClick) onDoubleClick();
      });
  FIcon->show();
}

void TQtTrayIcon::SetHint(const QString& hint) { FIcon->setToolTip(hint); }

void TQtTrayIcon::ShowMessage(const QString& title, const QString& body,
                              std::function<void()> onClick) {
  // Stored before the message appears, so a click on it cannot run the previous message's
  // function.
  FOnMessageClick = std::move(onClick);
  FIcon->showMessage(title, body, QSystemTrayIcon::Information);
}

}  // namespace kestrel
