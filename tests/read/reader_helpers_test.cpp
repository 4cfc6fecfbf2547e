// Tests of the readers' shared free functions: the skip-hours and skip-days readers and the
// Atom content decoder.
#include "feed/read/reader_helpers.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "feed/simple_rss.h"
#include "tests/support/exception_message.h"

namespace simplerss {
namespace {

// The root element of a document made from text; the document must outlive the node.
TXMLNode Root(TXMLDocument& document, const std::string& text) {
  document.LoadFromString(text);
  return document.DocumentElement();
}

// The loop checks all 24 hours, so an hour set by mistake fails as surely as a missing one. Hour 7
// must stay off, which shows that neither "07" nor " 7" is taken for 7; the empty element, 24 and
// -1 set nothing and raise no error.
TEST(ReadSkipHours, SetsExactlyTheHoursWrittenAsPlainNumbersWhateverTheChildNames) {
  TXMLDocument document;
  TSimpleRSS rss;
  ReadSkipHours(Root(document,
                     "<skipHours><hour>0</hour><h>12</h><hour>23</hour>"
                     "<hour>24</hour><hour>07</hour><hour> 7</hour><hour/>"
                     "<hour>-1</hour></skipHours>"),
                &rss);
  for (int hour = 0; hour < 24; ++hour)
    EXPECT_EQ(rss.Channel()->Optional()->SkipHours()->Hour(hour),
              hour == 0 || hour == 12 || hour == 23)
        << hour;
}

TEST(ReadSkipHours, ChildHoldingMarkupFailsAfterTheHoursBeforeIt) {
  TXMLDocument document;
  TSimpleRSS rss;
  TXMLNode skipHours = Root(document, "<skipHours><hour>5</hour><hour><b>6</b></hour></skipHours>");
  EXPECT_THROW_MSG(ReadSkipHours(skipHours, &rss), EXMLDocError,
                   "Element does not contain a single text node");
  // The throw does not undo what was read before it: hour 5 precedes the bad child and stays set.
  EXPECT_TRUE(rss.Channel()->Optional()->SkipHours()->h05());
}

TEST(ReadSkipDays, SetsOnlyExactDayNames) {
  TXMLDocument document;
  TSimpleRSS rss;
  ReadSkipDays(Root(document,
                    "<skipDays><day>Monday</day><day>sunday</day><day>Sunday</day>"
                    "<day>Tue</day><day>Friday </day></skipDays>"),
               &rss);
  const TRSSChannelSkipDays* days = rss.Channel()->Optional()->SkipDays();
  // Days are indexed from Monday as 0 to Sunday as 6. "Tue" leaves index 1 off and "Friday " with
  // its trailing blank leaves index 4 off.
  for (int day = 0; day < 7; ++day) EXPECT_EQ(days->Day(day), day == 0 || day == 6) << day;
}

TEST(DecodeAtomContent, DecodesBase64OnlyInModeZero) {
  struct {
    std::uint8_t Mode;
    const char* Text;
    const char* Result;
  } const cases[] = {
      {0, "SGVsbG8sIHdvcmxkIQ==", "Hello, world!"},
      {0, "SGVsbG8s\r\n IHdvcmxk\tIQ==", "Hello, world!"},  // blanks and line breaks skipped
      {0, "SGVsbG8sIHdvcmxkIQ", "Hello, world!"},           // "=" fill left off
      {0, "", ""},
      {1, "SGVsbG8sIHdvcmxkIQ==", "SGVsbG8sIHdvcmxkIQ=="},
      {2, "not base64 at all", "not base64 at all"},
  };
  // The mode is a std::uint8_t, which a stream would print as a character, hence the cast to int.
  for (const auto& c : cases)
    EXPECT_EQ(DecodeAtomContent(c.Mode, c.Text), c.Result) << int(c.Mode) << " " << c.Text;
}

TEST(DecodeAtomContent, RejectsCharactersOutsideTheAlphabet) {
  // "S" lies within the alphabet but fails by its length: one Base64 character carries six bits,
  // too few for a byte.
  for (const char* text : {"SGVs*G8=", "SGVsbG8-", "S"}) {
    EXPECT_THROW_MSG(DecodeAtomContent(0, text), EConvertError, "Invalid Base64 text") << text;
  }
}

}  // namespace
}  // namespace simplerss
