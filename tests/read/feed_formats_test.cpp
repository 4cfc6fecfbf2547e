// The format table: names, lookup by name, and the parser class made for each format.
#include "feed/feed_formats.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <typeinfo>

#include "tests/support/exception_message.h"

namespace {

using namespace simplerss;

// Pins the format table in both directions, name to type and type to name, together with the
// dynamic class MakeParser builds for a type. The first test walks the table in its own order, so
// reordering the formats fails it too. The second tries near misses of the names, which lookup
// answers with a null pointer. The third casts numbers outside the enumeration, which are answered
// by an ERangeError carrying the number.
TEST(FeedFormats, EachNameFindsItsFormatAndItsParserClass) {
  TSimpleRSS rss;
  const struct {
    const char* Name;
    TXMLType Type;
    const std::type_info& Parser;
  } cases[] = {
      {"rss", xtRSS, typeid(TSimpleParserRSS)},
      {"rdf", xtRDF, typeid(TSimpleParserRDF)},
      {"itunes", xtiTunes, typeid(TSimpleParseriTunes)},
      {"atom", xtAtom, typeid(TSimpleParserAtom)},
      {"json", xtJSONFeed, typeid(TSimpleParserJSONFeed)},
  };
  // Fatal on a mismatch, because the loop indexes FeedFormats() with positions of cases.
  ASSERT_EQ(FeedFormats().size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    EXPECT_EQ(FeedFormats()[i].Name, c.Name);
    EXPECT_EQ(FeedFormats()[i].Type, c.Type);
    const TFeedFormat* found = FindFeedFormat(c.Name);
    ASSERT_NE(found, nullptr) << c.Name;
    EXPECT_EQ(found->Type, c.Type) << c.Name;
    EXPECT_EQ(FeedFormatName(c.Type), c.Name);
    const std::unique_ptr<TSimpleParserBase> parser = MakeParser(c.Type, &rss);
    ASSERT_NE(parser, nullptr);
    // typeid reports the derived class only through an object or reference of a polymorphic type;
    // given the pointer, it would report the pointer's own type.
    const TSimpleParserBase& made = *parser;
    EXPECT_EQ(typeid(made), c.Parser) << c.Name;
  }
}

TEST(FeedFormats, OtherNamesFindNothing) {
  for (const char* name : {"", "RSS", "Atom", " rss", "rss ", "xtRSS", "rss2", "JSON", "jsonfeed"})
    EXPECT_EQ(FindFeedFormat(name), nullptr) << '"' << name << '"';
}

TEST(FeedFormats, ATypeOutsideTheEnumerationIsRefused) {
  TSimpleRSS rss;
  const auto outside = static_cast<TXMLType>(5);
  EXPECT_THROW_MSG(FeedFormatName(outside), ERangeError, "TXMLType 5");
  EXPECT_THROW_MSG(FeedFormatName(static_cast<TXMLType>(99)), ERangeError, "TXMLType 99");
  EXPECT_THROW_MSG(MakeParser(outside, &rss), ERangeError, "TXMLType 5");
  EXPECT_THROW_MSG(MakeParser(static_cast<TXMLType>(-1), &rss), ERangeError, "TXMLType -1");
  EXPECT_THROW_MSG(XMLTypeName(outside), ERangeError, "TXMLType 5");
}

}  // namespace
