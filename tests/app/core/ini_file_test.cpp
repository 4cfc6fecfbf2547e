// TIniFile: the Windows reading rules, in-place writing, encodings and write failures.
#include "app/core/ini_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <optional>

#include "tests/support/exception_message.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_data.h"

namespace kestrel {
namespace {

using testing::ReadBytes;
using testing::TTempFolder;
using testing::WriteBytes;

// Repeats a whole byte sequence, so a character of two bytes such as \xC3\xA9 is never split; the
// string constructor that takes a count can repeat only a single byte.
std::string Repeat(std::string_view text, std::size_t count) {
  std::string result;
  for (std::size_t i = 0; i < count; ++i) result += text;
  return result;
}

// ---- Reading

struct TReadCase {
  // Also becomes part of the test's name through CaseName, so two names must still differ once
  // everything but letters and digits is dropped.
  const char* Name;
  std::string File;  // bytes of the file; the case reads section "S", key "Key", default "dflt"
  std::string Expected;
};
// Failure messages name the case instead of dumping its bytes.
void PrintTo(const TReadCase& c, std::ostream* out) { *out << c.Name; }

class IniReadTest : public ::testing::TestWithParam<TReadCase> {};

TEST_P(IniReadTest, ReadsValueByWindowsRules) {
  const TTempFolder folder;
  WriteBytes(folder / "settings.ini", GetParam().File);
  // The file has to be written before this line, because the constructor is what reads it.
  const TIniFile ini(folder / "settings.ini");
  EXPECT_EQ(ini.ReadString("S", "Key", "dflt"), GetParam().Expected);
}

// Blanks around a value go first, then one pair of matching quotes, so blanks inside the quotes
// survive: Key=" padded " gives " padded ". The length limit counts characters: 2100 two-byte
// letters are cut to 2047 of them, which is 4094 bytes. The UTF-16 files are built with an
// explicit length (26 and 20 bytes) because they contain zero bytes, at which a plain C string
// would end.
const TReadCase kReadCases[] = {
    {"NamesIgnoreCase", "[s]\r\nkEY=value\r\n", "value"},
    {"BlanksAroundNamesAndValue", "[ S ]\r\n  Key  =  \t two words \t \r\n", "two words"},
    {"DoubleQuotesRemoved", "[S]\r\nKey=\" padded \"\r\n", " padded "},
    {"SingleQuotesRemoved", "[S]\r\nKey='x'\r\n", "x"},
    {"OnlyOnePairRemoved", "[S]\r\nKey=\"\"x\"\"\r\n", "\"x\""},
    {"MismatchedQuotesKept", "[S]\r\nKey=\"x'\r\n", "\"x'"},
    {"LoneQuoteKept", "[S]\r\nKey=\"\r\n", "\""},
    {"QuotesInsideKept", "[S]\r\nKey=a \"b\" c\r\n", "a \"b\" c"},
    {"At most 2047 characters, not bytes", "[S]\r\nKey=" + Repeat("\xC3\xA9", 2100) + "\r\n",
     Repeat("\xC3\xA9", 2047)},
    {"EmptyValueIsNotTheDefault", "[S]\r\nKey=\r\n", ""},
    {"MissingKeyGivesDefault", "[S]\r\nOther=1\r\n", "dflt"},
    {"MissingSectionGivesDefault", "[T]\r\nKey=1\r\n", "dflt"},
    {"EmptyFileGivesDefault", "", "dflt"},
    {"KeyOfAnotherSectionNotTaken", "[T]\r\nKey=t\r\n[S]\r\nOther=1\r\n[U]\r\nKey=u\r\n", "dflt"},
    {"KeyBeforeAnySectionNotTaken", "Key=x\r\n[S]\r\n", "dflt"},
    {"CommentIsNoKey", "[S]\r\n;Key=x\r\n", "dflt"},
    {"FirstOfDuplicateSectionsCounts", "[S]\r\nKey=1\r\n[s]\r\nKey=2\r\n", "1"},
    {"FirstOfDuplicateKeysCounts", "[S]\r\nKey=1\r\nKEY=2\r\n", "1"},
    {"EqualsInValueKept", "[S]\r\nKey=a=b\r\n", "a=b"},
    {"LineFeedEndsRead", "[S]\nKey=lf\n", "lf"},
    {"NoFinalLineEnd", "[S]\r\nKey=last", "last"},
    {"Utf8ByteOrderMarkSkipped", "\xEF\xBB\xBF[S]\r\nKey=v\r\n", "v"},
    {"Utf8Kept", "[S]\r\nKey=Jos\xC3\xA9 \xE2\x82\xAC\r\n", "Jos\xC3\xA9 \xE2\x82\xAC"},
    // Not UTF-8: read as Windows-1252; 0x81 is undefined there and stays U+0081 as on Windows.
    {"Windows1252Read", "[S]\r\nKey=Jos\xE9 \x80\x81\r\n", "Jos\xC3\xA9 \xE2\x82\xAC\xC2\x81"},
    // Windows reads a file that starts with a UTF-16 byte-order mark as UTF-16.
    {"Utf16LittleEndianRead",
     std::string("\xFF\xFE[\0S\0]\0\r\0\n\0K\0e\0y\0=\0\xE9\0\r\0\n\0", 26), "\xC3\xA9"},
    {"Utf16BigEndianRead", std::string("\xFE\xFF\0[\0S\0]\0\n\0K\0e\0y\0=\x20\xAC", 20),
     "\xE2\x82\xAC"},
};

// GoogleTest does not accept blanks or punctuation in the name of a parameterised test, so "At
// most 2047 characters, not bytes" becomes "Atmost2047charactersnotbytes".
std::string CaseName(const char* name) {
  std::string result;
  for (const char* c = name; *c != '\0'; ++c) {
    // The cast matters where char is signed: std::isalnum is undefined for negative values other
    // than EOF.
    if (std::isalnum(static_cast<unsigned char>(*c))) result += *c;
  }
  return result;
}

INSTANTIATE_TEST_SUITE_P(Rules, IniReadTest, ::testing::ValuesIn(kReadCases),
                         [](const auto& info) { return CaseName(info.param.Name); });

// A missing file is no error: the object reads as empty and each read gives its default. The last
// check shows that neither opening nor reading creates the file.
TEST(IniFile, MissingFileReadsEmptyAndIsNotCreated) {
  const TTempFolder folder;
  const TIniFile ini(folder / "none.ini");
  EXPECT_FALSE(ini.FileFound());
  EXPECT_EQ(ini.ReadString("S", "Key", "dflt"), "dflt");
  EXPECT_FALSE(std::filesystem::exists(folder / "none.ini"));
}

// Something that exists but cannot be read must not pass for a missing file, or the settings would
// silently appear to be all defaults.
TEST(IniFile, FolderInPlaceOfFileIsAReadError) {
  const TTempFolder folder;
  std::filesystem::create_directory(folder / "settings.ini");
  // The statement under test is a declaration, since it is the constructor that throws.
  EXPECT_THROW_MSG(TIniFile ini(folder / "settings.ini"), EIniReadError,
                   "Unable to read " + (folder / "settings.ini").string());
}

// ---- Writing

struct TWriteCase {
  const char* Name;
  // Kept apart from an empty string, which would mean a file that exists with no bytes in it.
  std::optional<std::string> File;  // nullopt: no file yet
  const char* Section;
  const char* Key;
  const char* Value;
  std::string Expected;  // the file's bytes after the write
};
void PrintTo(const TWriteCase& c, std::ostream* out) { *out << c.Name; }

class IniWriteTest : public ::testing::TestWithParam<TWriteCase> {};

TEST_P(IniWriteTest, WritesInPlaceKeepingOtherLines) {
  const TTempFolder folder;
  const auto file = folder / "settings.ini";
  if (GetParam().File) WriteBytes(file, *GetParam().File);
  TIniFile ini(file);
  // Changes only the text held in memory; the disk is untouched until UpdateFile.
  ini.WriteString(GetParam().Section, GetParam().Key, GetParam().Value);
  ini.UpdateFile();
  EXPECT_EQ(ReadBytes(file), GetParam().Expected);
  // A second object reads the file afresh, so this checks that what was written can be read back,
  // and not just what the first object remembers.
  EXPECT_EQ(TIniFile(file).ReadString(GetParam().Section, GetParam().Key, "dflt"),
            GetParam().Value);
}

// Only the line of the key changes, and it keeps the file's spelling: writing "key" over "  KEY =
// old " gives "KEY=new". A missing key goes after the last key line of its section, so the blank
// line and the comment above [T] stay with [T], and "no equals here" does not count as a key. Line
// ends and encoding are the exception to keeping other lines: the whole file comes out with CR LF
// and as UTF-8 without a byte-order mark. The UTF-16 case spells out its 36 bytes because of the
// zeros among them.
const TWriteCase kWriteCases[] = {
    {"NewFile", std::nullopt, "S", "Key", "v", "[S]\r\nKey=v\r\n"},
    {"EmptyValueLeavesNothingAfterEquals", std::nullopt, "S", "Key", "", "[S]\r\nKey=\r\n"},
    {"ReplacedInPlaceWithFileSpelling", "; top\r\n[S]\r\nA=1\r\n  KEY = old \r\nB=2\r\n", "s",
     "key", "new", "; top\r\n[S]\r\nA=1\r\nKEY=new\r\nB=2\r\n"},
    {"MissingKeyAfterLastKeyOfSection", "[S]\r\nA=1\r\n\r\n; about T\r\n[T]\r\nB=2\r\n", "S", "Key",
     "v", "[S]\r\nA=1\r\nKey=v\r\n\r\n; about T\r\n[T]\r\nB=2\r\n"},
    {"MissingKeyInEmptySection", "[S]\r\n[T]\r\nB=2\r\n", "S", "Key", "v",
     "[S]\r\nKey=v\r\n[T]\r\nB=2\r\n"},
    {"MissingSectionAtEnd", "[T]\r\nB=2\r\n", "S", "Key", "v", "[T]\r\nB=2\r\n[S]\r\nKey=v\r\n"},
    {"UnknownLinesKeptByteForByte",
     "stray text\r\n[S]\r\n\tweird = spacing ;x\r\nno equals here\r\n[broken\r\n", "S", "Key", "v",
     "stray text\r\n[S]\r\n\tweird = spacing ;x\r\nKey=v\r\nno equals here\r\n[broken\r\n"},
    {"LineFeedFileWrittenWithCrLf", "[S]\nA=1\nKey=0\n", "S", "Key", "2",
     "[S]\r\nA=1\r\nKey=2\r\n"},
    {"NoFinalLineEnd", "[S]\r\nA=1", "S", "Key", "2", "[S]\r\nA=1\r\nKey=2\r\n"},
    {"Windows1252FileWrittenAsUtf8", "[S]\r\nName=Jos\xE9\r\n", "S", "Key", "\xE2\x82\xAC",
     "[S]\r\nName=Jos\xC3\xA9\r\nKey=\xE2\x82\xAC\r\n"},
    {"ByteOrderMarkDropped", "\xEF\xBB\xBF[S]\r\nKey=1\r\n", "S", "Key", "2", "[S]\r\nKey=2\r\n"},
    {"Utf16FileWrittenAsUtf8",
     std::string("\xFF\xFE[\0S\0]\0\r\0\n\0A\0=\0\xE9\0\r\0\n\0K\0e\0y\0=\0\x31\0\r\0\n\0", 36),
     "S", "Key", "2", "[S]\r\nA=\xC3\xA9\r\nKey=2\r\n"},
};

INSTANTIATE_TEST_SUITE_P(Rules, IniWriteTest, ::testing::ValuesIn(kWriteCases),
                         [](const auto& info) { return CaseName(info.param.Name); });

TEST(IniFile, ValueWithLineBreakRefusedWithoutChange) {
  const TTempFolder folder;
  TIniFile ini(folder / "settings.ini");
  ini.WriteString("S", "Server", "a");
  // Stored as it is, the value would end its line early and the rest would read back as a separate
  // key, Password.
  EXPECT_THROW_MSG(ini.WriteString("S", "Server", "x\r\nPassword=injected"), std::invalid_argument,
                   "The value of 'Server' cannot be stored: it holds a line break");
  // The earlier value "a" is still there, so the check comes before any change to the text.
  EXPECT_EQ(ini.Text(), "[S]\r\nServer=a\r\n");
}

TEST(IniFile, UnwritableFolderReportsPath) {
  const TTempFolder folder;
  // A plain file stands where the folder should be. Unlike a folder without write permission, this
  // fails for root as well.
  WriteBytes(folder / "plain-file", "not a folder");
  const auto file = folder / "plain-file" / "settings.ini";
  // Opening such a path does not throw; it counts as a missing file, and the error appears only in
  // UpdateFile.
  TIniFile ini(file);
  ini.WriteString("S", "Key", "v");
  EXPECT_THROW_MSG(ini.UpdateFile(), EIniWriteError, "Unable to write to " + file.string());
}

TEST(IniFile, FailedReplaceLeavesNoTemporaryFile) {
  const TTempFolder folder;
  const auto file = folder / "settings.ini";
  // Opened before the folder is created in its place, since the constructor would otherwise throw
  // EIniReadError and the write would never be tried.
  TIniFile ini(file);
  ini.WriteString("S", "Key", "v");
  // A non-empty folder now stands where the file goes, so the final rename fails.
  std::filesystem::create_directories(file / "inside");
  EXPECT_THROW(ini.UpdateFile(), EIniWriteError);
  std::size_t entries = 0;
  // Not recursive: "inside" is not counted, so one entry means that only settings.ini itself is
  // there. A leftover temporary file beside it would make two.
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
    ++entries;
  }
  EXPECT_EQ(entries, 1u);  // only the folder in the way
}

TEST(IniFile, NewFilePrivateExistingFileKeepsMode) {
  const TTempFolder folder;
  const auto fresh = folder / "fresh.ini";
  const auto existing = folder / "existing.ini";
  WriteBytes(existing, "[S]\r\n");
  // 0640 is neither the 0600 of a new file nor the usual 0644, so finding it afterwards means that
  // the mode was carried over.
  std::filesystem::permissions(existing, std::filesystem::perms(0640));
  for (const auto& file : {fresh, existing}) {
    TIniFile ini(file);
    ini.WriteString("S", "Key", "v");
    ini.UpdateFile();
  }
  struct stat info;
  ASSERT_EQ(stat(fresh.c_str(), &info), 0);
  // The mask removes the file type from st_mode and leaves the permission bits. 0600 lets only the
  // owner read and write.
  EXPECT_EQ(info.st_mode & 07777, 0600u);
  ASSERT_EQ(stat(existing.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
}

}  // namespace
}  // namespace kestrel
