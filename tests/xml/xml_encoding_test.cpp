// Encodings of loaded documents: byte-order marks, UTF-16 without a mark, declared 8-bit
// encodings read through iconv, and the repairs (strict: errors) of unknown encodings and
// invalid bytes.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "feed/xml/xml_document.h"
#include "feed/xml/xml_encoding_p.h"
#include "tests/support/exception_message.h"
#include "tests/support/test_data.h"

namespace simplerss {
namespace {

std::string Fixture(const std::string& name) {
  return kestrel::testing::TestDataBytes("xml/" + name);
}

struct TDecodedCase {
  const char* file;
  const char* title;
};

class XmlEncodingDecodes : public testing::TestWithParam<TDecodedCase> {};

TEST_P(XmlEncodingDecodes, ReadsTheTitleAndSavesUtf8) {
  std::istringstream stream(Fixture(GetParam().file));
  TXMLDocument document;
  document.LoadFromStream(stream);
  const TXMLNode title = document.DocumentElement();
  ASSERT_TRUE(title);
  EXPECT_EQ(title.NodeValue().AsString(), GetParam().title);

  // The declaration now names UTF-8, so the saved text reads back as what it holds.
  const std::string saved = document.SaveToString();
  EXPECT_TRUE(saved.starts_with(R"(<?xml version="1.0" encoding="UTF-8"?>)")) << saved;
  TXMLDocument reread;
  reread.LoadFromString(saved);
  EXPECT_EQ(reread.DocumentElement().NodeValue().AsString(), GetParam().title);
}

constexpr const char* kWideTitle = "Caf\u00e9 \u2013 \u65e5\u672c \U0001F600";

INSTANTIATE_TEST_SUITE_P(Fixtures, XmlEncodingDecodes,
                         testing::Values(TDecodedCase{"utf16_le_bom.xml", kWideTitle},
                                         TDecodedCase{"utf16_be_bom.xml", kWideTitle},
                                         TDecodedCase{"utf16_le_no_bom.xml", kWideTitle},
                                         TDecodedCase{"utf16_be_no_bom.xml", kWideTitle},
                                         TDecodedCase{"iso_8859_1_declared.xml",
                                                      "Caf\u00e9 d\u00e9j\u00e0 \u00ff"},
                                         TDecodedCase{"windows_1252_curly_quotes_euro.xml",
                                                      "\u201cDeal\u201d \u2013 \u20ac5"}),
                         [](const testing::TestParamInfo<TDecodedCase>& info) {
                           std::string name = info.param.file;
                           return name.substr(0, name.find('.'));
                         });

TEST(XmlEncoding, Utf8WithByteOrderMarkAndUndeclaredUtf8Read) {
  const struct {
    std::string text;
    const char* value;
  } cases[] = {
      {"\xEF\xBB\xBF<a>\xC3\xA9</a>", "\u00e9"},
      {"<a>\xE2\x82\xAC</a>", "\u20ac"},
      // A mark outweighs a declaration that names another encoding.
      {"\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\xC3\xA9</a>", "\u00e9"},
      // A UTF-16 name on 8-bit bytes cannot be true; the bytes are UTF-8.
      {"<?xml version=\"1.0\" encoding=\"UTF-16\"?><a>\xC3\xA9</a>", "\u00e9"},
  };
  for (const auto& c : cases) {
    TXMLDocument document;
    document.LoadFromString(c.text);
    EXPECT_EQ(document.DocumentElement().NodeValue().AsString(), c.value) << c.text;
  }
}

struct TRepairCase {
  const char* Name;
  std::string Text;
  const char* Value;    // of the root element, read leniently
  std::string Warning;  // the lenient load's one warning
  std::string Failure;  // a strict load's message
};

class XmlEncodingRepairs : public testing::TestWithParam<TRepairCase> {};

TEST_P(XmlEncodingRepairs, LenientLoadReadsAndWarnsStrictLoadFailsWithTheLine) {
  const TRepairCase& c = GetParam();
  TXMLDocument lenient;
  lenient.LoadFromString(c.Text);
  EXPECT_EQ(lenient.DocumentElement().NodeValue().AsString(), c.Value);
  EXPECT_EQ(lenient.Warnings(), std::vector<std::string>{c.Warning});

  TXMLDocument strict;
  strict.SetStrict(true);
  EXPECT_THROW_MSG(strict.LoadFromString(c.Text), EDOMParseError, c.Failure);
  EXPECT_FALSE(strict.Active());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, XmlEncodingRepairs,
    testing::Values(
        TRepairCase{"UnknownName", Fixture("unknown_encoding.xml"), "caf\u00e9",
                    "line 1: The encoding 'x-no-such-encoding' is not supported, read as "
                    "windows-1252",
                    "The encoding 'x-no-such-encoding' is not supported\nLine: 1\n"
                    "<?xml version=\"1.0\" encoding=\"x-no-such-\nColumn: 31"},
        // Names outside the XML name pattern never reach iconv.
        TRepairCase{"NameOutsideThePattern",
                    "<?xml version=\"1.0\" encoding=\"UTF-8//TRANSLIT\"?><a>\xC3\xA9</a>", "\u00e9",
                    "line 1: The encoding 'UTF-8//TRANSLIT' is not supported, read as UTF-8",
                    "The encoding 'UTF-8//TRANSLIT' is not supported\nLine: 1\n"
                    "<?xml version=\"1.0\" encoding=\"UTF-8//TRA\nColumn: 31"},
        TRepairCase{"Windows1252Undefined", Fixture("windows_1252_undefined_byte.xml"),
                    "bad \u0081 byte",
                    "line 4: Invalid byte sequence for encoding 'windows-1252', read as "
                    "windows-1252",
                    "Invalid byte sequence for encoding 'windows-1252'\nLine: 4\n<title>bad "
                    "\uFFFD byte</title>\nColumn: 12"},
        TRepairCase{"Utf8WithLatin1", Fixture("utf8_undeclared_latin1_bytes.xml"), "caf\u00e9",
                    "line 4: Invalid byte sequence for encoding 'UTF-8', read as windows-1252",
                    "Invalid byte sequence for encoding 'UTF-8'\nLine: 4\n<title>caf\\xE9</title>"
                    "\nColumn: 11"},
        // UTF-8 bytes in a document that declares an encoding they do not fit.
        TRepairCase{"Utf8DeclaredAscii",
                    "<?xml version=\"1.0\" encoding=\"US-ASCII\"?>\n<a>\xC3\xA9</a>", "\u00e9",
                    "line 2: Invalid byte sequence for encoding 'US-ASCII', read as UTF-8",
                    "Invalid byte sequence for encoding 'US-ASCII'\nLine: 2\n<a>\uFFFD\uFFFD</a>"
                    "\nColumn: 4"},
        // UTF-8 text under a Latin-1 declaration: read as the UTF-8 it is, not as "fÃ¼r".
        TRepairCase{"Utf8DeclaredLatin1",
                    "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<a>f\xC3\xBCr</a>",
                    "f\u00fcr",
                    "line 2: The text is UTF-8, not the declared 'ISO-8859-1', read as UTF-8",
                    "The text is UTF-8, not the declared 'ISO-8859-1'\nLine: 2\n<a>f\u00fcr</a>"
                    "\nColumn: 5"},
        // UTF-8 pasted into a Latin-1 document: each part read as written. A byte pair that
        // would pass for UTF-8 only with another lead ("\xDF\xAB", "ß«") stays Latin-1.
        TRepairCase{"Utf8MixedIntoLatin1",
                    "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
                    "<a>bes\xF8ge Br\xC3\xB8ndby Stra\xDF\xAB</a>",
                    "bes\u00f8ge Br\u00f8ndby Stra\u00df\u00ab",
                    "line 2: The text mixes UTF-8 into the declared 'ISO-8859-1', read as UTF-8 "
                    "where it is",
                    "The text mixes UTF-8 into the declared 'ISO-8859-1'\nLine: 2\n"
                    "<a>bes\\xF8ge Br\u00f8ndby Stra\u07eb</a>\nColumn: 13"},
        // UTF-8 read as windows-1252 and written as UTF-8 again: read once more.
        TRepairCase{"Utf8EncodedTwice",
                    "<a>Fl\xC3\x83\xC2\xBC"
                    "chtlinge isn\xC3\xA2\xE2\x82\xAC\xE2\x84\xA2t</a>",
                    "Fl\u00fc"
                    "chtlinge isn\u2019t",
                    "line 1: The text is UTF-8 encoded twice, read once",
                    "The text is UTF-8 encoded twice\nLine: 1\n<a>Fl\u00c3\u00bc"
                    "chtlinge "
                    "isn\u00e2\u20ac\u2122t</a>\nColumn: 6"},
        // TIS-620 as publishers write it: windows-874, with its curly quotes.
        TRepairCase{
            "Tis620AsWindows874",
            "<?xml version=\"1.0\" encoding=\"TIS-620\"?>\n<a>\x93\xA1\x94</a>",
            "\u201c\u0e01\u201d",
            "line 2: Invalid byte sequence for encoding 'TIS-620', read as windows-874",
            "Invalid byte sequence for encoding 'TIS-620'\nLine: 2\n<a>\uFFFD\u0e01\uFFFD</a>"
            "\nColumn: 4"},
        // Encodings in which bytes that are no markup to a byte filter read as markup: UTF-7
        // ("+ADw-" for "<") and EBCDIC (0x4C for "<") are refused, the bytes read as UTF-8.
        TRepairCase{"Utf7Refused",
                    "<?xml version=\"1.0\" encoding=\"UTF-7\"?>\n<a>+ADw-script+AD4-</a>",
                    "+ADw-script+AD4-",
                    "line 1: The encoding 'UTF-7' is refused: it can hide markup from byte "
                    "filters, read as UTF-8",
                    "The encoding 'UTF-7' is refused: it can hide markup from byte filters\n"
                    "Line: 1\n<?xml version=\"1.0\" encoding=\"UTF-7\"?>\nColumn: 31"},
        TRepairCase{"EbcdicRefused",
                    "<?xml version=\"1.0\" encoding=\"IBM037\"?>\n<a>\x4C\x81\x6E</a>",
                    "L\u0081n",  // in IBM037: "<a>"
                    "line 1: The encoding 'IBM037' is refused: it can hide markup from byte "
                    "filters, read as windows-1252",
                    "The encoding 'IBM037' is refused: it can hide markup from byte filters\n"
                    "Line: 1\n<?xml version=\"1.0\" encoding=\"IBM037\"?>\nColumn: 31"},
        // A name of 100,000 characters is echoed by its first 40.
        TRepairCase{"LongNameEchoedInPart",
                    "<?xml version=\"1.0\" encoding=\"" + std::string(100000, 'x') + "\"?><a>t</a>",
                    "t",
                    "line 1: The encoding '" + std::string(40, 'x') +
                        "...' is not supported, read as UTF-8",
                    "The encoding '" + std::string(40, 'x') +
                        "...' is not supported\nLine: 1\n<?xml version=\"1.0\" "
                        "encoding=\"xxxxxxxxxx\nColumn: 31"},
        // An unpaired surrogate in UTF-16.
        TRepairCase{"Utf16Surrogate", std::string("<\0a\0>\0\0\xD8x\0<\0/\0a\0>\0", 18), "\uFFFDx",
                    "line 1: Invalid byte sequence for encoding 'UTF-16LE', read as U+FFFD",
                    "Invalid byte sequence for encoding 'UTF-16LE'\nLine: 1\n<a>\uFFFDx</a>"
                    "\nColumn: 4"}),
    [](const testing::TestParamInfo<TRepairCase>& info) { return std::string(info.param.Name); });

// Text whose letters could pass for UTF-8 encoded twice, but do not all line up, or line up
// without any of what twice-encoded text holds, stays as written.
TEST(XmlEncoding, LatinTextThatOnlyLooksEncodedTwiceStays) {
  for (const std::string text : {"\xC2\xBB"
                                 "Fu\xC3\x9F\xC2\xAB, caf\xC3\xA9",  // »Fuß«, café
                                 "Fu\xC3\x9F\xC2\xAB",               // ß« alone: DF AB
                                 "\xC3\x83 alone"}) {
    TXMLDocument document;
    document.LoadFromString("<a>" + text + "</a>");
    EXPECT_EQ(document.DocumentElement().NodeValue().AsString(), text);
    EXPECT_TRUE(document.Warnings().empty()) << text;
  }
}

// Binary input (here the start of a gzip body, then control characters) is quoted escaped,
// one "\xHH" for each byte that is no printable character; tabs and UTF-8 text stay.
TEST(XmlEncoding, ParseErrorsQuoteBinaryBytesEscaped) {
  TXMLDocument document;
  EXPECT_THROW_MSG(document.LoadFromString(std::string("<a>\t\x01\x7F\u00e9</b>\n", 13)),
                   EDOMParseError,
                   "Start-end tags mismatch\nLine: 1\n<a>\t\\x01\\x7F\u00e9</b>\nColumn: 10");
  TXMLDocument strict;
  strict.SetStrict(true);
  EXPECT_THROW_MSG(strict.LoadFromString(std::string("\x1F\x8B\x08\x00\x01<a/>", 9)),
                   EDOMParseError,
                   "Invalid byte sequence for encoding 'UTF-8'\nLine: 1\n"
                   "\\x1F\\x8B\\x08\\x00\\x01<a/>\nColumn: 2");
}

TEST(XmlEncoding, FirstInvalidUtf8FindsMalformedSequences) {
  const struct {
    std::string text;
    std::size_t offset;
  } cases[] = {
      {"plain ascii text longer than eight", 34},
      {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", 9},
      {"abcdefgh\x80", 8},        // stray continuation byte after a fast ASCII run
      {"ab\xC0\xAF", 2},          // overlong "/"
      {"ab\xED\xA0\x80", 2},      // surrogate
      {"ab\xF4\x90\x80\x80", 2},  // above U+10FFFF
      {"ab\xE2\x82", 2},          // cut off at the end
      {"ab\xC3\xA9\xC3(", 4},     // lead byte without its continuation
  };
  for (const auto& c : cases) {
    EXPECT_EQ(xml::FirstInvalidUtf8(c.text), c.offset) << c.text;
  }
}

}  // namespace
}  // namespace simplerss
