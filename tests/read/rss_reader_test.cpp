// Tests of the RSS reader, run through the feed component on the fixtures in tests/data/rss.
#include <gtest/gtest.h>

#include "feed/simple_rss.h"
#include "tests/read/fixture.h"
#include "tests/support/exception_message.h"

namespace simplerss {
namespace {

using testing::kNullInteger;
using testing::kNullString;
using testing::LoadFixture;
using testing::TFailureCase;

// Failures -------------------------------------------------------------------------------------

class RSSReaderFailure : public testing::TReaderFailureTest {};

TEST_P(RSSReaderFailure, FailsWithExactMessage) { ExpectFailure("rss", xtRSS); }

INSTANTIATE_TEST_SUITE_P(
    Fixtures, RSSReaderFailure,
    ::testing::Values(
        TFailureCase{"channel_without_title_and_link.xml", "Required Field Missing. Field: title"},
        TFailureCase{"root_without_channel.xml", "Required Field Missing. Field: title"},
        TFailureCase{"channel_without_description.xml",
                     "Required Field Missing. Field: description"},
        TFailureCase{"item_without_title_or_description.xml",
                     "Required Field Missing. Field: item -> title"},
        TFailureCase{"enclosure_without_type.xml",
                     "Required Field Missing. Field: enclosure -> type"},
        TFailureCase{"source_without_url.xml", "Required Field Missing. Field: source -> url"},
        TFailureCase{"image_without_link.xml", "Required Field Missing. Field: image -> link"},
        TFailureCase{"textinput_without_name.xml",
                     "Required Field Missing. Field: textInput -> name"},
        TFailureCase{"empty_item_comments.xml", kNullString},
        TFailureCase{"ttl_not_a_number.xml", "'abc' is not a valid integer value"},
        TFailureCase{"cloud_with_only_domain.xml", kNullInteger},
        TFailureCase{"channel_title_with_markup.xml",
                     "Element does not contain a single text node"},
        TFailureCase{"failure_keeps_what_was_read.xml", kNullInteger}),
    testing::FixtureName);

TEST(RSSReader, FailingItemStaysInTheCollectionAfterTheItemsBeforeIt) {
  TSimpleRSS rss;
  EXPECT_THROW_MSG(LoadFixture(rss, "rss/item_without_title_or_description.xml"),
                   ESimpleRSSException, "Required Field Missing. Field: item -> title");
  ASSERT_EQ(rss.Items()->Count(), 2);
  const TRSSItem* first = rss.Items()->Items(0);
  EXPECT_EQ(first->Description(), "only a description");
  EXPECT_FALSE(first->IncludeTitle());
  EXPECT_EQ(rss.Items()->Items(1)->Link(), "");
  EXPECT_EQ(rss.Channel()->Required()->Title(), "t");
}

TEST(RSSReader, FailureKeepsWhatWasReadBeforeAndReadsNothingAfter) {
  TSimpleRSS rss;
  EXPECT_THROW_MSG(LoadFixture(rss, "rss/failure_keeps_what_was_read.xml"), EVariantTypeCastError,
                   kNullInteger);
  EXPECT_EQ(rss.Channel()->Required()->Title(), "Kept");
  EXPECT_EQ(rss.Channel()->Optional()->Copyright(), "kept too");
  EXPECT_EQ(rss.Items()->Count(), 1);
  EXPECT_EQ(rss.Channel()->Optional()->Rating(), "");
}

TEST(RSSReader, MissingEnclosureTypeLeavesTheEnclosureUntouched) {
  TSimpleRSS rss;
  EXPECT_THROW_MSG(LoadFixture(rss, "rss/enclosure_without_type.xml"), ESimpleRSSException,
                   "Required Field Missing. Field: enclosure -> type");
  ASSERT_EQ(rss.Items()->Count(), 1);
  const TRSSItemEnclosure* enclosure = rss.Items()->Items(0)->Enclosure();
  EXPECT_EQ(enclosure->URL(), "");
  EXPECT_EQ(enclosure->Length(), 0);
  EXPECT_FALSE(enclosure->Include());
}

TEST(RSSReader, CloudWithOnlyDomainStoresTheDomainBeforeFailingOnThePort) {
  TSimpleRSS rss;
  EXPECT_THROW_MSG(LoadFixture(rss, "rss/cloud_with_only_domain.xml"), EVariantTypeCastError,
                   kNullInteger);
  EXPECT_TRUE(rss.Channel()->Optional()->Cloud()->Include());
  EXPECT_EQ(rss.Channel()->Optional()->Cloud()->Domain(), "rpc.example.org");
}

// Channel ---------------------------------------------------------------------------------------

TEST(RSSReader, ChannelWithoutItemsOrCategoriesKeepsItsDefaults) {
  TSimpleRSS rss;
  LoadFixture(rss, "rss/channel_without_items_or_categories.xml");
  EXPECT_EQ(rss.Channel()->Required()->Title(), "Title Required");
  EXPECT_EQ(rss.Channel()->Optional()->Language(), langEN);
  EXPECT_EQ(rss.Items()->Count(), 0);
}

TEST(RSSReader, OneCategoryMakesTheWholeChannelRead) {
  TSimpleRSS rss;
  LoadFixture(rss, "rss/channel_with_one_category.xml");
  EXPECT_EQ(rss.Channel()->Required()->Title(), "Quiet");
  EXPECT_EQ(rss.Channel()->Required()->Desc(), "Nothing to read");
  EXPECT_EQ(rss.Channel()->Optional()->Language(), langDE);
  ASSERT_EQ(rss.Channel()->Optional()->Categories()->Count(), 1);
  EXPECT_EQ(rss.Channel()->Optional()->Categories()->Items(0)->Category(), "Misc");
}

TEST(RSSReader, SecondChannelTitleReplacesTheFirst) {
  TSimpleRSS rss;
  LoadFixture(rss, "rss/two_channel_titles.xml");
  EXPECT_EQ(rss.Channel()->Required()->Title(), "second");
}

TEST(RSSReader, LanguageCodesOutsideTheTableGoToXLang) {
  struct {
    const char* Fixture;
    TLanguages Language;
    const char* XLang;
  } const cases[] = {{"rss/language_en_us.xml", langEN_US, ""},
                     {"rss/language_upper_case.xml", langX, "EN-US"}};
  for (const auto& c : cases) {
    TSimpleRSS rss;
    LoadFixture(rss, c.Fixture);
    EXPECT_EQ(rss.Channel()->Optional()->Language(), c.Language) << c.Fixture;
    EXPECT_EQ(rss.Channel()->Optional()->XLang(), c.XLang) << c.Fixture;
  }
}

TEST(RSSReader, TTLOfTheDefaultValueLeavesItsFlagOff) {
  TSimpleRSS rss;
  LoadFixture(rss, "rss/ttl_default_value.xml");
  EXPECT_EQ(rss.Channel()->Optional()->TTL(), 60);
  EXPECT_FALSE(rss.Channel()->Optional()->IncludeTTL());
}

TEST(RSSReader, CloudWithoutAttributesIsNotIncluded) {
  TSimpleRSS rss;
  LoadFixture(rss, "rss/cloud_without_attributes.xml");
  const TRSSCloud* cloud = rss.Channel()->Optional()->Cloud();
  EXPECT_FALSE(cloud->Include());
  EXPECT_EQ(cloud->Port(), 0);
  EXPECT_EQ(cloud->Domain(), "");
}

TEST(RSSReader, CategoriesMatchByLocalNameInItemsAndByFullNameInTheChannel) {
  TSimpleRSS rss;
  LoadFixture(rss, "rss/prefixed_categories.xml");
  const TRSSChannelCategories* channelCategories = rss.Channel()->Optional()->Categories();
  ASSERT_EQ(channelCategories->Count(), 1);
  EXPECT_EQ(channelCategories->Items(0)->Category(), "kept");
  const TRSSItemCategories* itemCategories = rss.Items()->Items(0)->Categories();
  ASSERT_EQ(itemCategories->Count(), 2);
  EXPECT_EQ(itemCategories->Items(0)->Title(), "plain");
  EXPECT_EQ(itemCategories->Items(0)->Domain(), "https://example.org/d");
  EXPECT_TRUE(itemCategories->Items(0)->IncludeDomain());
  EXPECT_EQ(itemCategories->Items(1)->Title(), "prefixed");
  EXPECT_FALSE(itemCategories->Items(1)->IncludeDomain());
}

// Items -----------------------------------------------------------------------------------------

TEST(RSSReader, DescriptionWinsOverEncodedContentWhichWinsOverContent) {
  TSimpleRSS rss;
  LoadFixture(rss, "rss/description_precedence.xml");
  const char* const expected[] = {"from description", "<p>Hello <em>world</em></p>", "from content",
                                  "leading text"};
  ASSERT_EQ(rss.Items()->Count(), 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(rss.Items()->Items(i)->Description(), expected[i]) << "item " << i;
    EXPECT_EQ(rss.Items()->Items(i)->ContentType(), ctText);
  }
}

TEST(RSSReader, GUIDIsAPermaLinkUnlessTheAttributeSaysOtherThanTrue) {
  TSimpleRSS rss;
  LoadFixture(rss, "rss/guid_permalink.xml");
  const bool expected[] = {true, true, false, false, false};
  ASSERT_EQ(rss.Items()->Count(), 5);
  for (int i = 0; i < 5; ++i) {
    const TRSSItemGUID* guid = rss.Items()->Items(i)->GUID();
    EXPECT_EQ(guid->IsPermaLink(), expected[i]) << rss.Items()->Items(i)->Title();
    EXPECT_EQ(guid->GUID(), "g" + std::to_string(i + 1));
    EXPECT_TRUE(guid->Include());
  }
}

}  // namespace
}  // namespace simplerss
