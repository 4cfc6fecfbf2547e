// The watch list and its commands.
#include "app/core/watch_list.h"

#include <exception>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "app/core/file_io.h"
#include "app/core/menu_captions.h"
#include "app/core/watch_file.h"
#include "feed/model/text.h"

namespace kestrel {

TWatchList::TWatchList(TWatchPrompts& prompts, std::function<void(int)> showWatch)
    : FPrompts(prompts), FShowWatch(std::move(showWatch)) {}

const std::string& TWatchList::Items(int index) const {
  if (index < 0 || index >= Count()) {
    throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
  }
  return FWatches[static_cast<std::size_t>(index)];
}

void TWatchList::SetItemIndex(int index) {
  if (index < -1 || index >= Count()) {
    throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
  }
  FItemIndex = index;
  Changed();
}

void TWatchList::LoadWatches(const std::filesystem::path& fileName) {
  std::vector<std::string> watches;
  try {
    watches = ReadWatchFile(fileName);
  } catch (const EFileError&) {
    FFailedFile = fileName;
    FModified = false;
    throw;
  }
  FWatches = std::move(watches);
  FItemIndex = -1;
  FFailedFile.clear();
  FModified = false;
  Changed();
}

void TWatchList::SaveWatches(const std::filesystem::path& fileName) {
  const bool unread = !FFailedFile.empty() && fileName == FFailedFile;
  if (unread && !FModified) return;
  if (unread) {
    // Unreadable is not empty (a file of another owner, a failing disk): it is kept.
    try {
      FSetAside = RenameAside(fileName, "unread");
    } catch (const std::system_error& error) {
      if (error.code() != std::errc::no_such_file_or_directory)
        throw EFileError("Cannot create file \"" + fileName.string() + "\". " +
                         error.code().message());
    }
    FFailedFile.clear();
  }
  WriteWatchFile(fileName, FWatches);
}

std::optional<std::filesystem::path> TWatchList::TakeSetAside() {
  return std::exchange(FSetAside, std::nullopt);
}

namespace {

// A watch is one line of "watch.dat", and a NUL byte ends that file's text: a line break
// (CR LF counts as one) or a NUL in an answer, which a pasted text can hold, becomes a blank,
// so the watch reads back as one watch after a restart and the watches after it are kept.
std::string OneLine(const std::string& answer) {
  std::string line;
  line.reserve(answer.size());
  for (std::size_t i = 0; i < answer.size(); ++i) {
    if (answer[i] == '\r' && i + 1 < answer.size() && answer[i + 1] == '\n') continue;
    const char c = answer[i];
    line += c == '\r' || c == '\n' || c == '\0' ? ' ' : c;
  }
  return line;
}

}  // namespace

bool LooksLikeSearchPhrase(std::string_view text) {
  constexpr std::size_t kLongestPhrase = 100;
  text = simplerss::TrimControl(text);
  if (text.empty() || simplerss::Utf8Length(text) > kLongestPhrase) return false;
  bool any = false;
  int kinds = 0;  // of the word so far: 1 lower, 2 upper, 4 digit, 8 other
  const auto wordEnds = [&kinds] {
    const int count = (kinds & 1) + (kinds >> 1 & 1) + (kinds >> 2 & 1) + (kinds >> 3 & 1);
    kinds = 0;
    return count < 3;
  };
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7F) return false;
    if (c == ' ') {
      if (!wordEnds()) return false;
      continue;
    }
    if (c >= 'a' && c <= 'z') {
      kinds |= 1, any = true;
    } else if (c >= 'A' && c <= 'Z') {
      kinds |= 2, any = true;
    } else if (c >= '0' && c <= '9') {
      kinds |= 4, any = true;
    } else if (c >= 0x80) {
      any = true;  // a letter of another script, counted with no kind
    } else if (std::string_view("-&'.+,/").find(ch) == std::string_view::npos) {
      kinds |= 8;
    }
  }
  return wordEnds() && any;
}

void TWatchList::Add() {
  std::string defaultAnswer = FPrompts.ClipboardText().value_or("");
  if (!LooksLikeSearchPhrase(defaultAnswer)) defaultAnswer.clear();
  const std::optional<std::string> answer =
      FPrompts.InputQuery(kAddWatchCaption, kAddWatchPrompt, defaultAnswer);
  // A blank answer holds no words to search for: it adds nothing, as an empty one.
  if (!answer || simplerss::TrimControl(*answer).empty()) return;
  FWatches.push_back(OneLine(*answer));
  FItemIndex = Count() - 1;
  FModified = true;
  Changed();
  // The watch is shown even when it cannot be written: the list would otherwise name it as
  // current over the offers of the watch shown before.
  std::exception_ptr unwritten;
  try {
    WriteAfterChange();
  } catch (const EFileError&) {
    unwritten = std::current_exception();
  }
  FShowWatch(FItemIndex);
  if (unwritten) std::rethrow_exception(unwritten);
}

void TWatchList::RemoveCurrent() {
  if (FItemIndex < 0) return;
  if (!FPrompts.Confirm("Remove the watch \"" + ElideCaption(Items(FItemIndex)) + "\"?",
                        kRemoveWatchAction)) {
    return;
  }
  FWatches.erase(FWatches.begin() + FItemIndex);
  FItemIndex = FWatches.empty() ? -1 : 0;
  FModified = true;
  Changed();
  WriteAfterChange();
}

void TWatchList::Pick(int index) {
  SetItemIndex(index);
  FShowWatch(FItemIndex);
}

void TWatchList::Refresh() {
  if (FItemIndex >= 0) FShowWatch(FItemIndex);
}

void TWatchList::Changed() {
  if (FOnChange) FOnChange();
}

void TWatchList::WriteAfterChange() {
  if (!FFileName.empty()) SaveWatches(FFileName);
}

}  // namespace kestrel
