// Shared writer pieces: written versus added elements, the exact-name child lookup, the
// generator comment's date, and the Atom class's generate.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <ctime>
#include <sstream>

#include "feed/simple_rss.h"
#include "feed/write/writer_support_p.h"
#include "tests/support/exception_message.h"
#include "tests/support/scoped_env.h"
#include "tests/write/write_test_support.h"

using namespace simplerss;

namespace {

// Counts direct children whose qualified name is exactly the given one, straight from the raw
// tree. A child "itunes:image" does not count as "image", and texts and comments, which have no
// name there, do not count at all.
int ChildCount(TXMLNode parent, std::string_view name) {
  int count = 0;
  for (const pugi::xml_node& child : parent.Raw().children())
    if (name == child.name()) ++count;
  return count;
}

// Runs with TZ set to zone and restores the previous value.
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* zone) {
    // The value is copied before setenv runs, because the pointer from getenv may no longer hold
    // once the environment changes.
    if (const char* old = std::getenv("TZ")) FOld = old;
    setenv("TZ", zone, 1);
    // Makes the C library read the new TZ; without it a local time conversion may go on using the
    // previous zone.
    tzset();
  }
  ~ScopedTimeZone() {
    if (FOld.empty())
      unsetenv("TZ");
    else
      setenv("TZ", FOld.c_str(), 1);
    tzset();
  }

 private:
  // Empty when TZ had no value on entry, in which case the destructor unsets the variable.
  std::string FOld;
};

}  // namespace

TEST(WriterSupport, WritingTwiceOverwritesWhileAddingTwiceAppends) {
  TXMLDocument document;
  TXMLNode root = document.AddChild("root");
  // WriteElement reuses the child of that name, so the second call changes the text of the first
  // title. AddElement below appends each time, as repeatable elements need.
  writer::WriteElement(root, "title", "first");
  writer::WriteElement(root, "title", "second");
  writer::AddElement(root, "category");
  writer::AddElement(root, "category");
  EXPECT_EQ(ChildCount(root, "title"), 1);
  EXPECT_EQ(std::string(root.Raw().child_value("title")), "second");
  EXPECT_EQ(ChildCount(root, "category"), 2);
}

TEST(WriterSupport, ChildByNameMatchesTheQualifiedNameExactly) {
  TXMLDocument document;
  TXMLNode root = document.AddChild("root");
  root.DeclareNamespace("itunes", "http://www.itunes.com/dtds/podcast-1.0.dtd");
  TXMLNode prefixed = writer::WriteElement(root, "itunes:image", "cover");
  // No child is named exactly "image" yet, so this call creates one beside itunes:image. A lookup
  // that also accepted local names would hand back the prefixed element, and the caller would
  // overwrite it.
  TXMLNode plain = writer::ChildByName(root, "image");
  EXPECT_NE(plain.Raw(), prefixed.Raw());
  EXPECT_EQ(writer::ChildByName(root, "itunes:image").Raw(), prefixed.Raw());
  // The second lookup finds the element made above instead of adding another.
  EXPECT_EQ(writer::ChildByName(root, "image").Raw(), plain.Raw());
  EXPECT_EQ(ChildCount(root, "Image"), 0);
  // Called for its side effect alone: the name differs in case from "image", so a new child
  // appears and the count goes from 0 to 1.
  writer::ChildByName(root, "Image");
  EXPECT_EQ(ChildCount(root, "Image"), 1);
}

TEST(WriterSupport, TimestampUsesTheLocalTimeInTheCommentPattern) {
  ScopedTimeZone zone("UTC0");
  // 2004-05-12 10:20:30 UTC, then the same moment two hours east.
  EXPECT_EQ(writer::FormatLocalTimestamp(1084357230), "Wed, 12 May 2004 10:20:30");
  // POSIX zone strings count hours west of Greenwich as positive, so "XST-2" is two hours east.
  // This object is destroyed before zone, which puts back "UTC0" first and the original value
  // last.
  ScopedTimeZone east("XST-2");
  EXPECT_EQ(writer::FormatLocalTimestamp(1084357230), "Wed, 12 May 2004 12:20:30");
  // Twelve hours on it is 22:20:30 in UTC but already past midnight two hours east, so the weekday
  // and the day must move along with the hour.
  EXPECT_EQ(writer::FormatLocalTimestamp(1084357230 + 12 * 3600), "Thu, 13 May 2004 00:20:30");
}

TEST(WriterSupport, XmlSafeTextReplacesOnlyWhatXmlCannotCarry) {
  const std::string fffd = "\xEF\xBF\xBD";
  // A forbidden character in well-formed UTF-8, such as U+FFFE, becomes one U+FFFD. Bytes that
  // form no valid character are replaced one by one, so the three bytes of a surrogate give three.
  // The case with a NUL passes its length, 9, because a plain literal would end at the NUL.
  const struct {
    std::string In, Out;
  } cases[] = {
      {"", ""},
      {"tab\tline\ncr\r <&>\"'", "tab\tline\ncr\r <&>\"'"},
      {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 \xEF\xBF\xBD",
       "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 \xEF\xBF\xBD"},
      {std::string("nul\0bell\x01", 9), "nul" + fffd + "bell" + fffd},
      {"\x7F", "\x7F"},                                  // DEL is an XML character
      {"\xEF\xBF\xBE|\xEF\xBF\xBF", fffd + "|" + fffd},  // U+FFFE, U+FFFF
      {"\xED\xA0\x80", fffd + fffd + fffd},              // a surrogate
      {"\xFF ok", fffd + " ok"},                         // not a lead byte
      {"\xC0\xAF", fffd + fffd},                         // overlong "/"
      {"cut \xE2\x82", "cut " + fffd + fffd},            // cut short
      {"\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},   // above U+10FFFF
  };
  for (const auto& c : cases) EXPECT_EQ(writer::XmlSafeText(c.In), c.Out) << c.In;
}

struct TLocaleCase {
  const char* Locale;
  const char* Expected;
};

// Day and month names follow the locale; the text is UTF-8 even under a Latin-1 locale.
TEST(WriterSupport, TimestampTakesItsNamesFromTheLocaleAsUtf8) {
  // Both German rows expect the same bytes. In ISO-8859-1 the a-umlaut of the month name is the
  // single byte E4, which has to be converted to C3 A4 before it goes into the document.
  const TLocaleCase cases[] = {
      {"C", "Fri, 12 Mar 2004 10:20:30"},
      {"de_DE.UTF-8", "Fr, 12 M\xC3\xA4r 2004 10:20:30"},
      {"de_DE", "Fr, 12 M\xC3\xA4r 2004 10:20:30"},  // ISO-8859-1
      {"fr_FR.UTF-8", "ven., 12 mars 2004 10:20:30"},
  };
  ScopedTimeZone zone("UTC0");
  for (const TLocaleCase& c : cases) {
    // A null result leaves the previous locale in force, so going on would check the names of the
    // wrong one. The failure is recorded and the other locales still run.
    if (!std::setlocale(LC_ALL, c.Locale)) {
      ADD_FAILURE() << "locale " << c.Locale << " is not installed (tools/bootstrap.sh)";
      continue;
    }
    // 2004-03-12 10:20:30 UTC.
    EXPECT_EQ(writer::FormatLocalTimestamp(1079086830), c.Expected) << c.Locale;
  }
  // The locale belongs to the whole process, so later tests would otherwise see the last one set
  // here.
  std::setlocale(LC_ALL, "C");
}

TEST(WriterSupport, GeneratorCommentCarriesTheTimeOfWriting) {
  TSimpleRSS rss;
  // The clock may tick while the document is written, so the times before and after bracket it,
  // and the comment may name any second between them.
  const std::time_t before = std::time(nullptr);
  TSimpleParserRDF(&rss).Generate();
  const std::time_t after = std::time(nullptr);
  // The generator comment is the first node inside the root element, ahead of the feed's own
  // content.
  const std::string comment = rss.XMLFile()->DocumentElement().Raw().first_child().value();
  bool matched = false;
  for (std::time_t moment = before; moment <= after && !matched; ++moment)
    matched = comment == "XML Generated by SimpleRSS https://kestrel.example.org/ at " +
                             writer::FormatLocalTimestamp(moment);
  EXPECT_TRUE(matched) << comment;
}

// Each writer, by the name its documents are checked under.
struct TWriterCase {
  const char* Name;
  // A plain function pointer is enough because the lambdas below capture nothing. The parser each
  // one makes is temporary; the document it generates stays in the component.
  void (*Generate)(TSimpleRSS&);
};
const TWriterCase kWriters[] = {
    {"rss", [](TSimpleRSS& rss) { TSimpleParserRSS(&rss).Generate(); }},
    {"itunes", [](TSimpleRSS& rss) { TSimpleParseriTunes(&rss).Generate(); }},
    {"rdf", [](TSimpleRSS& rss) { TSimpleParserRDF(&rss).Generate(); }},
    {"atom", [](TSimpleRSS& rss) { TSimpleParserAtom(&rss).Generate(); }},
};

// The generator comment with SOURCE_DATE_EPOCH at 1084357230.
constexpr const char* kEpochComment =
    "<!--XML Generated by SimpleRSS https://kestrel.example.org/ at Wed, 12 May 2004 10:20:30-->";

// Generates afresh on each call and returns the serialized result, so calling it twice on one
// component also shows whether the first document leaves traces in the second.
std::string Written(const TWriterCase& writer, TSimpleRSS& rss) {
  writer.Generate(rss);
  return rss.XMLFile()->SaveToString();
}

// SOURCE_DATE_EPOCH fixes the time in UTC, whatever the local zone, so two writes are equal.
TEST(WriterSupport, GeneratorCommentTakesSourceDateEpochInUtc) {
  // Two hours east, a local time would read 12:20:30; the expected 10:20:30 can only come from
  // UTC.
  ScopedTimeZone east("XST-2");
  kestrel::testing::TScopedEnv epoch("SOURCE_DATE_EPOCH", "1084357230");
  const std::string comment = kEpochComment;
  for (const TWriterCase& writer : kWriters) {
    TSimpleRSS rss;
    rss.Items()->Add()->SetTitle("one");
    const std::string first = Written(writer, rss);
    EXPECT_NE(first.find(comment), std::string::npos) << writer.Name << ": " << first;
    // Same component, second write: equal text means the first run left nothing behind, no doubled
    // item and no second comment.
    EXPECT_EQ(Written(writer, rss), first) << writer.Name;
  }
}

// A moment set on the component is named in local time, wins over SOURCE_DATE_EPOCH (even a
// malformed one, which is then not read), and clearing it brings the variable back.
TEST(WriterSupport, GeneratorTimeSetOnTheComponentWinsOverSourceDateEpoch) {
  ScopedTimeZone east("XST-2");
  kestrel::testing::TScopedEnv epoch("SOURCE_DATE_EPOCH", "1084357230");
  const std::string prefix = "<!--XML Generated by SimpleRSS https://kestrel.example.org/ at ";
  for (const TWriterCase& writer : kWriters) {
    TSimpleRSS rss;
    EXPECT_EQ(rss.GeneratorTime(), std::nullopt);
    // 10:20:30 UTC on 12 March, hence 12:20:30 in the zone set above. The variable names another
    // day, so the two sources cannot be confused.
    rss.SetGeneratorTime(1079086830);
    EXPECT_NE(Written(writer, rss).find(prefix + "Fri, 12 Mar 2004 12:20:30-->"),
              std::string::npos)
        << writer.Name;
    {
      // Lives only in this block. The valid value must be back afterwards, since the last
      // expectation reads it.
      kestrel::testing::TScopedEnv malformed("SOURCE_DATE_EPOCH", "yesterday");
      EXPECT_NO_THROW(Written(writer, rss)) << writer.Name;
    }
    rss.SetGeneratorTime(std::nullopt);
    EXPECT_NE(Written(writer, rss).find(prefix + "Wed, 12 May 2004 10:20:30-->"),
              std::string::npos)
        << writer.Name;
  }
}

TEST(WriterSupport, AnEmptySourceDateEpochIsUnset) {
  kestrel::testing::TScopedEnv epoch("SOURCE_DATE_EPOCH", "");
  EXPECT_EQ(writer::SourceDateEpoch(), std::nullopt);
  // Here nullopt removes the variable, where the empty string above kept it present; both must
  // read as no time given.
  kestrel::testing::TScopedEnv unset("SOURCE_DATE_EPOCH", std::nullopt);
  EXPECT_EQ(writer::SourceDateEpoch(), std::nullopt);
}

// A malformed value fails the write with the value named, rather than stamping another time.
TEST(WriterSupport, AMalformedSourceDateEpochFailsTheWrite) {
  // Words, trailing letters, a sign, a leading blank and a fraction are all refused, and so is a
  // number of twenty digits that no 64-bit integer holds.
  for (const char* value : {"yesterday", "12x", "-5", " 5", "1.5", "99999999999999999999"}) {
    kestrel::testing::TScopedEnv epoch("SOURCE_DATE_EPOCH", value);
    TSimpleRSS rss;
    EXPECT_THROW_MSG(
        TSimpleParserRSS(&rss).Generate(), ESimpleRSSException,
        std::string("SOURCE_DATE_EPOCH is not a number of seconds since 1970: '") + value + "'");
    // Without the comment the variable is not consulted.
    rss.SetWriteGeneratorComment(false);
    // Runs on the component whose write has just failed, so it also shows that the failure does
    // not stop a later write.
    EXPECT_NO_THROW(TSimpleParserRSS(&rss).Generate()) << value;
  }
}

// Off, the document is the one written with it on, less that one comment.
TEST(WriterSupport, EachWriterLeavesTheGeneratorCommentOutOnRequest) {
  // With the time fixed, the comment's exact text is known and can be cut out of the document
  // below.
  kestrel::testing::TScopedEnv epoch("SOURCE_DATE_EPOCH", "1084357230");
  const std::string comment = kEpochComment;
  for (const TWriterCase& writer : kWriters) {
    TSimpleRSS rss;
    rss.Items()->Add()->SetTitle("one");
    EXPECT_TRUE(rss.WriteGeneratorComment());
    std::string expected = Written(writer, rss);
    const std::size_t at = expected.find(comment);
    // Ends the test at once if the comment is missing, as erase would throw for a position past
    // the end.
    ASSERT_NE(at, std::string::npos) << writer.Name;
    // Just the comment goes. Any blank or line break written along with it would stay in the
    // expected text and make the comparison fail.
    expected.erase(at, comment.size());
    rss.SetWriteGeneratorComment(false);
    EXPECT_EQ(Written(writer, rss), expected) << writer.Name;
  }
}

TEST(WriterSupport, LanguageTagsAreToldFromOtherTexts) {
  for (const char* tag : {"en", "zh-cn", "de-CH-1996", "EN-US", "haw"})
    EXPECT_TRUE(writer::IsLanguageTag(tag)) << tag;
  for (const char* other : {"", "en_us", "en-", "-en", "1en", "english language", "abcdefghi"})
    EXPECT_FALSE(writer::IsLanguageTag(other)) << other;
}
