// The notification-area icon behind a small interface (tests give a fake), and its Qt
// implementation over QSystemTrayIcon.
#pragma once

#include <QIcon>
#include <QString>
#include <functional>
#include <memory>

class QMenu;
class QSystemTrayIcon;

namespace kestrel {

class TTrayIcon {
 public:
  virtual ~TTrayIcon() = default;
  // False when the desktop has no notification area to put the icon in.
  virtual bool Available() const = 0;
  // Puts the icon in the notification area with hint as its tooltip. A right click opens menu
  // (its aboutToShow runs first); a left double-click calls onDoubleClick. The icon goes when
  // this object is destroyed. menu must outlive the icon or be destroyed with it.
  virtual void Show(const QIcon& icon, const QString& hint, QMenu* menu,
                    std::function<void()> onDoubleClick) = 0;
  // Replaces the tooltip of the icon shown.
  virtual void SetHint(const QString& hint) = 0;
  // A balloon message by the icon; onClick runs when the user clicks it. A later message
  // replaces an earlier one (and its onClick).
  virtual void ShowMessage(const QString& title, const QString& body,
                           std::function<void()> onClick) = 0;
};

class TQtTrayIcon final : public TTrayIcon {
 public:
  TQtTrayIcon();
  ~TQtTrayIcon() override;
  bool Available() const override;
  void Show(const QIcon& icon, const QString& hint, QMenu* menu,
            std::function<void()> onDoubleClick) override;
  void SetHint(const QString& hint) override;
  void ShowMessage(const QString& title, const QString& body,
                   std::function<void()> onClick) override;

 private:
  std::unique_ptr<QSystemTrayIcon> FIcon;
  std::function<void()> FOnMessageClick;
};

}  // namespace kestrel
