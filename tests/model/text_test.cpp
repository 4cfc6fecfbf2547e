// Strict integer conversion and UTF-8 character counting.
#include "feed/model/text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "feed/model/errors.h"
#include "tests/support/exception_message.h"

namespace simplerss {
namespace {

// Checks the text helpers: strict number parsing, UTF-8 counting, cutting and decoding,
// Windows-1252 conversion, trimming, and comparison that ignores ASCII case. Most tests run a
// table of inputs through one function. Related functions are checked against each other, such as
// AppendUtf8 against DecodeUtf8, and StrToInt against StrToIntDef, which gives a default where the
// former throws.
struct IntCase {
  const char* text;
  int value;
};

// Leading spaces are skipped, and a sign may stand before a hexadecimal prefix, so "-$10" is -16.
// Leading zeros don't mean octal: "007" is 7.
TEST(Text, StrToIntReadsDecimalAndHexadecimalForms) {
  const IntCase cases[] = {
      {"0", 0},
      {"42", 42},
      {"  7", 7},
      {"-15", -15},
      {"+15", 15},
      {"007", 7},
      {"$FF", 255},
      {"0x1f", 31},
      {"-$10", -16},
      {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StrToInt(c.text), c.value) << c.text;
    EXPECT_EQ(StrToIntDef(c.text, 99), c.value) << c.text;
  }
}

// Skipping covers leading spaces alone: a leading tab or a trailing space makes the text invalid.
// Values outside 32 bits are refused rather than wrapped, so "0x80000000", which is 2147483648,
// fails instead of turning negative.
TEST(Text, StrToIntRefusesAnythingButAWholeNumber) {
  const char* cases[] = {"",  " ",          "8o",          "1 ",          "1.5",       "--1",
                         "+", "$",          "0x",          "\t1",         "1e3",       "$G",
                         "١", "2147483648", "-2147483649", "99999999999", "0x80000000"};
  for (const char* text : cases) {
    EXPECT_THROW_MSG(StrToInt(text), EConvertError,
                     "'" + std::string(text) + "' is not a valid integer value");
    EXPECT_EQ(StrToIntDef(text, -7), -7) << text;
  }
}

TEST(Text, StrToInt64ReadsTheWhole64BitRange) {
  EXPECT_EQ(StrToInt64("2147483648"), 2147483648LL);
  EXPECT_EQ(StrToInt64("9223372036854775807"), INT64_MAX);
  EXPECT_EQ(StrToInt64("-9223372036854775808"), INT64_MIN);
  EXPECT_EQ(StrToInt64("$7FFFFFFFFFFFFFFF"), INT64_MAX);
  for (const char* text : {"9223372036854775808", "-9223372036854775809", "", "1.5",
                           "0x10000000000000000", "18446744073709551616"})
    EXPECT_THROW_MSG(StrToInt64(text), EConvertError,
                     "'" + std::string(text) + "' is not a valid integer value");
}

TEST(Text, Utf8LengthCountsCharactersNotBytes) {
  EXPECT_EQ(Utf8Length(""), 0u);
  EXPECT_EQ(Utf8Length("abc"), 3u);
  // The bytes run 1 + 2 + 3 + 4, so ten bytes count as four characters.
  EXPECT_EQ(Utf8Length("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"), 4u);  // a, e acute, euro, emoji
  // Malformed bytes count one each: a stray continuation, a cut sequence, an invalid lead.
  EXPECT_EQ(Utf8Length("\x80"
                       "a\xE2\x82"
                       "\xFF"),
            5u);
}

// Start and count are in characters. The text has five characters in eleven bytes, so position 4
// is the "z" and position 5 is the end. A start at or past the end gives an empty text, and a
// count that is too large stops at the end.
TEST(Text, Utf8SubstrNeverSplitsACharacter) {
  const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z";
  EXPECT_EQ(Utf8Substr(text, 1, 3), "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
  EXPECT_EQ(Utf8Substr(text, 0, 2), "a\xC3\xA9");
  EXPECT_EQ(Utf8Substr(text, 4, 10), "z");
  EXPECT_EQ(Utf8Substr(text, 5, 1), "");
  EXPECT_EQ(Utf8Substr(text, 99, 1), "");
}

TEST(Text, IsValidUtf8RejectsMalformedSequences) {
  EXPECT_TRUE(IsValidUtf8(""));
  // F4 8F BF BF encodes U+10FFFF, the last code point; the next sequence, F4 90 80 80, is among
  // the bad ones below.
  EXPECT_TRUE(IsValidUtf8("plain \xC3\xA9 \xF4\x8F\xBF\xBF"));
  const char* bad[] = {"\x80",         "\xC3",         "\xC0\xAF",
                       "\xE0\x80\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80",
                       "\xFF",         "ok\xE2\x82"};
  for (const char* text : bad) EXPECT_FALSE(IsValidUtf8(text)) << text;
}

TEST(Text, TrimControlRemovesBlanksAndControlCharactersAtBothEnds) {
  EXPECT_EQ(TrimControl(" \t\r\n a b \x01\x1F "), "a b");
  EXPECT_EQ(TrimControl("   "), "");
  EXPECT_EQ(TrimControl(""), "");
  EXPECT_EQ(TrimControl("\xC3\xA9"), "\xC3\xA9");  // bytes above 127 are not control
}

TEST(Text, DecodeUtf8GivesTheCodePointAndLengthOfEachWellFormedCharacter) {
  const struct {
    std::string_view Text;
    std::size_t Pos;
    std::size_t Length;
    char32_t Code;
  } cases[] = {
      {"a", 0, 1, U'a'},
      {"x\xC3\xA9", 1, 2, U'\u00E9'},
      {"\xE2\x82\xAC!", 0, 3, U'\u20AC'},
      {"\xF0\x9F\x98\x80", 0, 4, U'\U0001F600'},
      {"\xF4\x8F\xBF\xBF", 0, 4, U'\U0010FFFF'},
      {std::string_view("\0", 1), 0, 1, U'\0'},
  };
  for (const auto& c : cases) {
    // The start value is no code point, so the case that expects U+0000 passes only if DecodeUtf8
    // really writes its result.
    char32_t code = 0xFFFFFFFF;
    EXPECT_EQ(DecodeUtf8(c.Text, c.Pos, code), c.Length) << c.Text;
    EXPECT_EQ(code, c.Code) << c.Text;
    EXPECT_EQ(Utf8SequenceLength(c.Text, c.Pos), c.Length) << c.Text;
  }
  // A stray continuation byte, a cut-short sequence, overlong forms, a surrogate, beyond
  // U+10FFFF, a byte that never starts a character.
  for (std::string_view bad :
       {"\x80", "\xC3", "\xE2\x82", "\xC0\xAF", "\xE0\x80\xAF", "\xF0\x80\x80\xAF", "\xED\xA0\x80",
        "\xF4\x90\x80\x80", "\xFF", "\xC3(", "\xE2(\xAC"}) {
    char32_t code = 0;
    // Length 0 marks a malformed sequence. It can't be mistaken for a character, since even U+0000
    // has length 1, but a loop that advances by the length must handle it or it will not move on.
    EXPECT_EQ(DecodeUtf8(bad, 0, code), 0u) << bad;
    EXPECT_EQ(Utf8SequenceLength(bad, 0), 0u) << bad;
  }
}

// The values sit at the edges where the encoded length changes: U+007F takes one byte and U+0080
// two, U+07FF two and U+0800 three, U+10000 four.
TEST(Text, AppendUtf8WritesWhatDecodeUtf8Reads) {
  for (char32_t code :
       {U'\0', U'\x7F', U'\x80', U'\u07FF', U'\u0800', U'\uFFFD', U'\U00010000', U'\U0010FFFF'}) {
    std::string text;
    AppendUtf8(text, code);
    char32_t read = 0;
    EXPECT_EQ(DecodeUtf8(text, 0, read), text.size()) << static_cast<unsigned>(code);
    EXPECT_EQ(read, code);
  }
}

// Bytes 0x80 to 0x9F are where this code page differs from Latin-1, as 0x80 is the euro sign. The
// five bytes it leaves undefined, 0x81, 0x8D, 0x8F, 0x90 and 0x9D, map to the code points of the
// same number, so no byte is lost.
TEST(Text, Windows1252ReadsTheCodePageAndC1ControlsForItsUndefinedBytes) {
  const struct {
    unsigned char Byte;
    char32_t Code;
  } cases[] = {
      {0x41, U'A'},      {0x80, U'\u20AC'}, {0x81, U'\u0081'}, {0x8D, U'\u008D'},
      {0x8F, U'\u008F'}, {0x90, U'\u0090'}, {0x92, U'\u2019'}, {0x9D, U'\u009D'},
      {0x9F, U'\u0178'}, {0xA0, U'\u00A0'}, {0xE9, U'\u00E9'}, {0xFF, U'\u00FF'},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Windows1252CodePoint(c.Byte), c.Code) << static_cast<unsigned>(c.Byte);
  EXPECT_EQ(Windows1252ToUtf8("caf\xE9 \x93quoted\x94 \x80\x81"),
            "caf\xC3\xA9 \xE2\x80\x9Cquoted\xE2\x80\x9D \xE2\x82\xAC\xC2\x81");
  EXPECT_EQ(Windows1252ToUtf8(""), "");
}

TEST(Text, LetterCaseIsIgnoredForAsciiLettersOnly) {
  EXPECT_TRUE(EqualsIgnoreCase("UTF-8", "utf-8"));
  EXPECT_TRUE(EqualsIgnoreCase("", ""));
  EXPECT_FALSE(EqualsIgnoreCase("utf-8", "utf-8 "));
  EXPECT_FALSE(EqualsIgnoreCase("utf8", "utf-8"));
  EXPECT_FALSE(EqualsIgnoreCase("\xC3\xA9", "\xC3\x89"));  // é and É differ beyond ASCII
  // These pairs differ by 0x20, just as "A" and "a" do, so a comparison that merely masks that bit
  // would wrongly match them.
  EXPECT_FALSE(EqualsIgnoreCase("[", "{"));                // 0x5B and 0x7B are no letters
  EXPECT_FALSE(EqualsIgnoreCase("@", "`"));
  EXPECT_TRUE(StartsWithIgnoreCase("HTTPS://host", "https://"));
  EXPECT_TRUE(StartsWithIgnoreCase("anything", ""));
  EXPECT_FALSE(StartsWithIgnoreCase("http", "https://"));
  EXPECT_FALSE(StartsWithIgnoreCase("ftp://host", "http"));
}

// Under a Latin-1 locale the C library lowers the bytes 0xC0 to 0xDE as letters: the lead
// byte of "É" in UTF-8 (C3 89) would become E3 and break the character.
TEST(Text, LowerAsciiLowersAsciiLettersOnlyWhateverTheLocale) {
  const std::string previous = std::setlocale(LC_ALL, nullptr);
  if (!std::setlocale(LC_ALL, "de_DE.ISO-8859-1")) ADD_FAILURE() << "locale de_DE is not installed";
  EXPECT_EQ(ToLowerAscii("APPLICATION/RSS+XML; CHARSET=ISO-8859-1"),
            "application/rss+xml; charset=iso-8859-1");
  EXPECT_EQ(ToLowerAscii("Az@[`{09"), "az@[`{09");
  EXPECT_EQ(ToLowerAscii("\xC3\x89T\xC3\x89"), "\xC3\x89t\xC3\x89");  // É stays É
  EXPECT_EQ(ToLowerAscii(""), "");
  EXPECT_EQ(ToLowerAscii('I'), 'i');
  EXPECT_EQ(ToUpperAscii('i'), 'I');
  EXPECT_EQ(ToUpperAscii('-'), '-');
  EXPECT_EQ(ToUpperAscii('\xFD'), '\xFD');
  std::setlocale(LC_ALL, previous.c_str());
}

TEST(Text, TrimBlanksRemovesOnlyTheGivenBlanks) {
  EXPECT_EQ(TrimBlanks(" \t\r\n a b \n"), "a b");
  EXPECT_EQ(TrimBlanks(" \t "), "");
  EXPECT_EQ(TrimBlanks(""), "");
  EXPECT_EQ(TrimBlanks("\v a \f"), "\v a \f");  // not XML blanks
  // A given set replaces the default one, so it has to name the space again to have it trimmed.
  EXPECT_EQ(TrimBlanks("\v a \f", " \v\f"), "a");
  EXPECT_EQ(TrimBlanks("\xC2\xA0"
                       "a"),
            "\xC2\xA0"
            "a");  // no-break space is no blank
}

}  // namespace
}  // namespace simplerss
