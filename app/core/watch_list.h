// TWatchList: the watches, the current one, and the commands that add, remove, pick and
// refresh them. Plain C++: the main window mirrors the list into its drop-down and hands in
// the dialogs through TWatchPrompts, so tests drive every flow without a display.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrel {

// What the watch commands ask of the desktop.
class TWatchPrompts {
 public:
  virtual ~TWatchPrompts() = default;
  // The clipboard's text; nullopt when it holds no text. Throws std::runtime_error
  // "Cannot open clipboard" when it cannot be read.
  virtual std::optional<std::string> ClipboardText() = 0;
  // An input box with one edit line holding defaultAnswer, unselected. The answer, or
  // nullopt when cancelled.
  virtual std::optional<std::string> InputQuery(const std::string& caption,
                                                const std::string& prompt,
                                                const std::string& defaultAnswer) = 0;
  // A question with a button named by action (a verb: "Remove") and Cancel; true for action.
  virtual bool Confirm(const std::string& question, const std::string& action) = 0;
};

class TWatchList {
 public:
  // showWatch is called with the current index whenever a command shows a watch.
  TWatchList(TWatchPrompts& prompts, std::function<void(int)> showWatch);

  int Count() const { return static_cast<int>(FWatches.size()); }
  const std::vector<std::string>& Watches() const { return FWatches; }
  // Throws std::out_of_range outside 0 to Count() - 1.
  const std::string& Items(int index) const;
  // The current watch; -1 exactly when none is (only while the list is empty after a command).
  int ItemIndex() const { return FItemIndex; }
  // index -1 or 0 to Count() - 1, else std::out_of_range. Shows nothing.
  void SetItemIndex(int index);

  // Called after every change of the watches or of the current index.
  void SetOnChange(std::function<void()> onChange) { FOnChange = std::move(onChange); }

  // The file that Add and Remove write the list to as soon as they change it, so that no
  // watch is lost to a crash or a kill. Empty (the default): they write nothing.
  void SetFileName(std::filesystem::path fileName) { FFileName = std::move(fileName); }

  // Replaces the list by the file's watches; no watch is current afterwards. When reading
  // fails the list stays as it was, the EFileError propagates, and SaveWatches() will not
  // write over that file until a command changes the list.
  void LoadWatches(const std::filesystem::path& fileName);
  // Writes the list (WriteWatchFile), also when it is empty; does nothing for a file that
  // failed to load while the list is unchanged since. Once it has changed, such a file is
  // never written over: it is renamed to "<file>.unread-<time>" (RenameAside) first, which
  // TakeSetAside then tells. Throws EFileError, also when that rename fails (nothing written).
  void SaveWatches(const std::filesystem::path& fileName);
  // The name a file that could not be read was given by the last SaveWatches that set it
  // aside; nullopt when none did since the last call.
  std::optional<std::filesystem::path> TakeSetAside();
  // True when a command changed the watches since the last load.
  bool Modified() const { return FModified; }

  // Add: asks for keywords, defaulting to the clipboard text when it looks like a search
  // phrase (LooksLikeSearchPhrase), else to nothing; a non-empty answer is appended,
  // made current, written to the file and shown. Cancel or a blank answer (nothing but
  // blanks and control characters) change nothing.
  // Line breaks and NUL bytes in the answer become blanks (see OneLine in the source).
  // Throws EFileError when the file cannot be written, after the watch is added and shown.
  void Add();
  // Remove: asks "Remove the watch "<watch>"?" with Remove and Cancel; on Remove deletes the
  // current watch, makes the first remaining one current (none when the list is now empty) and
  // writes the file. Shows nothing. Does nothing while no watch is current.
  void RemoveCurrent();
  // Makes index current and shows it (the drop-down and the tray menu's Watches entries).
  void Pick(int index);
  // Shows the current watch again. Does nothing while no watch is current.
  void Refresh();

 private:
  void Changed();
  void WriteAfterChange();

  TWatchPrompts& FPrompts;
  std::function<void(int)> FShowWatch;
  std::function<void()> FOnChange;
  std::vector<std::string> FWatches;
  int FItemIndex = -1;
  std::filesystem::path FFileName;
  std::filesystem::path FFailedFile;  // a file that failed to load; empty when none did
  std::optional<std::filesystem::path> FSetAside;
  bool FModified = false;
};

// True when the clipboard's text may be meant as a watch: one line of at most 100 characters
// with a letter or digit and no control character, none of whose words mixes three kinds of
// lower-case letters, upper-case letters, digits and signs other than - & ' . + , / (those
// of product names), as passwords, keys and tokens do ("Nikon Z6 II", "AT&T phone", "4K-TV"
// yes; "T0Fagk0Myc", "x9$Lq!", a link, a paragraph no).
bool LooksLikeSearchPhrase(std::string_view text);

inline constexpr const char* kAddWatchCaption = "Add Watch";
inline constexpr const char* kRemoveWatchAction = "Remove";
inline constexpr const char* kAddWatchPrompt = "Please enter your search keywords.";

}  // namespace kestrel
