// The boxes the main window shows and the shell it opens documents with, behind interfaces
// that tests replace, and their Qt implementations. Every box has the application title as
// caption and is modal.
#pragma once

#include <QUrl>
#include <string>

#include "app/core/watch_list.h"

namespace kestrel {

class TDialogs : public TWatchPrompts {
 public:
  // The standard error box of a failed handler: stop icon, message, one OK button.
  virtual void ShowError(const std::string& message) = 0;
  // An information box with one OK button.
  virtual void ShowInformation(const std::string& text) = 0;
  // A plain box: no icon, one OK button.
  virtual void ShowMessage(const std::string& text) = 0;
};

// The desktop's "open" of a file or web address. Failures are not reported: the caller
// ignores the result, as the shell's own open does.
class TShell {
 public:
  virtual ~TShell() = default;
  virtual void Open(const QUrl& url) = 0;
};

class TQtDialogs final : public TDialogs {
 public:
  // Throws std::runtime_error "Cannot open clipboard" when there is no clipboard to read.
  std::optional<std::string> ClipboardText() override;
  // A longer default answer stays whole; the user can type at most 255 characters beyond
  // what it holds. Shown at the centre of the screen.
  std::optional<std::string> InputQuery(const std::string& caption, const std::string& prompt,
                                        const std::string& defaultAnswer) override;
  bool Confirm(const std::string& question) override;
  void ShowError(const std::string& message) override;
  void ShowInformation(const std::string& text) override;
  void ShowMessage(const std::string& text) override;
};

class TQtShell final : public TShell {
 public:
  void Open(const QUrl& url) override;
};

}  // namespace kestrel
