// The watch commands: add with the clipboard default, remove with its question, pick and
// refresh, and when the list reaches "watch.dat".
#include "app/core/watch_list.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "app/core/watch_file.h"
#include "tests/support/exception_message.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_data.h"

namespace kestrel {
namespace {

using testing::ReadBytes;
using Watches = std::vector<std::string>;

// Answers the prompts from scripted values and records what was asked.
class TScriptedPrompts final : public TWatchPrompts {
 public:
  // No value means that the clipboard holds no text.
  std::optional<std::string> Clipboard;
  bool ClipboardFails = false;
  // No value stands for a cancelled input box; an empty string is an answer that was confirmed.
  std::optional<std::string> Answer;
  bool ConfirmAnswer = true;

  std::vector<std::string> Asked;  // "caption|prompt|default" per input box
  std::vector<std::string> Questions;

  std::optional<std::string> ClipboardText() override {
    if (ClipboardFails) throw std::runtime_error("Cannot open clipboard");
    return Clipboard;
  }
  std::optional<std::string> InputQuery(const std::string& caption, const std::string& prompt,
                                        const std::string& defaultAnswer) override {
    Asked.push_back(caption + "|" + prompt + "|" + defaultAnswer);
    return Answer;
  }
  bool Confirm(const std::string& question, const std::string& action) override {
    Questions.push_back(question + "|" + action);
    return ConfirmAnswer;
  }
};

class WatchListTest : public ::testing::Test {
 protected:
  // Names the file without reading it, so a test that never loads starts with an empty list and
  // still has a place to write to.
  WatchListTest() : List(Prompts, [this](int index) { Shown.push_back(index); }) {
    List.SetFileName(File());
  }
  std::filesystem::path File() const { return Dir.File("watch.dat"); }
  // Puts the bytes on disk and reads them through the list, which leaves no watch current; tests
  // that need one select it afterwards.
  void Load(const std::string& bytes) {
    Dir.Write("watch.dat", bytes);
    List.LoadWatches(File());
  }

  // The list is built from the prompts and a callback that fills the vector of shown indexes, so
  // it is declared last: the others exist before it and outlive it.
  testing::TTempDir Dir;
  TScriptedPrompts Prompts;
  std::vector<int> Shown;
  TWatchList List;
};

TEST_F(WatchListTest, AddOffersTheClipboardTextAndAppendsShowsAndWritesTheAnswer) {
  Load("tv\r\n");
  Prompts.Clipboard = "digital camera";
  Prompts.Answer = "digital camera";
  List.Add();
  EXPECT_EQ(Prompts.Asked, Watches{"Add Watch|Please enter your search keywords.|digital camera"});
  EXPECT_EQ(List.Watches(), (Watches{"tv", "digital camera"}));
  EXPECT_EQ(List.ItemIndex(), 1);
  EXPECT_EQ(Shown, std::vector<int>{1});
  EXPECT_EQ(ReadBytes(File()), "tv\r\ndigital camera\r\n");
}

// What a user copied last is often a password or a link: only a text that reads as a search
// is offered, so Enter after copying a password never sends it to the service.
TEST_F(WatchListTest, AddOffersTheClipboardOnlyWhenItLooksLikeASearchPhrase) {
  struct {
    std::string Clipboard;
    bool Offered;
  } const cases[] = {
      {"digital camera", true},
      {"Nikon Z6 II", true},
      {"AT&T phone", true},
      {"Grüße 4K-TV", true},
      {"  lens  ", true},
      {"T0Fagk0Myc", false},
      {"x9$Lq!", false},
      {"hunter2 Pass!", false},
      {"line one\nline two", false},
      {std::string(101, 'a'), false},
      {"-- !! --", false},
      {"", false},
      {"https://shop.example/Deal?id=42", false},
  };
  for (const auto& c : cases) {
    Prompts.Asked.clear();
    Prompts.Clipboard = c.Clipboard;
    List.Add();
    EXPECT_EQ(Prompts.Asked, Watches{"Add Watch|Please enter your search keywords.|" +
                                     (c.Offered ? c.Clipboard : std::string())})
        << c.Clipboard;
  }
}

TEST_F(WatchListTest, AddWithoutClipboardTextOffersAnEmptyLine) {
  Prompts.Clipboard = std::nullopt;
  Prompts.Answer = std::nullopt;
  List.Add();
  EXPECT_EQ(Prompts.Asked, Watches{"Add Watch|Please enter your search keywords.|"});
}

// A blank answer holds no word the service could search for: it is refused as an empty one.
TEST_F(WatchListTest, CancelOrAnEmptyOrBlankAnswerChangesNothing) {
  Load("tv\r\n");
  // Covers a cancelled box, an empty answer, and blanks made of spaces, tabs and line breaks.
  for (const std::optional<std::string>& answer :
       {std::optional<std::string>(), std::optional<std::string>(""),
        std::optional<std::string>("   "), std::optional<std::string>(" \t\r\n ")}) {
    Prompts.Answer = answer;
    List.Add();
  }
  EXPECT_EQ(List.Watches(), Watches{"tv"});
  EXPECT_EQ(List.ItemIndex(), -1);
  EXPECT_TRUE(Shown.empty());
  EXPECT_EQ(ReadBytes(File()), "tv\r\n");
}

// Blanks count only when deciding whether an answer is empty. They are not trimmed from the stored
// text, and duplicates are not merged.
TEST_F(WatchListTest, SameTextTwiceGivesTwoWatchesWithBlanksKept) {
  Prompts.Answer = " tv ";
  List.Add();
  List.Add();
  EXPECT_EQ(List.Watches(), (Watches{" tv ", " tv "}));
  EXPECT_EQ(ReadBytes(File()), " tv \r\n tv \r\n");
}

// The file holds one watch per line and ends its text at a NUL: an answer holding either
// would come back as other watches after a restart, and lose the ones after it.
TEST_F(WatchListTest, AnswerWithLineBreaksOrNulReadsBackAsOneWatch) {
  // Each break becomes one space, with CRLF counted as a single break: "a\rb\n\nc" gives one space
  // after a and two after b, and a trailing CR leaves a trailing space. The explicit length 6
  // keeps the NUL and the text after it in the string.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"digital\r\ncamera", "digital camera"},
      {"digital\ncamera\r", "digital camera "},
      {"a\rb\n\nc", "a b  c"},
      {std::string("tv\0set", 6), "tv set"},
  };
  for (const auto& [answer, watch] : cases) {
    // Resets both file and list, so each case starts from the same single watch.
    Load("first\r\n");
    Prompts.Answer = answer;
    List.Add();
    const std::string shown = ::testing::PrintToString(answer);
    EXPECT_EQ(ReadBytes(File()), "first\r\n" + watch + "\r\n") << shown;
    // Reading the file again shows that the answer did not split into several watches or cut the
    // text short.
    List.LoadWatches(File());
    EXPECT_EQ(List.Watches(), (Watches{"first", watch})) << shown;
  }
}

// A watch name of any length stays whole in the list; the question shows it shortened.
TEST_F(WatchListTest, RemovingALongWatchAsksWithItsNameShortened) {
  const std::string name(186, 'w');
  Load(name + "\r\n");
  List.SetItemIndex(0);
  List.RemoveCurrent();
  ASSERT_EQ(Prompts.Questions.size(), 1u);
  EXPECT_EQ(Prompts.Questions[0],
            "Remove the watch \"" + std::string(59, 'w') + "\u2026\"?|Remove");
  EXPECT_TRUE(List.Watches().empty());
}

TEST_F(WatchListTest, ClipboardFailureEndsAddBeforeTheInputBox) {
  Prompts.ClipboardFails = true;
  Prompts.Answer = "tv";
  EXPECT_THROW_MSG(List.Add(), std::runtime_error, "Cannot open clipboard");
  // The clipboard is read before the box opens, so its error leaves no question asked, no watch
  // added and no file written.
  EXPECT_TRUE(Prompts.Asked.empty());
  EXPECT_EQ(List.Count(), 0);
  EXPECT_FALSE(std::filesystem::exists(File()));
}

TEST_F(WatchListTest, RemovingTheThirdOfFiveAsksThenMakesTheFirstCurrentWithoutShowing) {
  Load("a\r\nb\r\nc\r\nd\r\ne\r\n");
  List.SetItemIndex(2);
  List.RemoveCurrent();
  EXPECT_EQ(Prompts.Questions, Watches{"Remove the watch \"c\"?|Remove"});
  EXPECT_EQ(List.Watches(), (Watches{"a", "b", "d", "e"}));
  EXPECT_EQ(List.ItemIndex(), 0);
  EXPECT_TRUE(Shown.empty());
  EXPECT_EQ(ReadBytes(File()), "a\r\nb\r\nd\r\ne\r\n");
}

TEST_F(WatchListTest, AnsweringNoKeepsTheWatch) {
  Load("a\r\nb\r\n");
  List.SetItemIndex(1);
  Prompts.ConfirmAnswer = false;
  List.RemoveCurrent();
  EXPECT_EQ(List.Watches(), (Watches{"a", "b"}));
  EXPECT_EQ(List.ItemIndex(), 1);
}

TEST_F(WatchListTest, RemovingTheOnlyWatchLeavesNoneCurrentAndAnEmptyFile) {
  Load("tv\r\n");
  List.SetItemIndex(0);
  List.RemoveCurrent();
  EXPECT_EQ(List.Count(), 0);
  // With no watch left there is no first one to select, so the index falls back to -1.
  EXPECT_EQ(List.ItemIndex(), -1);
  EXPECT_EQ(std::filesystem::file_size(File()), 0u);
}

TEST_F(WatchListTest, PickAndRefreshShowTheChosenWatch) {
  Load("a\r\nb\r\nc\r\n");
  List.Pick(2);
  List.Refresh();
  EXPECT_EQ(List.ItemIndex(), 2);
  // Picking shows index 2 and refreshing shows the current watch again, hence two entries. Valid
  // indexes here are 0 to 2, so 3 is the first one refused.
  EXPECT_EQ(Shown, (std::vector<int>{2, 2}));
  EXPECT_THROW(List.Pick(3), std::out_of_range);
}

TEST_F(WatchListTest, LoadReplacesTheListWithNoneCurrentAndReportsTheChange) {
  int changes = 0;
  List.SetOnChange([&] { ++changes; });
  Prompts.Answer = "old";
  List.Add();
  // Drops whatever the add reported, so the count below belongs to the load alone. The add also
  // made a watch current, which the load has to undo.
  changes = 0;
  Load("x\n\ny");
  EXPECT_EQ(List.Watches(), (Watches{"x", "", "y"}));
  EXPECT_EQ(List.ItemIndex(), -1);
  EXPECT_EQ(changes, 1);
}

TEST_F(WatchListTest, AFileThatFailedToLoadIsNotWrittenOverUntilTheListChanges) {
  std::filesystem::create_directory(File());  // a folder cannot be read as a file
  EXPECT_THROW(List.LoadWatches(File()), EFileError);
  // Saving has to skip the write here: the list is unchanged since the failed load, and writing to
  // a path that is a folder would throw.
  EXPECT_NO_THROW(List.SaveWatches(File()));
  EXPECT_TRUE(std::filesystem::is_directory(File()));

  // Once the user changed the list it is written, so the failure to write shows now.
  std::filesystem::remove(File());
  Prompts.Answer = "tv";
  List.Add();
  // The add has already written the file. Deleting it shows that the explicit save writes too, now
  // that the list has changed.
  std::filesystem::remove(File());
  List.SaveWatches(File());
  EXPECT_EQ(ReadBytes(File()), "tv\r\n");
}

// A file that could not be read (another owner's, a failing disk) is not empty: once the list
// changed, it is renamed aside, never written over. A folder stands in for it, for root too.
TEST_F(WatchListTest, AFileThatFailedToLoadIsSetAsideBeforeTheChangedListIsWritten) {
  std::filesystem::create_directory(File());
  Dir.Write("watch.dat/kept", "camera\r\n");
  EXPECT_THROW(List.LoadWatches(File()), EFileError);
  Prompts.Answer = "tv";
  List.Add();
  EXPECT_EQ(ReadBytes(File()), "tv\r\n");
  const std::optional<std::filesystem::path> aside = List.TakeSetAside();
  ASSERT_TRUE(aside);
  EXPECT_TRUE(aside->filename().string().starts_with("watch.dat.unread-")) << *aside;
  EXPECT_EQ(aside->parent_path(), Dir.Path());
  EXPECT_EQ(ReadBytes(*aside / "kept"), "camera\r\n");
  EXPECT_EQ(List.TakeSetAside(), std::nullopt);
  // Written as any file from now on.
  Prompts.Answer = "radio";
  List.Add();
  EXPECT_EQ(ReadBytes(File()), "tv\r\nradio\r\n");
  EXPECT_EQ(List.TakeSetAside(), std::nullopt);
}

TEST_F(WatchListTest, AWatchThatCannotBeWrittenIsAddedAndShownBeforeTheFailure) {
  const std::filesystem::path file = Dir.File("missing/watch.dat");
  List.SetFileName(file);
  Prompts.Answer = "tv";
  EXPECT_THROW_MSG(List.Add(), EFileError,
                   "Cannot create file \"" + file.string() + "\". No such file or directory");
  EXPECT_EQ(List.Watches(), Watches{"tv"});
  EXPECT_EQ(Shown, std::vector<int>{0});
}

TEST_F(WatchListTest, AFailedLoadKeepsTheListAsItWas) {
  Load("tv\r\n");
  EXPECT_THROW_MSG(
      List.LoadWatches(Dir.File("missing.dat")), EFileError,
      "Cannot open file \"" + Dir.File("missing.dat").string() + "\". No such file or directory");
  // The new file has to be read successfully before the old watches are given up.
  EXPECT_EQ(List.Watches(), Watches{"tv"});
}

}  // namespace
}  // namespace kestrel
