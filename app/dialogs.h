// The boxes the main window shows and the shell it opens documents with, behind interfaces
// that tests replace, and their Qt implementations. Every box has the application title as
// caption and is modal to the main window only, so the tray icon and its menu stay usable
// while one is open.
#pragma once

#include <QPointer>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <string>

#include "app/core/watch_list.h"

namespace kestrel {

class TDialogs : public TWatchPrompts {
 public:
  // The standard error box of a failed handler: stop icon, message, one OK button.
  virtual void ShowError(const std::string& message) = 0;
  // What a check of an input box's answer says: "" accepts it, any other text refuses it and
  // is shown to the user.
  using TAnswerCheck = std::function<std::string(const std::string& answer)>;
  // An input box as InputQuery whose OK is refused while check finds fault with the answer:
  // the message shows and the box stays open with the answer as typed. The accepted answer,
  // or nullopt when cancelled. This form asks again with the answer (after an error box) until
  // the check passes or the user cancels.
  virtual std::optional<std::string> CheckedInputQuery(const std::string& caption,
                                                       const std::string& prompt,
                                                       const std::string& defaultAnswer,
                                                       const TAnswerCheck& check);
  // An information box with one OK button.
  virtual void ShowInformation(const std::string& text) = 0;
  // A plain box: no icon, one OK button.
  virtual void ShowMessage(const std::string& text) = 0;
  // For the program's end: closes every open box and dialog as Cancel would (a question and
  // a prompt alike), and from then on nothing is shown: prompts and questions answer Cancel,
  // and errors and messages are reported without waiting for anyone.
  virtual void EndAll() = 0;
};

// The desktop's "open" of a file or web address.
class TShell {
 public:
  virtual ~TShell() = default;
  // False when no program could be started for url (no web browser, no handler).
  virtual bool Open(const QUrl& url) = 0;
};

class TQtDialogs final : public TDialogs {
 public:
  // The window the boxes belong to: they block it (and only it) while open. Without one they
  // block the whole program.
  void SetOwner(QWidget* owner) { FOwner = owner; }

  // Throws std::runtime_error "Cannot open clipboard" when there is no clipboard to read.
  std::optional<std::string> ClipboardText() override;
  // Opens with the default answer unselected, the cursor after it, so a key pressed first adds
  // to it rather than replacing it. A longer default answer stays whole; the user can type at
  // most 255 characters (or as many as it holds), and the box says so under the prompt once
  // the limit is reached. Shown at the centre of the screen, wide enough for its caption; a
  // long prompt wraps, so the box is never wider than the screen.
  std::optional<std::string> InputQuery(const std::string& caption, const std::string& prompt,
                                        const std::string& defaultAnswer) override;
  // The refusal shows in the box itself, under the prompt.
  std::optional<std::string> CheckedInputQuery(const std::string& caption,
                                               const std::string& prompt,
                                               const std::string& defaultAnswer,
                                               const TAnswerCheck& check) override;
  // A question box: the action's button (the default) and Cancel.
  bool Confirm(const std::string& question, const std::string& action) override;
  void ShowError(const std::string& message) override;
  void ShowInformation(const std::string& text) override;
  void ShowMessage(const std::string& text) override;
  // Also closes open pop-up menus and every other modal window of the program (the proxy
  // dialog). Once ended, an error or message goes to standard error as "kestrel: <text>"
  // and, on a desktop, into a box of a separate process, so the program's end does not wait.
  void EndAll() override;
  bool Ended() const { return FEnded; }

 private:
  void Report(const std::string& text) const;

  QPointer<QWidget> FOwner;
  bool FEnded = false;
};

class TQtShell final : public TShell {
 public:
  bool Open(const QUrl& url) override;
};

// The option that makes the program show one error box and end (the box of Report above).
inline constexpr const char* kErrorBoxOption = "--error-box";

// Shows text in the standard error box and returns once it is closed.
void ShowErrorBox(const std::string& text);

}  // namespace kestrel
