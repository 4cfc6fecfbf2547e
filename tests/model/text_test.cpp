// Strict integer conversion and UTF-8 character counting.
#include "feed/model/text.h"

#include <gtest/gtest.h>

#include "feed/model/errors.h"
#include "tests/support/exception_message.h"

namespace simplerss {
namespace {

struct IntCase {
  const char* text;
  int value;
};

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
  EXPECT_EQ(Utf8Length("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"), 4u);  // a, e acute, euro, emoji
  // Malformed bytes count one each: a stray continuation, a cut sequence, an invalid lead.
  EXPECT_EQ(Utf8Length("\x80"
                       "a\xE2\x82"
                       "\xFF"),
            5u);
}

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

}  // namespace
}  // namespace simplerss
