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
using testing::TWarningCase;

class iTunesReaderWarning : public testing::TReaderWarningTest {};

TEST_P(iTunesReaderWarning, LenientReadWarnsAndStrictReadFails) {
  ExpectWarning("itunes", xtiTunes);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, iTunesReaderWarning,
    ::testing::Values(
        TWarningCase{"owner_without_name.xml",
                     "channel: Could not convert variant of type (Null) into type (String)",
                     kNullString},
        TWarningCase{"category_without_text.xml",
                     "channel: Could not convert variant of type (Null) into type (String)",
                     kNullString},
        TWarningCase{"duration_not_a_time.xml", "item 1: 'an hour' is not a valid duration",
                     "'an hour' is not a valid duration"}),
    testing::FixtureName<TWarningCase>);

TEST(iTunesReader, PartsLeftOutStayAtTheirDefaults) {
  TSimpleRSS rss;
  LoadFixture(rss, "itunes/owner_without_name.xml");
  EXPECT_EQ(rss.Channel()->iTunes()->Owner()->EmailAddress(), "");
  LoadFixture(rss, "itunes/category_without_text.xml");
  EXPECT_EQ(rss.Channel()->iTunes()->Category()->Category(), "");
  LoadFixture(rss, "itunes/duration_not_a_time.xml");
  EXPECT_EQ(rss.Items()->Items(0)->iTunes()->Duration()->Duration(), "0:00:00");
}

TEST(iTunesReader, ItemCategoryIsTheITunesCategoryAndNoItemCategory) {
  struct {
    const char* Fixture;
    const char* SubCategory;
  } const cases[] = {{"itunes/item_category_empty.xml", ""},
                     {"itunes/item_category_nested.xml", "Gadgets"}};
  for (const auto& c : cases) {
    TSimpleRSS rss;
    LoadFixture(rss, c.Fixture);
    ASSERT_EQ(rss.Items()->Count(), 1);
    const TiTunesCategory* category = rss.Items()->Items(0)->iTunes()->Category();
    EXPECT_EQ(category->Category(), "Technology") << c.Fixture;
    EXPECT_EQ(category->SubCategory(), c.SubCategory) << c.Fixture;
    EXPECT_EQ(rss.Items()->Items(0)->Categories()->Count(), 0) << c.Fixture;
    EXPECT_TRUE(rss.Warnings().empty()) << c.Fixture;
  }
}

TEST(iTunesReader, EmptyElementsReadAsEmptyTexts) {
  TSimpleRSS rss;
  rss.SetStrict(true);
  LoadFixture(rss, "itunes/empty_subtitle.xml");
  EXPECT_EQ(rss.Channel()->iTunes()->Subtitle(), "");
  EXPECT_EQ(rss.Channel()->iTunes()->KeyWords()->Count(), 0);
  EXPECT_EQ(rss.Items()->Items(0)->iTunes()->Duration()->Duration(), "0:00:00");
  EXPECT_TRUE(rss.Warnings().empty());
}

TEST(iTunesReader, ReadsThePublishedForms) {
  TSimpleRSS rss;
  LoadFixture(rss, "itunes/podcast_forms.xml");
  EXPECT_TRUE(rss.Warnings().empty());
  EXPECT_EQ(rss.Channel()->iTunes()->Image(), "https://example.org/cover.jpg");
  EXPECT_EQ(rss.Channel()->iTunes()->Author(), "The Hosts");
  const char* const durations[] = {"1:02:05", "1:02:05", "1:02:05"};
  ASSERT_EQ(rss.Items()->Count(), 3);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(rss.Items()->Items(i)->iTunes()->Duration()->Duration(), durations[i])
        << rss.Items()->Items(i)->Title();
  const TRSSItemEnclosure* enclosure = rss.Items()->Items(0)->Enclosure();
  EXPECT_EQ(enclosure->URL(), "https://example.org/1.mp3");
  EXPECT_EQ(enclosure->Length(), 4294967296LL);
}

TEST(iTunesReader, ExplicitIsTrueOnlyForExactlyYesOrTrue) {
  TSimpleRSS rss;
  LoadFixture(rss, "itunes/explicit_values.xml");
  EXPECT_TRUE(rss.Channel()->iTunes()->Explict());
  const bool expected[] = {true, false, false, false, false, true, false};
  ASSERT_EQ(rss.Items()->Count(), 7);
  for (int i = 0; i < 7; ++i)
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
}

TEST(iTunesReader, ElementsUnderAnotherPrefixBoundToITunesAreRead) {
  TSimpleRSS rss;
  LoadFixture(rss, "itunes/other_prefix_bound_to_itunes.xml");
  EXPECT_EQ(rss.XMLType(), xtiTunes);
  EXPECT_TRUE(rss.Channel()->iTunes()->Explict());
  EXPECT_EQ(rss.Channel()->iTunes()->Subtitle(), "read");
}

TEST(iTunesReader, ItunesAuthorNeverStandsInForThePlainAuthor) {
  TSimpleRSS rss;
  LoadFixture(rss, "itunes/itunes_author_before_author.xml");
  const TRSSItem* item = rss.Items()->Items(0);
  EXPECT_EQ(item->Author()->Name(), "plain@example.org");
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
