// "watch.dat": splitting its bytes into watches, the bytes written back, and file errors.
#include "app/core/watch_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "tests/support/exception_message.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_data.h"

namespace kestrel {
namespace {

using testing::ReadBytes;
using Watches = std::vector<std::string>;

// Checks how the bytes of a watch file become watches and back: a table of named byte strings goes
// through the parser, one test per row, and single tests cover the formatter and the file
// functions. CRLF, LF and CR each end a line on reading, but only CRLF is written, so a rewrite
// can change a file's bytes and keep its watches.
struct TParseCase {
  const char* Name;
  std::string Bytes;
  Watches Expected;
};

class WatchTextParse : public ::testing::TestWithParam<TParseCase> {};

TEST_P(WatchTextParse, GivesTheWatchesOfEveryLine) {
  EXPECT_EQ(ParseWatchText(GetParam().Bytes), GetParam().Expected);
}

using namespace std::string_literals;

INSTANTIATE_TEST_SUITE_P(
    Cases, WatchTextParse,
    ::testing::Values(
        TParseCase{"Empty", "", {}},
        TParseCase{"CrLf", "digital camera\r\nlaptop\r\n", {"digital camera", "laptop"}},
        TParseCase{"LfOnly", "digital camera\nlaptop\n", {"digital camera", "laptop"}},
        TParseCase{"CrOnly", "digital camera\rlaptop\r", {"digital camera", "laptop"}},
        TParseCase{"EmptyLineBetween", "a\r\n\r\nb\r\n", {"a", "", "b"}},
        TParseCase{"LfThenCrIsTwoBreaks", "a\n\rb", {"a", "", "b"}},
        TParseCase{"CrBeforeCrLf", "a\r\r\nb", {"a", "", "b"}},
        TParseCase{"TextAfterLastBreak", "a\r\nb", {"a", "b"}},
        TParseCase{"OnlyABreak", "\r\n", {""}},
        TParseCase{"NulEndsTheText", "a\r\nb\0c\r\nd"s, {"a", "b"}},
        TParseCase{"NulFirst", "\0a\r\n"s, {}}, TParseCase{"BlanksKept", "  tv  \r\n", {"  tv  "}},
        TParseCase{"Utf8", "caf\xC3\xA9 \xE2\x82\xAC\r\n", {"caf\xC3\xA9 \xE2\x82\xAC"}},
        TParseCase{"Windows1252", "caf\xE9\r\n\x80 99\r\n", {"caf\xC3\xA9", "\xE2\x82\xAC 99"}},
        TParseCase{"ByteOrderMarkDropped", "\xEF\xBB\xBFtv\r\n", {"tv"}},
        // Each line is decoded on its own: a file edited in two programs mixes both.
        TParseCase{"MixedLines",
                   "\xC3\xA9t\xC3\xA9\r\nt\xE9l\xE9\r\n\xE2\x82\xAC 5\r\n\x80 5\r\n",
                   {"\xC3\xA9t\xC3\xA9", "t\xC3\xA9l\xC3\xA9", "\xE2\x82\xAC 5", "\xE2\x82\xAC 5"}},
        TParseCase{"ByteOrderMarkThenWindows1252Line",
                   "\xEF\xBB\xBF\xC3\xA9\r\n\xE9\r\n",
                   {"\xC3\xA9", "\xC3\xA9"}},
        TParseCase{"Utf8SplitOnlyAtLineBreaks", "\xC3\r\n\xA9\r\n", {"\xC3\x83", "\xC2\xA9"}},
        // A text editor's "Unicode" save: UTF-16 after its byte-order mark, whose zero bytes
        // must not end the text; a zero code unit does, a lone surrogate becomes U+FFFD.
        TParseCase{"Utf16LittleEndian",
                   "\xFF\xFE"
                   "c\0a\0f\0\xE9\0\r\0\n\0\x3D\xD8\xF7\xDC\r\0\n\0t\0v\0"s,
                   {"caf\xC3\xA9", "\xF0\x9F\x93\xB7", "tv"}},
        TParseCase{"Utf16BigEndian",
                   "\xFE\xFF"
                   "\0c\0a\0m\0\r\0\n\x20\xAC\0\n"s,
                   {"cam", "\xE2\x82\xAC"}},
        TParseCase{"Utf16ZeroUnitEndsTheText",
                   "\xFF\xFE"
                   "a\0\r\0\n\0b\0\0\0c\0"s,
                   {"a", "b"}},
        TParseCase{"Utf16LoneSurrogateAndOddByte",
                   "\xFF\xFE"
                   "\x3D\xD8x\0y"s,
                   {"\xEF\xBF\xBDx\xEF\xBF\xBD"}}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(WatchTextFormat, EndsEveryLineWithCrLfAndAnEmptyListWithNothing) {
  EXPECT_EQ(FormatWatchText({}), "");
  // An empty watch is written as a bare CRLF, which keeps it apart from an empty list with no
  // bytes at all.
  EXPECT_EQ(FormatWatchText({"a", "", "R&D"}), "a\r\n\r\nR&D\r\n");
}

TEST(WatchFile, LfFileReadsAndWritesBackWithCrLf) {
  testing::TTempDir dir;
  // The last line has no break here and gains one when written back.
  const auto path = dir.Write("watch.dat", "tv\nlaptop");
  const Watches watches = ReadWatchFile(path);
  EXPECT_EQ(watches, (Watches{"tv", "laptop"}));
  WriteWatchFile(path, watches);
  EXPECT_EQ(ReadBytes(path), "tv\r\nlaptop\r\n");
}

// The UTF-8 lines are written back as they were, the Windows-1252 ones in UTF-8, none twice.
TEST(WatchFile, MixedFileWritesBackInUtf8WithoutEncodingAnyLineTwice) {
  testing::TTempDir dir;
  const auto path = dir.Write("watch.dat", "\xC3\xA9t\xC3\xA9\r\nt\xE9l\xE9\r\n");
  WriteWatchFile(path, ReadWatchFile(path));
  EXPECT_EQ(ReadBytes(path), "\xC3\xA9t\xC3\xA9\r\nt\xC3\xA9l\xC3\xA9\r\n");
  WriteWatchFile(path, ReadWatchFile(path));
  EXPECT_EQ(ReadBytes(path), "\xC3\xA9t\xC3\xA9\r\nt\xC3\xA9l\xC3\xA9\r\n");
}

// A file saved as UTF-16 keeps every watch through a run, written back in UTF-8.
TEST(WatchFile, Utf16FileWritesBackEveryWatchInUtf8) {
  testing::TTempDir dir;
  const auto path = dir.Write("watch.dat",
                              "\xFF\xFE"
                              "c\0a\0m\0\r\0\n\0t\0v\0\r\0\n\0"s);
  WriteWatchFile(path, ReadWatchFile(path));
  EXPECT_EQ(ReadBytes(path), "cam\r\ntv\r\n");
}

// A watch.dat that is a link (into a folder of kept settings files) stays one: the file it
// points to gets the list, in that file's folder, and its mode stays.
TEST(WatchFile, ALinkIsKeptAndTheFileItPointsToWritten) {
  testing::TTempDir dir;
  std::filesystem::create_directory(dir.File("kept"));
  const auto target = dir.Write("kept/watch.dat", "old\r\n");
  std::filesystem::permissions(target, std::filesystem::perms(0640));
  std::filesystem::create_symlink("kept/watch.dat", dir.File("watch.dat"));
  WriteWatchFile(dir.File("watch.dat"), {"tv"});
  EXPECT_TRUE(std::filesystem::is_symlink(dir.File("watch.dat")));
  EXPECT_EQ(ReadBytes(target), "tv\r\n");
  EXPECT_EQ(std::filesystem::status(target).permissions(), std::filesystem::perms(0640));
  // A link to a file not made yet gets it.
  std::filesystem::create_symlink("kept/new.dat", dir.File("new.dat"));
  WriteWatchFile(dir.File("new.dat"), {"radio"});
  EXPECT_TRUE(std::filesystem::is_symlink(dir.File("new.dat")));
  EXPECT_EQ(ReadBytes(dir.File("kept/new.dat")), "radio\r\n");
}

TEST(WatchFile, EmptyListWritesZeroBytesAndReadsBackEmpty) {
  testing::TTempDir dir;
  const auto path = dir.Write("watch.dat", "old\r\n");
  WriteWatchFile(path, {});
  EXPECT_TRUE(std::filesystem::exists(path));
  EXPECT_EQ(std::filesystem::file_size(path), 0u);
  EXPECT_TRUE(ReadWatchFile(path).empty());
}

TEST(WatchFile, WritingLeavesNoTemporaryFileBehind) {
  testing::TTempDir dir;
  WriteWatchFile(dir.File("watch.dat"), {"tv"});
  int files = 0;
  // Counting every entry finds a leftover whatever its name would be.
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
    ++files;
  }
  EXPECT_EQ(files, 1);
}

TEST(WatchFile, ReadErrorsNameThePathAndTheReason) {
  testing::TTempDir dir;
  const auto missing = dir.File("watch.dat");
  EXPECT_THROW_MSG(ReadWatchFile(missing), EFileError,
                   "Cannot open file \"" + missing.string() + "\". No such file or directory");
  // On Linux a directory can be opened for reading and fails only at the read, yet the error has
  // to carry the same wording.
  std::filesystem::create_directory(dir.File("folder.dat"));
  EXPECT_THROW_MSG(ReadWatchFile(dir.File("folder.dat")), EFileError,
                   "Cannot open file \"" + dir.File("folder.dat").string() + "\". Is a directory");
}

TEST(WatchFile, WriteErrorNamesThePathAndTheReason) {
  testing::TTempDir dir;
  // The parent folder is never created, so creating the file has to fail.
  const auto path = dir.File("gone") / "watch.dat";
  EXPECT_THROW_MSG(WriteWatchFile(path, {"tv"}), EFileError,
                   "Cannot create file \"" + path.string() + "\". No such file or directory");
}

}  // namespace
}  // namespace kestrel
