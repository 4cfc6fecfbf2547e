// TWatchList: the watches, the current one, and the commands that add, remove, pick and
// refresh them. Plain C++: the main window mirrors the list into its drop-down and hands in
// the dialogs through TWatchPrompts, so tests drive every flow without a display.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kestrel {

// What the watch commands ask of the desktop.
class TWatchPrompts {
 public:
  virtual ~TWatchPrompts() = default;
  // The clipboard's text; nullopt when it holds no text. Throws std::runtime_error
  // "Cannot open clipboard" when it cannot be read.
  virtual std::optional<std::string> ClipboardText() = 0;
  // An input box with one edit line holding defaultAnswer, all selected. The answer, or
  // nullopt when cancelled.
  virtual std::optional<std::string> InputQuery(const std::string& caption,
                                                const std::string& prompt,
                                                const std::string& defaultAnswer) = 0;
  // A question with Yes and No; true for Yes.
  virtual bool Confirm(const std::string& question) = 0;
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
  // failed to load while the list is unchanged since. Throws EFileError.
  void SaveWatches(const std::filesystem::path& fileName);
  // True when a command changed the watches since the last load.
  bool Modified() const { return FModified; }

  // Add: asks for keywords, defaulting to the clipboard text; a non-empty answer is appended,
  // made current, written to the file and shown. Cancel or a blank answer (nothing but
  // blanks and control characters) change nothing.
  // Line breaks and NUL bytes in the answer become blanks (see OneLine in the source).
  void Add();
  // Remove: asks "Are you sure you would like to remove <watch>?"; on Yes deletes the current
  // watch, makes the first remaining one current (none when the list is now empty) and writes
  // the file. Shows nothing. Does nothing while no watch is current.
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
  bool FModified = false;
};

inline constexpr const char* kAddWatchCaption = "Add a watch...";
inline constexpr const char* kAddWatchPrompt = "Please enter your search keywords.";

}  // namespace kestrel
