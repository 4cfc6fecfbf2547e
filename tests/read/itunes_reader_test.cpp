// Tests of the iTunes reader, run through the feed component on the fixtures in
// tests/data/itunes.
#include <gtest/gtest.h>

#include <sstream>

#include "feed/simple_rss.h"
#include "tests/read/fixture.h"
#include "tests/support/exception_message.h"

namespace simplerss {
namespace {

using testing::kNullString;
using testing::LoadFixture;
using testing::TFailureCase;

class iTunesReaderFailure : public testing::TReaderFailureTest {};

TEST_P(iTunesReaderFailure, FailsWithExactMessage) { ExpectFailure("itunes", xtiTunes); }

INSTANTIATE_TEST_SUITE_P(Fixtures, iTunesReaderFailure,
                         ::testing::Values(TFailureCase{"owner_without_name.xml", kNullString},
                                           TFailureCase{"category_without_text.xml", kNullString},
                                           TFailureCase{"item_category_empty.xml", kNullString},
                                           TFailureCase{
                                               "item_category_nested.xml",
                                               "Element does not contain a single text node"},
                                           TFailureCase{"empty_subtitle.xml", kNullString}),
                         testing::FixtureName);

TEST(iTunesReader, ItemCategoryIsReadAsITunesCategoryBeforeFailingAsItemCategory) {
  TSimpleRSS rss;
  EXPECT_THROW_MSG(LoadFixture(rss, "itunes/item_category_nested.xml"), EXMLDocError,
                   "Element does not contain a single text node");
  ASSERT_EQ(rss.Items()->Count(), 1);
  const TiTunesCategory* category = rss.Items()->Items(0)->iTunes()->Category();
  EXPECT_EQ(category->Category(), "Technology");
  EXPECT_EQ(category->SubCategory(), "Gadgets");
  EXPECT_EQ(rss.Items()->Items(0)->Categories()->Count(), 1);
}

TEST(iTunesReader, ExplicitIsTrueOnlyForExactlyYes) {
  TSimpleRSS rss;
  LoadFixture(rss, "itunes/explicit_values.xml");
  EXPECT_TRUE(rss.Channel()->iTunes()->Explict());
  const bool expected[] = {true, false, false, false, false};
  ASSERT_EQ(rss.Items()->Count(), 5);
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(rss.Items()->Items(i)->iTunes()->Explict(), expected[i])
        << rss.Items()->Items(i)->Title();
}

TEST(iTunesReader, BlockIsSetWhateverTheElementHolds) {
  TSimpleRSS rss;
  LoadFixture(rss, "itunes/block_values.xml");
  EXPECT_TRUE(rss.Channel()->iTunes()->Block());
  const bool expected[] = {true, true, false};
  ASSERT_EQ(rss.Items()->Count(), 3);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(rss.Items()->Items(i)->iTunes()->Block(), expected[i])
        << rss.Items()->Items(i)->Title();
}

TEST(iTunesReader, NestedCategoryGivesTheSubCategory) {
  TSimpleRSS rss;
  LoadFixture(rss, "itunes/category_without_subcategory.xml");
  EXPECT_EQ(rss.Channel()->iTunes()->Category()->Category(), "Technology");
  EXPECT_EQ(rss.Channel()->iTunes()->Category()->SubCategory(), "Gadgets");
  const TRSSItem* item = rss.Items()->Items(0);
  EXPECT_EQ(item->iTunes()->Category()->Category(), "Arts");
  EXPECT_EQ(item->iTunes()->Category()->SubCategory(), "");
  ASSERT_EQ(item->Categories()->Count(), 1);
  EXPECT_EQ(item->Categories()->Items(0)->Title(), "Arts");
}

TEST(iTunesReader, ElementsUnderAnotherPrefixAreIgnored) {
  TSimpleRSS rss;
  LoadFixture(rss, "itunes/other_prefix_ignored.xml");
  EXPECT_FALSE(rss.Channel()->iTunes()->Explict());
  EXPECT_EQ(rss.Channel()->iTunes()->Subtitle(), "");
}

TEST(iTunesReader, ItunesAuthorIsFoundAsTheItemAuthor) {
  TSimpleRSS rss;
  LoadFixture(rss, "itunes/itunes_author_before_author.xml");
  const TRSSItem* item = rss.Items()->Items(0);
  EXPECT_EQ(item->Author()->Name(), "Podcast Voice");
  EXPECT_EQ(item->iTunes()->Author(), "Podcast Voice");
}

TEST(iTunesReader, SummaryKeepsItsFirst4000Characters) {
  // Two-byte characters, so a cut by bytes would show.
  std::string summary;
  for (int i = 0; i < 5000; ++i) summary += "\xC3\xA9";
  std::istringstream document(
      "<rss xmlns:itunes='http://www.itunes.com/dtds/podcast-1.0.dtd'><channel><title>t</title>"
      "<link>l</link><description>d</description><category>c</category><itunes:summary>" +
      summary + "</itunes:summary><item><title>i</title><itunes:summary>" + summary +
      "</itunes:summary></item></channel></rss>");
  TSimpleRSS rss;
  rss.LoadFromStream(document);
  EXPECT_EQ(rss.Channel()->iTunes()->Summary(), summary.substr(0, 8000));
  EXPECT_EQ(rss.Items()->Items(0)->iTunes()->Summary(), summary.substr(0, 8000));
}

}  // namespace
}  // namespace simplerss
