// Tests of the iTunes reader, run through the feed component on the fixtures in
// tests/data/itunes.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "feed/simple_rss.h"
#include "tests/read/fixture.h"
#include "tests/support/exception_message.h"

namespace simplerss {
namespace {

using testing::kNullString;
using testing::LoadFixture;
using testing::TWarningCase;

// Runs the iTunes reader over fixture feeds and checks the extras it puts on channel and items,
// for the iTunes and the podcast namespace, which share the type xtiTunes. Two parameterised
// suites pair a lenient read, which records one warning and carries on, with a strict read, which
// fails on the same fixture. The single tests load a fixture and go through iTunes() or Podcast()
// to the fields; where they turn strict mode on, the load itself shows that nothing was passed
// over. The last test builds its document in memory to control the length of a summary.
class iTunesReaderWarning : public testing::TReaderWarningTest {};

TEST_P(iTunesReaderWarning, LenientReadWarnsAndStrictReadFails) {
  ExpectWarning("itunes", xtiTunes);
}

// A warning is the strict message with its place in front, channel or item 1. The place cannot be
// joined to kNullString, which is a pointer and not a literal, so two rows spell the text out and
// have to change along with that constant.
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
                     "'an hour' is not a valid duration"},
        TWarningCase{"episode_not_a_number.xml",
                     "item 1: itunes:episode: 'seven' is not a valid integer value",
                     "itunes:episode: 'seven' is not a valid integer value"}),
    testing::FixtureName<TWarningCase>);

// A suite of its own because the folder is fixed in the test body rather than in the row. The
// expected type stays xtiTunes for podcast elements too.
class PodcastReaderWarning : public testing::TReaderWarningTest {};

TEST_P(PodcastReaderWarning, LenientReadWarnsAndStrictReadFails) {
  ExpectWarning("podcast", xtiTunes);
}

// A podcast episode may have a decimal part, as 315.5 does further down, but 1.x is refused. The
// iTunes episode in the table above must be an integer.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, PodcastReaderWarning,
    ::testing::Values(
        TWarningCase{"transcript_without_type.xml",
                     "item 1: Required Field Missing. Field: podcast:transcript -> type",
                     "Required Field Missing. Field: podcast:transcript -> type"},
        TWarningCase{"episode_not_a_number.xml", "item 1: '1.x' is not a valid episode number",
                     "'1.x' is not a valid episode number"}),
    testing::FixtureName<TWarningCase>);

TEST(iTunesReader, PartsLeftOutStayAtTheirDefaults) {
  // One component serves all three loads, so each check has to stand after its own load and before
  // the next one replaces the model.
  TSimpleRSS rss;
  LoadFixture(rss, "itunes/owner_without_name.xml");
  EXPECT_EQ(rss.Channel()->iTunes()->Owner()->EmailAddress(), "");
  LoadFixture(rss, "itunes/category_without_text.xml");
  EXPECT_EQ(rss.Channel()->iTunes()->Category()->Category(), "");
  LoadFixture(rss, "itunes/duration_not_a_time.xml");
  // The unreadable duration leaves the text of a zero duration, not the written words.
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
    // Pins that the iTunes category is not also filed among the item's ordinary categories.
    EXPECT_EQ(rss.Items()->Items(0)->Categories()->Count(), 0) << c.Fixture;
    EXPECT_TRUE(rss.Warnings().empty()) << c.Fixture;
  }
}

TEST(iTunesReader, EmptyElementsReadAsEmptyTexts) {
  TSimpleRSS rss;
  // Strict mode turns a would-be warning into an exception, so an empty element taken for a null
  // value would fail the load here.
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
  // Three items share one length: 1:02:05 is 3600 + 2 * 60 + 5 = 3725 seconds, and each must come
  // out in this same form.
  const char* const durations[] = {"1:02:05", "1:02:05", "1:02:05"};
  ASSERT_EQ(rss.Items()->Count(), 3);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(rss.Items()->Items(i)->iTunes()->Duration()->Duration(), durations[i])
        << rss.Items()->Items(i)->Title();
  const TRSSItemEnclosure* enclosure = rss.Items()->Items(0)->Enclosure();
  EXPECT_EQ(enclosure->URL(), "https://example.org/1.mp3");
  // This is 2 to the power of 32, one more than an unsigned 32-bit integer can hold. Cut to 32
  // bits it would read as 0, so the length has to be kept in a wider type.
  EXPECT_EQ(enclosure->Length(), 4294967296LL);
}

TEST(iTunesReader, ImageFromAUrlAttributeOrALinkToAnImage) {
  TSimpleRSS rss;
  LoadFixture(rss, "itunes/image_url_and_link_rel_image.xml");
  EXPECT_TRUE(rss.Warnings().empty());
  EXPECT_EQ(rss.Channel()->iTunes()->Image(), "http://x.org/show.jpg");
  ASSERT_EQ(rss.Items()->Count(), 2);
  EXPECT_EQ(rss.Items()->Items(0)->iTunes()->Image(), "http://x.org/1.jpg");
  EXPECT_EQ(rss.Items()->Items(1)->iTunes()->Image(), "http://x.org/2.jpg");
}

TEST(iTunesReader, ExplicitIsTrueOnlyForExactlyYesOrTrue) {
  TSimpleRSS rss;
  LoadFixture(rss, "itunes/explicit_values.xml");
  EXPECT_TRUE(rss.Channel()->iTunes()->Explict());
  // Counted from 0, items 0 and 5 are true. The false ones include values that ExplicitState()
  // reads as explicit in the next test, so false here does not mean clean.
  const bool expected[] = {true,  false, false, false, false, true,
                           false, false, false, false, false, false};
  ASSERT_EQ(rss.Items()->Count(), 12);
  for (int i = 0; i < 12; ++i)
    EXPECT_EQ(rss.Items()->Items(i)->iTunes()->Explict(), expected[i])
        << rss.Items()->Items(i)->Title();
}

TEST(iTunesReader, ExplicitStateKnowsUnknownAndIgnoresCaseAndBlanks) {
  TSimpleRSS rss;
  LoadFixture(rss, "itunes/explicit_values.xml");
  EXPECT_EQ(rss.Channel()->iTunes()->ExplicitState(), esExplicit);
  // The same twelve items as in the test before. Items 1, 7 and 8 are esExplicit here but false
  // there, since only this accessor ignores case and blanks. Items 4, 10 and 11 are neither
  // explicit nor clean, a state the boolean cannot express.
  const TExplicitState expected[] = {esExplicit, esExplicit, esClean,   esClean,
                                     esUnknown,  esExplicit, esClean,   esExplicit,
                                     esExplicit, esClean,    esUnknown, esUnknown};
  ASSERT_EQ(rss.Items()->Count(), 12);
  for (int i = 0; i < 12; ++i)
    EXPECT_EQ(rss.Items()->Items(i)->iTunes()->ExplicitState(), expected[i])
        << rss.Items()->Items(i)->Title();
}

TEST(iTunesReader, BlockIsSetWhenEmptyOrYes) {
  TSimpleRSS rss;
  LoadFixture(rss, "itunes/block_values.xml");
  EXPECT_TRUE(rss.Channel()->iTunes()->Block());
  // Counted from 0, items 1 and 3 are blocked; an empty element sets the flag just as yes does.
  const bool expected[] = {false, true, false, true, false};
  ASSERT_EQ(rss.Items()->Count(), 5);
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(rss.Items()->Items(i)->iTunes()->Block(), expected[i])
        << rss.Items()->Items(i)->Title();
}

TEST(iTunesReader, EveryCategoryKeepsItsOwnSubcategories) {
  TSimpleRSS rss;
  LoadFixture(rss, "itunes/categories_each_with_subcategories.xml");
  EXPECT_TRUE(rss.Warnings().empty());
  const TiTunesChannelExtra* extra = rss.Channel()->iTunes();
  // The single category is the first (primary) one, never mixed with a later one's.
  EXPECT_EQ(extra->Category()->Category(), "Business");
  EXPECT_EQ(extra->Category()->SubCategory(), "Investing");
  // The first row must agree with the single category checked above. Technology has no
  // subcategories and stands between two that do, so a name filed under the wrong parent would
  // show.
  struct {
    const char* Category;
    std::vector<std::string> SubCategories;
  } const expected[] = {
      {"Business", {"Investing"}}, {"Technology", {}}, {"Arts", {"Design", "Food"}}};
  ASSERT_EQ(extra->Categories()->Count(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(extra->Categories()->Items(i)->Category(), expected[i].Category);
    EXPECT_EQ(extra->Categories()->Items(i)->SubCategories(), expected[i].SubCategories);
  }
}

TEST(iTunesReader, KeywordsSplitOnCommasElseOnBlanks) {
  TSimpleRSS rss;
  LoadFixture(rss, "itunes/keywords_commas_or_blanks.xml");
  // Channel and item keywords come as the same list type, so one helper copies either into
  // strings, in order, for comparison as a whole.
  const auto values = [](const TiTunesKeywords* keywords) {
    std::vector<std::string> result;
    for (const TiTunesKeyword* keyword : *keywords) result.emplace_back(keyword->Value());
    return result;
  };
  // Where commas separate the keywords a blank is part of one, so Rock music stays whole. Without
  // commas the blanks separate, giving a, b and c for the item.
  EXPECT_EQ(values(rss.Channel()->iTunes()->KeyWords()),
            (std::vector<std::string>{"Indie", "Rock music", "Jazz"}));
  EXPECT_EQ(values(rss.Items()->Items(0)->iTunes()->KeyWords()),
            (std::vector<std::string>{"a", "b", "c"}));
}

TEST(iTunesReader, ReadsTheEpisodeFieldsOfAnItem) {
  TSimpleRSS rss;
  rss.SetStrict(true);
  LoadFixture(rss, "itunes/item_episode_fields.xml");
  const TiTunesItemExtra* extra = rss.Items()->Items(0)->iTunes();
  EXPECT_EQ(extra->Image(), "https://example.org/e7.jpg");
  EXPECT_EQ(extra->Title(), "The Hunt");
  EXPECT_EQ(extra->Episode(), 7);
  EXPECT_EQ(extra->Season(), 2);
  EXPECT_EQ(extra->EpisodeType(), "trailer");
  // The second item shows the defaults: a number reads as 0 and a text as empty, and iTunes() can
  // still be called.
  const TiTunesItemExtra* plain = rss.Items()->Items(1)->iTunes();
  EXPECT_EQ(plain->Image(), "");
  EXPECT_EQ(plain->Episode(), 0);
  EXPECT_EQ(plain->EpisodeType(), "");
}

TEST(iTunesReader, ReadsThePodcastNamespaceUnderAnyPrefix) {
  TSimpleRSS rss;
  rss.SetStrict(true);
  LoadFixture(rss, "podcast/podcast_namespace.xml");
  EXPECT_EQ(rss.XMLType(), xtiTunes);
  // Fatal on failure, so that the podcast fields are read only once the channel is known to have
  // them.
  ASSERT_TRUE(rss.Channel()->HasPodcast());
  const TPodcastChannelExtra* channel = rss.Channel()->Podcast();
  EXPECT_EQ(channel->GUID(), "917393e3-1b1e-5cef-ace4-edaa54e1f810");
  EXPECT_TRUE(channel->Locked());
  // Tells that the feed stated the value, which Locked() alone does not.
  EXPECT_TRUE(channel->IncludeLocked());
  EXPECT_EQ(channel->LockedOwner(), "owner@example.org");
  ASSERT_EQ(channel->Fundings()->Count(), 1);
  EXPECT_EQ(channel->Fundings()->Items(0)->URL(), "https://example.org/donate");
  EXPECT_EQ(channel->Fundings()->Items(0)->Text(), "Support us");
  ASSERT_EQ(channel->Persons()->Count(), 1);
  EXPECT_EQ(channel->Persons()->Items(0)->Name(), "Ann");
  EXPECT_EQ(channel->Persons()->Items(0)->Role(), "host");
  EXPECT_EQ(channel->Persons()->Items(0)->Img(), "https://example.org/ann.jpg");

  const TRSSItem* item = rss.Items()->Items(0);
  ASSERT_TRUE(item->HasPodcast());
  const TPodcastItemExtra* podcast = item->Podcast();
  ASSERT_EQ(podcast->Transcripts()->Count(), 2);
  EXPECT_EQ(podcast->Transcripts()->Items(0)->URL(), "https://example.org/1.vtt");
  EXPECT_EQ(podcast->Transcripts()->Items(0)->TranscriptType(), "text/vtt");
  EXPECT_EQ(podcast->Transcripts()->Items(0)->Rel(), "captions");
  EXPECT_EQ(podcast->Transcripts()->Items(1)->Language(), "es");
  EXPECT_EQ(podcast->ChaptersURL(), "https://example.org/1.json");
  EXPECT_EQ(podcast->ChaptersType(), "application/json+chapters");
  EXPECT_EQ(podcast->Season(), 3);
  EXPECT_EQ(podcast->SeasonName(), "Origins");
  // Compared as text: a podcast episode may hold a decimal part and is kept as a string, while the
  // season is an integer.
  EXPECT_EQ(podcast->Episode(), "315.5");
  EXPECT_EQ(podcast->EpisodeDisplay(), "Ch. 1");
  ASSERT_EQ(podcast->Persons()->Count(), 1);
  EXPECT_EQ(podcast->Persons()->Items(0)->Group(), "cast");
  EXPECT_EQ(podcast->Persons()->Items(0)->Href(), "https://example.org/bo");
  // An item without podcast elements gets no part.
  EXPECT_FALSE(rss.Items()->Items(1)->HasPodcast());
}

TEST(iTunesReader, ReadsThePodcastNamespaceAsTheDefaultNamespace) {
  TSimpleRSS rss;
  rss.SetStrict(true);
  // With the podcast namespace as the default its elements carry no prefix, so only the namespace
  // tells them from plain RSS elements.
  LoadFixture(rss, "podcast/podcast_default_namespace.xml");
  ASSERT_TRUE(rss.Items()->Items(0)->HasPodcast());
  const TPodcastItemExtra* podcast = rss.Items()->Items(0)->Podcast();
  ASSERT_EQ(podcast->Transcripts()->Count(), 1);
  EXPECT_EQ(podcast->Transcripts()->Items(0)->URL(), "https://example.org/1.vtt");
  EXPECT_EQ(podcast->ChaptersURL(), "https://example.org/1.json");
}

TEST(iTunesReader, APodcastElementLeftOutSparesTheOthers) {
  TSimpleRSS rss;
  LoadFixture(rss, "podcast/transcript_without_type.xml");
  const TPodcastItemExtra* podcast = rss.Items()->Items(0)->Podcast();
  // The failing transcript is dropped alone; the chapters in the same item are still read.
  EXPECT_EQ(podcast->Transcripts()->Count(), 0);
  EXPECT_EQ(podcast->ChaptersURL(), "https://example.org/1.json");
  // An item whose only podcast element fails gets no part.
  TSimpleRSS failed;
  LoadFixture(failed, "podcast/episode_not_a_number.xml");
  EXPECT_FALSE(failed.Items()->Items(0)->HasPodcast());
}

TEST(iTunesReader, NestedCategoryGivesTheSubCategory) {
  TSimpleRSS rss;
  LoadFixture(rss, "itunes/category_without_subcategory.xml");
  EXPECT_EQ(rss.Channel()->iTunes()->Category()->Category(), "Technology");
  EXPECT_EQ(rss.Channel()->iTunes()->Category()->SubCategory(), "Gadgets");
  const TRSSItem* item = rss.Items()->Items(0);
  EXPECT_EQ(item->iTunes()->Category()->Category(), "Arts");
  // Empty rather than Gadgets: the item's category takes nothing over from the channel's.
  EXPECT_EQ(item->iTunes()->Category()->SubCategory(), "");
}

TEST(iTunesReader, TheNamespaceCountsNotThePrefix) {
  TSimpleRSS rss;
  LoadFixture(rss, "itunes/other_prefix_read.xml");
  EXPECT_EQ(rss.XMLType(), xtiTunes);
  EXPECT_TRUE(rss.Channel()->iTunes()->Explict());
  EXPECT_EQ(rss.Channel()->iTunes()->Subtitle(), "read");
  EXPECT_EQ(rss.Items()->Items(0)->iTunes()->Episode(), 4);
}

TEST(iTunesReader, ItunesAuthorNeverStandsInForThePlainAuthor) {
  TSimpleRSS rss;
  LoadFixture(rss, "itunes/itunes_author_before_author.xml");
  const TRSSItem* item = rss.Items()->Items(0);
  // The iTunes author comes first in the fixture, so a reader that took the first author element
  // by its bare name would put Podcast Voice here.
  EXPECT_EQ(item->Author()->Name(), "plain@example.org");
  EXPECT_EQ(item->iTunes()->Author(), "Podcast Voice");
}

TEST(iTunesReader, SummaryKeepsItsFirst4000Characters) {
  // Two-byte characters, so a cut by bytes would show.
  std::string summary;
  // 5000 characters of 2 bytes each make 10000 bytes, over the limit however it is counted.
  for (int i = 0; i < 5000; ++i) summary += "\xC3\xA9";
  std::istringstream document(
      "<rss xmlns:itunes='http://www.itunes.com/dtds/podcast-1.0.dtd'><channel><title>t</title>"
      "<link>l</link><description>d</description><category>c</category><itunes:summary>" +
      summary + "</itunes:summary><item><title>i</title><itunes:summary>" + summary +
      "</itunes:summary></item></channel></rss>");
  TSimpleRSS rss;
  rss.LoadFromStream(document);
  // The 4000 kept characters take 2 bytes each, hence 8000. A cut at 4000 bytes would keep only
  // 2000 characters and fail the check. The next line holds the item's summary to the same limit.
  EXPECT_EQ(rss.Channel()->iTunes()->Summary(), summary.substr(0, 8000));
  EXPECT_EQ(rss.Items()->Items(0)->iTunes()->Summary(), summary.substr(0, 8000));
}

}  // namespace
}  // namespace simplerss
