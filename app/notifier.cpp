// TDesktopNotifier over Qt D-Bus (the freedesktop notification service's Notify call and its
// ActionInvoked and NotificationClosed signals), with the tray balloon as fallback.
#include "app/notifier.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

#include "app/app_info.h"

namespace kestrel {

namespace {

const char* const kService = "org.freedesktop.Notifications";
const char* const kPath = "/org/freedesktop/Notifications";
const char* const kInterface = "org.freedesktop.Notifications";
// The action a click on the notification's body invokes.
const char* const kDefaultAction = "default";

QString FromUtf8(const std::string& text) {
  return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// The body as text, for a service that reads markup in it ("AT&T" would be broken markup).
QString EscapedMarkup(QString text) {
  return text.replace('&', "&amp;").replace('<', "&lt;").replace('>', "&gt;");
}

}  // namespace

TDesktopNotifier::TDesktopNotifier(TTrayIcon& tray) : FTray(tray) {}

bool TDesktopNotifier::ServiceThere() const {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected() || !bus.interface()) return false;
  if (bus.interface()->isServiceRegistered(kService)) return true;
  const QDBusReply<QStringList> activatable = bus.interface()->activatableServiceNames();
  return activatable.isValid() && activatable.value().contains(kService);
}

void TDesktopNotifier::Balloon(const TNotification& notification, std::function<void()> onClick) {
  FTray.ShowMessage(FromUtf8(notification.Title), FromUtf8(notification.Body), std::move(onClick));
}

void TDesktopNotifier::Notify(const TNotification& notification, std::function<void()> onClick) {
  if (!ServiceThere()) {
    Balloon(notification, std::move(onClick));
    return;
  }
  if (FBodyMarkup) {
    Send(notification, std::move(onClick));
    return;
  }
  QDBusMessage ask = QDBusMessage::createMethodCall(kService, kPath, kInterface, "GetCapabilities");
  auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(ask), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this,
          [this, watcher, notification, onClick = std::move(onClick)]() mutable {
            watcher->deleteLater();
            const QDBusPendingReply<QStringList> reply = *watcher;
            // No answer is no markup: the body goes as it is, as to a service without it.
            if (!FBodyMarkup)
              FBodyMarkup = reply.isValid() && reply.value().contains("body-markup");
            Send(notification, std::move(onClick));
          });
}

void TDesktopNotifier::Send(const TNotification& notification, std::function<void()> onClick) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!FListening) {
    bus.connect(kService, kPath, kInterface, "ActionInvoked", this,
                SLOT(ActionInvoked(uint, QString)));
    bus.connect(kService, kPath, kInterface, "NotificationClosed", this,
                SLOT(NotificationClosed(uint, uint)));
    FListening = true;
  }
  QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, "Notify");
  const QString body = FromUtf8(notification.Body);
  call << QString(kAppTitle) << 0u << QString("kestrel") << FromUtf8(notification.Title)
       << (*FBodyMarkup ? EscapedMarkup(body) : body) << QStringList{kDefaultAction, "Show deals"}
       << QVariantMap{{"desktop-entry", QString("kestrel")}} << -1;
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this,
          [this, watcher, notification, onClick = std::move(onClick)]() mutable {
            watcher->deleteLater();
            const QDBusPendingReply<uint> reply = *watcher;
            if (reply.isError()) {
              Balloon(notification, std::move(onClick));
              return;
            }
            FClicks[reply.value()] = std::move(onClick);
          });
}

void TDesktopNotifier::ActionInvoked(uint id, const QString& action) {
  const auto found = FClicks.find(id);
  if (found == FClicks.end() || action != kDefaultAction) return;
  const std::function<void()> click = std::move(found->second);
  FClicks.erase(found);
  if (click) click();
}

void TDesktopNotifier::NotificationClosed(uint id, uint) {
  // The click, when there was one, came first; a closed notification can no longer be clicked.
  FClicks.erase(id);
}

}  // namespace kestrel
