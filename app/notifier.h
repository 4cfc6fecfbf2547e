// Desktop notifications of the background checks: the freedesktop notification service over
// D-Bus when the session bus has one, else the tray icon's balloon message.
#pragma once

#include <QObject>
#include <functional>
#include <map>
#include <optional>

#include "app/core/offer_changes.h"
#include "app/tray_icon.h"

namespace kestrel {

class TNotifier {
 public:
  virtual ~TNotifier() = default;
  // Shows notification; onClick runs on the event loop when the user clicks it.
  virtual void Notify(const TNotification& notification, std::function<void()> onClick) = 0;
};

class TDesktopNotifier final : public QObject, public TNotifier {
  Q_OBJECT

 public:
  // tray shows the balloon when no notification service answers; it must outlive this.
  explicit TDesktopNotifier(TTrayIcon& tray);

  // Asks org.freedesktop.Notifications without waiting for its answer, so a slow service never
  // holds up the window; a service that is missing or refuses gives the tray balloon instead.
  // A service that reads markup in the body (its capability "body-markup", asked once) gets
  // the body's "&", "<" and ">" escaped, so watch and offer names show as written.
  void Notify(const TNotification& notification, std::function<void()> onClick) override;

 private slots:
  void ActionInvoked(uint id, const QString& action);
  void NotificationClosed(uint id, uint reason);

 private:
  bool ServiceThere() const;
  void Send(const TNotification& notification, std::function<void()> onClick);
  void Balloon(const TNotification& notification, std::function<void()> onClick);

  TTrayIcon& FTray;
  std::map<uint, std::function<void()>> FClicks;  // by the id the service gave
  bool FListening = false;
  std::optional<bool> FBodyMarkup;  // the service's answer, once it gave one
};

}  // namespace kestrel
