// What the window tests share: recording stand-ins for what the main window asks of its
// surroundings (boxes and prompts, the shell, the tray icon), and reading back the files it
// writes. By default the stand-ins answer as a user who has nothing on the clipboard, cancels
// every prompt and confirms every question.
#pragma once

#include <QDeadlineTimer>
#include <QIcon>
#include <QMenu>
#include <QObject>
#include <QString>
#include <QTest>
#include <QUrl>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/dialogs.h"
#include "app/main_window.h"
#include "app/tray_icon.h"
#include "tests/support/test_data.h"

// Readable failure output for the addresses handed to the shell.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QUrl& url, std::ostream* out) { *out << url.toString().toStdString(); }
QT_END_NAMESPACE

namespace kestrel::testing {

class TFakeDialogs final : public TDialogs {
 public:
  std::optional<std::string> Clipboard;
  bool ClipboardFails = false;
  std::optional<std::string> Answer;
  bool ConfirmAnswer = true;
  bool Ended = false;
  std::vector<std::string> Errors, Informations, Messages, Questions, Defaults, Refusals;

  std::optional<std::string> ClipboardText() override {
    if (ClipboardFails) throw std::runtime_error("Cannot open clipboard");
    return Clipboard;
  }
  std::optional<std::string> InputQuery(const std::string&, const std::string&,
                                        const std::string& defaultAnswer) override {
    Defaults.push_back(defaultAnswer);
    return Ended ? std::nullopt : Answer;
  }
  // The user reads a refusal and cancels: it is kept in Refusals.
  std::optional<std::string> CheckedInputQuery(const std::string& caption,
                                               const std::string& prompt,
                                               const std::string& defaultAnswer,
                                               const TAnswerCheck& check) override {
    std::optional<std::string> answer = InputQuery(caption, prompt, defaultAnswer);
    if (!answer) return answer;
    if (std::string refusal = check(*answer); !refusal.empty()) {
      Refusals.push_back(std::move(refusal));
      return std::nullopt;
    }
    return answer;
  }
  // Each question with the verb of its confirming button after a "|".
  bool Confirm(const std::string& question, const std::string& action) override {
    Questions.push_back(question + "|" + action);
    return !Ended && ConfirmAnswer;
  }
  void ShowError(const std::string& message) override { Errors.push_back(message); }
  void ShowInformation(const std::string& text) override { Informations.push_back(text); }
  void ShowMessage(const std::string& text) override { Messages.push_back(text); }
  void EndAll() override { Ended = true; }
};

class TFakeShell final : public TShell {
 public:
  std::vector<QUrl> Opened;
  bool Opens = true;  // false: no program to open anything with (no web browser)
  bool Open(const QUrl& url) override {
    Opened.push_back(url);
    return Opens;
  }
};

// Runs the event loop until done() holds, at most timeoutMs milliseconds; true when it held.
// For GoogleTest checks: QtTest's QTRY_ macros report to a QtTest run, so in a GoogleTest one
// their failures would pass unseen.
inline bool WaitFor(const std::function<bool()>& done, int timeoutMs = 5000) {
  QDeadlineTimer deadline(timeoutMs);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QTest::qWait(10);
  }
  return true;
}

// A part of the window (its tray menu included) by object name, as a user's tool finds it;
// throws when there is none, so a renamed part fails the test that uses it.
template <class T>
T* Part(const TfrmMain& window, const char* name) {
  T* part = window.findChild<T*>(name);
  if (part == nullptr && window.TrayMenu() != nullptr) {
    if (window.TrayMenu()->objectName() == name) part = qobject_cast<T*>(window.TrayMenu());
    if (part == nullptr) part = window.TrayMenu()->findChild<T*>(name);
  }
  if (part == nullptr) throw std::logic_error(std::string("The window has no part ") + name);
  return part;
}

// Stands in for a tray that is there (IsAvailable) and keeps what the window showed in it.
class TFakeTray final : public TTrayIcon {
 public:
  bool IsAvailable = true;
  bool Shown = false;
  QString Hint;
  QMenu* Menu = nullptr;
  std::function<void()> DoubleClick;

  bool Available() const override { return IsAvailable; }
  void Show(const QIcon& icon, const QString& hint, QMenu* menu,
            std::function<void()> onDoubleClick) override {
    Shown = !icon.isNull();
    Hint = hint;
    Menu = menu;
    DoubleClick = std::move(onDoubleClick);
  }
  void SetHint(const QString& hint) override { Hint = hint; }
  // Title and body of each balloon message, and the click of the last.
  std::vector<std::pair<QString, QString>> Messages;
  std::function<void()> MessageClick;
  void ShowMessage(const QString& title, const QString& body,
                   std::function<void()> onClick) override {
    Messages.emplace_back(title, body);
    MessageClick = std::move(onClick);
  }
};

// The main window with ShowWatch recorded instead of asking the service for the watch's feed.
class TTestForm final : public TfrmMain {
 public:
  using TfrmMain::TfrmMain;
  // The indexes ShowWatch was called with, oldest first.
  std::vector<int> Shown;
  void ShowWatch(int index) override { Shown.push_back(index); }
};

}  // namespace kestrel::testing
