// Tests of the RSS reader, run through the feed component on the fixtures in tests/data/rss.
#include <gtest/gtest.h>

#include "feed/simple_rss.h"
#include "tests/read/fixture.h"
#include "tests/support/exception_message.h"

namespace simplerss {
namespace {

using testing::Date;
using testing::kNullInteger;
using testing::LoadFixture;
using testing::TFailureCase;
using testing::TWarningCase;

// Failures -------------------------------------------------------------------------------------

class RSSReaderFailure : public testing::TReaderFailureTest {};

// The fixture folder and the expected XML type are the same for the whole suite, so a new case
// needs no more than a file name and its message.
TEST_P(RSSReaderFailure, FailsWithExactMessage) { ExpectFailure("rss", xtRSS); }

INSTANTIATE_TEST_SUITE_P(Fixtures, RSSReaderFailure,
                         ::testing::Values(TFailureCase{"root_without_channel_title_or_items.xml",
                                                        "Required Field Missing. Field: title"}),
                         testing::FixtureName<TFailureCase>);

TEST(RSSReader, RootWithoutChannelIsReadAsTheChannel) {
  TSimpleRSS rss;
  LoadFixture(rss, "rss/root_without_channel.xml");
  EXPECT_THAT(rss.Warnings(), ::testing::IsEmpty());
  EXPECT_EQ(rss.XMLType(), xtRSS);
  EXPECT_EQ(rss.Version(), "0.92");
  EXPECT_EQ(rss.Channel()->Required()->Title(), "Harbour log");
  EXPECT_EQ(rss.Channel()->Required()->Link(), "http://harbour.example.org/");
  EXPECT_EQ(rss.Channel()->Required()->Desc(), "Tides and boats");
  ASSERT_EQ(rss.Items()->Count(), 2);
  EXPECT_EQ(rss.Items()->Items(0)->Link(), "http://harbour.example.org/1");
  EXPECT_EQ(rss.Items()->Items(1)->Title(), "Low tide");
}

TEST(RSSReader, PrefixedRootBoundToRSSIsRead) {
  TSimpleRSS rss;
  LoadFixture(rss, "rss/prefixed_root.xml");
  EXPECT_EQ(rss.XMLType(), xtRSS);
  EXPECT_EQ(rss.Version(), "2.0");
  EXPECT_EQ(rss.Channel()->Required()->Title(), "Prefixed");
  EXPECT_EQ(rss.Channel()->Required()->Desc(), "every element prefixed");
  ASSERT_EQ(rss.Items()->Count(), 1);
  EXPECT_EQ(rss.Items()->Items(0)->Title(), "One");
  EXPECT_EQ(rss.Items()->Items(0)->GUID()->GUID(), "one");
}

TEST(RSSReader, BlanksAroundAGuidAreNoPartOfIt) {
  TSimpleRSS rss;
  LoadFixture(rss, "rss/guid_with_blanks.xml");
  EXPECT_EQ(rss.Items()->Items(0)->GUID()->GUID(), "urn:example:42");
  EXPECT_FALSE(rss.Items()->Items(0)->GUID()->IsPermaLink());
}

TEST(RSSReader, ChannelAuthorIsTheChannelsAuthor) {
  TSimpleRSS rss;
  LoadFixture(rss, "rss/channel_author.xml");
  ASSERT_EQ(rss.Channel()->Authors()->Count(), 1);
  EXPECT_EQ(rss.Channel()->Authors()->Items(0)->Name(), "Ann Lee");
  EXPECT_EQ(rss.Channel()->Authors()->Items(0)->EMail(), "ann@example.org");
}

// The same fixture is read twice, leniently and strictly. The lenient read keeps all three items,
// even the second, which has neither title nor description; the strict read throws at that second
// item.
TEST(RSSReader, ItemWithoutTitleOrDescriptionIsReadOnWithAWarning) {
  TSimpleRSS rss;
  LoadFixture(rss, "rss/item_without_title_or_description.xml");
  ASSERT_EQ(rss.Items()->Count(), 3);
  const TRSSItem* first = rss.Items()->Items(0);
  EXPECT_EQ(first->Description(), "only a description");
  // A description alone is enough for an item, so the first item is accepted in the strict read
  // too.
  EXPECT_FALSE(first->IncludeTitle());
  EXPECT_FALSE(rss.Items()->Items(1)->IncludeTitle());
  EXPECT_FALSE(rss.Items()->Items(1)->IncludeDescription());
  EXPECT_EQ(rss.Channel()->Required()->Title(), "t");
  TSimpleRSS strict;
  strict.SetStrict(true);
  EXPECT_THROW_MSG(LoadFixture(strict, "rss/item_without_title_or_description.xml"),
                   ESimpleRSSException, "Required Field Missing. Field: item -> title");
  // The failing item is already in the list when the exception leaves the reader, so the count is
  // 2: the good first item and the incomplete second. The third is never reached, and a caller
  // that catches the exception finds this partial list.
  ASSERT_EQ(strict.Items()->Count(), 2);
}

TEST(RSSReader, ChannelWithoutTitleAndLinkIsReadWithAWarningForEach) {
  TSimpleRSS rss;
  LoadFixture(rss, "rss/channel_without_title_and_link.xml");
  // ElementsAre fixes number and order: the missing title is reported before the missing link. The
  // strict read below stops at the first of them, so its message names the title alone.
  EXPECT_THAT(rss.Warnings(),
              ::testing::ElementsAre("channel: Required Field Missing. Field: title",
                                     "channel: Required Field Missing. Field: link"));
  EXPECT_EQ(rss.Items()->Count(), 1);
  TSimpleRSS strict;
  strict.SetStrict(true);
  EXPECT_THROW_MSG(LoadFixture(strict, "rss/channel_without_title_and_link.xml"),
                   ESimpleRSSException, "Required Field Missing. Field: title");
}

// Warnings -------------------------------------------------------------------------------------

class RSSReaderWarning : public testing::TReaderWarningTest {};

// One fixture serves both modes: the second text of a case is the warning of a lenient read, the
// third is the message of the exception a strict read throws.
TEST_P(RSSReaderWarning, LenientReadWarnsAndStrictReadFails) { ExpectWarning("rss", xtRSS); }

INSTANTIATE_TEST_SUITE_P(
    Fixtures, RSSReaderWarning,
    ::testing::Values(
        TWarningCase{"channel_without_description.xml",
                     "channel: Required Field Missing. Field: description",
                     "Required Field Missing. Field: description"},
        TWarningCase{"channel_link_only_atom.xml", "channel: Required Field Missing. Field: link",
                     "Required Field Missing. Field: link"},
        TWarningCase{"item_with_only_a_link.xml",
                     "item 1: Required Field Missing. Field: item -> title",
                     "Required Field Missing. Field: item -> title"},
        TWarningCase{
            "enclosure_length_not_a_number.xml",
            "item 1: enclosure -> length: Could not convert variant of type (Null) into type "
            "(Integer)",
            "enclosure -> length: Could not convert variant of type (Null) into type (Integer)"},
        TWarningCase{"source_without_url.xml",
                     "item 1: Required Field Missing. Field: source -> url",
                     "Required Field Missing. Field: source -> url"},
        TWarningCase{"image_without_link.xml",
                     "channel: Required Field Missing. Field: image -> link",
                     "Required Field Missing. Field: image -> link"},
        TWarningCase{"textinput_without_name.xml",
                     "channel: Required Field Missing. Field: textInput -> name",
                     "Required Field Missing. Field: textInput -> name"},
        TWarningCase{"ttl_not_a_number.xml", "channel: ttl: 'abc' is not a valid integer value",
                     "ttl: 'abc' is not a valid integer value"},
        TWarningCase{"cloud_with_only_domain.xml",
                     "channel: Could not convert variant of type (Null) into type (Integer)",
                     kNullInteger},
        TWarningCase{"warning_reads_on.xml",
                     "channel: ttl: Could not convert variant of type (Null) into type (Integer)",
                     "ttl: Could not convert variant of type (Null) into type (Integer)"},
        TWarningCase{
            "undefined_entity.xml", "line 4: Undefined entity '&madeup;', left as written",
            "Undefined entity '&madeup;'\nLine: 4\n  <item><title>A &madeup; B</title></ite"
            "\nColumn: 18"},
        TWarningCase{"nul_character_reference.xml",
                     "line 4: Invalid character reference '&#0;', read as U+FFFD",
                     "Invalid character reference '&#0;'\nLine: 4\n  "
                     "<item><title>cut&#0;here</title></item\nColumn: 19"},
        TWarningCase{"unreadable_pub_date.xml", "item 1: 'yesterday' is not a valid date and time",
                     "'yesterday' is not a valid date and time"},
        TWarningCase{"georss_point_out_of_range.xml",
                     "item 1: georss:point: '91 10' is not a latitude and longitude",
                     "georss:point: '91 10' is not a latitude and longitude"},
        TWarningCase{"undeclared_prefix.xml",
                     "item 1: Undeclared namespace prefix 'foo', read as written",
                     "Undeclared namespace prefix 'foo', read as written"}),
    testing::FixtureName<TWarningCase>);

TEST(RSSReader, RepairedTextsAreReadWhole) {
  TSimpleRSS rss;
  // Both loads go into one component. Items(0) after the second load is the item of the second
  // file, so a load replaces the items of the one before rather than adding to them.
  LoadFixture(rss, "rss/undefined_entity.xml");
  EXPECT_EQ(rss.Items()->Items(0)->Title(), "A &madeup; B");
  LoadFixture(rss, "rss/nul_character_reference.xml");
  // The invalid reference &#0; becomes the single character U+FFFD, and the text after it is kept
  // rather than cut off at a NUL.
  EXPECT_EQ(rss.Items()->Items(0)->Title(), "cut\uFFFDhere");
}

TEST(RSSReader, AWarningLeavesOutItsFieldAndTheReadGoesOn) {
  TSimpleRSS rss;
  LoadFixture(rss, "rss/warning_reads_on.xml");
  EXPECT_EQ(rss.Channel()->Required()->Title(), "Kept");
  EXPECT_EQ(rss.Channel()->Optional()->Copyright(), "kept too");
  // The unreadable ttl is the one field lost: its flag stays off, while the other channel fields
  // and both items are still there.
  EXPECT_FALSE(rss.Channel()->Optional()->IncludeTTL());
  EXPECT_EQ(rss.Channel()->Optional()->Rating(), "read on");
  ASSERT_EQ(rss.Items()->Count(), 2);
  EXPECT_EQ(rss.Items()->Items(1)->Title(), "read on");
}

TEST(RSSReader, IncompleteImageAndTextInputAreKept) {
  TSimpleRSS rss;
  LoadFixture(rss, "rss/image_without_link.xml");
  const TRSSImage* image = rss.Channel()->Optional()->Image();
  EXPECT_TRUE(image->Include());
  EXPECT_EQ(image->Required()->URL(), "https://example.org/i.png");
  EXPECT_EQ(image->Required()->Title(), "logo");
  EXPECT_EQ(image->Required()->StoredLink(), "");
  LoadFixture(rss, "rss/textinput_without_name.xml");
  const TRSSTextInput* textInput = rss.Channel()->Optional()->TextInput();
  EXPECT_TRUE(textInput->Include());
  EXPECT_EQ(textInput->Title(), "Go");
  EXPECT_EQ(textInput->Description(), "Search");
  EXPECT_EQ(textInput->Link(), "https://example.org/s");
  EXPECT_EQ(textInput->TextInputName(), "");
}

TEST(RSSReader, PartsLeftOutAreNotIncluded) {
  TSimpleRSS rss;
  LoadFixture(rss, "rss/source_without_url.xml");
  EXPECT_FALSE(rss.Items()->Items(0)->Source()->Include());
  EXPECT_EQ(rss.Items()->Items(0)->Source()->Title(), "");
  LoadFixture(rss, "rss/cloud_with_only_domain.xml");
  EXPECT_FALSE(rss.Channel()->Optional()->Cloud()->Include());
  EXPECT_EQ(rss.Channel()->Optional()->Cloud()->Domain(), "");
  LoadFixture(rss, "rss/unreadable_pub_date.xml");
  EXPECT_FALSE(rss.Items()->Items(0)->PubDate()->IncludeDate());
  EXPECT_EQ(rss.Items()->Items(0)->PubDate()->Instant(), std::nullopt);
}

TEST(RSSReader, AnItemsDateIsItsInstantInUTCAndAMissingOneNone) {
  TSimpleRSS rss;
  rss.LoadFromMemory(
      "<rss><channel><title>T</title><link>L</link><description>D</description>"
      "<item><title>dated</title><pubDate>Tue, 10 Jun 2003 04:00:00 +0200</pubDate></item>"
      "<item><title>undated</title></item></channel></rss>");
  using namespace std::chrono;
  EXPECT_EQ(rss.Items()->Items(0)->PubDate()->Instant(), sys_days{2003y / June / 10} + 2h);
  EXPECT_EQ(rss.Items()->Items(0)->PubDate()->ZoneOffset(), 120);
  EXPECT_EQ(rss.Items()->Items(1)->PubDate()->Instant(), std::nullopt);
  EXPECT_EQ(rss.Channel()->Optional()->PubDate()->Instant(), std::nullopt);
}

TEST(RSSReader, AnEnclosureLengthThatIsNoNumberIsLeftOutOnItsOwn) {
  TSimpleRSS rss;
  LoadFixture(rss, "rss/enclosure_length_not_a_number.xml");
  const TRSSItemEnclosure* enclosure = rss.Items()->Items(0)->Enclosure();
  // Unlike a source or an image with a missing part, the enclosure survives a bad length:
  // Include() is on, URL and type are kept, and Length() reads 0. A length of 0 therefore does not
  // prove that the feed gave one.
  EXPECT_TRUE(enclosure->Include());
  EXPECT_EQ(enclosure->URL(), "https://example.org/a.mp3");
  EXPECT_EQ(enclosure->EnclosureType(), "audio/mpeg");
  EXPECT_EQ(enclosure->Length(), 0);
}

TEST(RSSReader, WarningsAreClearedAtEachLoad) {
  TSimpleRSS rss;
  LoadFixture(rss, "rss/ttl_not_a_number.xml");
  EXPECT_EQ(rss.Warnings().size(), 1u);
  // This fixture gives no warnings of its own, so an entry left here could come only from the load
  // before.
  LoadFixture(rss, "rss/two_channel_titles.xml");
  EXPECT_TRUE(rss.Warnings().empty());
}

// Channel ---------------------------------------------------------------------------------------

TEST(RSSReader, ChannelWithoutItemsOrCategoriesIsReadAllTheSame) {
  // An empty channel is a valid result and not a failure: title and language are read, and the
  // item list is simply empty.
  TSimpleRSS rss;
  LoadFixture(rss, "rss/channel_without_items_or_categories.xml");
  EXPECT_EQ(rss.Channel()->Required()->Title(), "Quiet");
  EXPECT_EQ(rss.Channel()->Optional()->Language(), langDE);
  EXPECT_EQ(rss.Items()->Count(), 0);
}

TEST(RSSReader, EmptyElementsReadAsEmptyTextsAndMarkupAsTheTextOfItsDescendants) {
  TSimpleRSS rss;
  // In strict mode a field that would merely be warned about makes the load throw, so these loads
  // also prove that empty elements and markup are accepted forms.
  rss.SetStrict(true);
  LoadFixture(rss, "rss/empty_item_comments.xml");
  EXPECT_EQ(rss.Items()->Items(0)->Comments(), "");
  // The element is present in the feed, yet its flag is off because its text is empty. The flag
  // tells whether there is a text, not whether the element was written.
  EXPECT_FALSE(rss.Items()->Items(0)->IncludeComments());
  LoadFixture(rss, "rss/channel_title_with_markup.xml");
  // The tags inside the title are dropped and the text pieces joined in document order, so no
  // markup reaches the title. An item description is treated differently and keeps its tags.
  EXPECT_EQ(rss.Channel()->Required()->Title(), "The bold news");
  EXPECT_TRUE(rss.Warnings().empty());
}

TEST(RSSReader, TextIsDecodedOnceAndHTMLEntitiesExpand) {
  TSimpleRSS rss;
  rss.SetStrict(true);
  LoadFixture(rss, "rss/utf8_byte_order_mark.xml");
  // The letter ü takes two bytes in UTF-8, so decoding the text a second time as single-byte
  // characters would show two characters in its place.
  EXPECT_EQ(rss.Channel()->Required()->Title(), "Fl\u00fcchtlinge");
  EXPECT_EQ(rss.Items()->Items(0)->Title(), "\u00e9t\u00e9");
  LoadFixture(rss, "rss/html_entities_rss091.xml");
  EXPECT_EQ(rss.Channel()->Required()->Title(), "Caf\u00e9\u00a0News");
  // Known HTML names expand to their characters even in strict mode, where an unknown name such as
  // &madeup; makes the load throw.
  EXPECT_EQ(rss.Items()->Items(0)->Title(), "\u00abCr\u00e8me\u00bb & more\u2026");
  EXPECT_TRUE(rss.Warnings().empty());
}

TEST(RSSReader, ReadsTheFormsRealFeedsPublish) {
  TSimpleRSS rss;
  rss.SetStrict(true);
  LoadFixture(rss, "rss/published_forms.xml");
  EXPECT_EQ(rss.Channel()->Required()->Link(), "https://example.org/");
  ASSERT_EQ(rss.Items()->Count(), 1);
  const TRSSItem* item = rss.Items()->Items(0);
  EXPECT_EQ(item->Title(), "plain title");
  EXPECT_EQ(item->Link(), "https://example.org/1");
  EXPECT_EQ(item->Description(), "text");
  EXPECT_EQ(item->Author()->Name(), "A");
  // The date and its offset are held apart: DateTime() carries no zone, so the offset has to be
  // taken from TimeZone().
  EXPECT_DOUBLE_EQ(item->PubDate()->DateTime(), Date(2021, 3, 2, 23, 39, 15));
  EXPECT_EQ(item->PubDate()->TimeZone(), "+0100");
  // 3000000000 is above 2147483647, the largest signed 32-bit value, so the length must stay a
  // 64-bit integer from the parser through to the accessor.
  EXPECT_EQ(item->Enclosure()->Length(), 3000000000LL);
  EXPECT_TRUE(rss.Warnings().empty());
}

TEST(RSSReader, OneCategoryMakesTheWholeChannelRead) {
  TSimpleRSS rss;
  // A category must not end the read or crowd out the other channel fields: title, description and
  // language are checked beside it.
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
  // The last value wins for a repeated element, and a lenient read gives no warning about it, as
  // WarningsAreClearedAtEachLoad shows with this same fixture.
  EXPECT_EQ(rss.Channel()->Required()->Title(), "second");
}

TEST(RSSReader, LanguageCodesOutsideTheTableGoToXLang) {
  struct {
    const char* Fixture;
    TLanguages Language;
    // Codes are compared with regard to case: "EN-US" is not found in the table, so the language
    // becomes langX and the code goes to XLang() as written. For a code that is found, XLang()
    // stays empty.
    const char* XLang;
  } const cases[] = {{"rss/language_en_us.xml", langEN_US, ""},
                     {"rss/language_upper_case.xml", langX, "EN-US"}};
  for (const auto& c : cases) {
    // A new component for each case keeps the language of one fixture from showing up in the next.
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
  // 60 is also the value the field has by default, so the flag cannot tell a feed that states 60
  // from one that states nothing.
  EXPECT_FALSE(rss.Channel()->Optional()->IncludeTTL());
}

TEST(RSSReader, CloudWithoutAttributesIsNotIncluded) {
  TSimpleRSS rss;
  LoadFixture(rss, "rss/cloud_without_attributes.xml");
  const TRSSCloud* cloud = rss.Channel()->Optional()->Cloud();
  // The element alone does not switch the cloud on. Its fields keep their empty defaults, port 0
  // and no domain.
  EXPECT_FALSE(cloud->Include());
  EXPECT_EQ(cloud->Port(), 0);
  EXPECT_EQ(cloud->Domain(), "");
}

TEST(RSSReader, CategoriesOfAnotherVocabularyAreNoRSSCategories) {
  TSimpleRSS rss;
  LoadFixture(rss, "rss/prefixed_categories.xml");
  const TRSSChannelCategories* channelCategories = rss.Channel()->Optional()->Categories();
  // A count of 1 shows that the prefixed categories are skipped and not added as empty entries.
  ASSERT_EQ(channelCategories->Count(), 1);
  EXPECT_EQ(channelCategories->Items(0)->Category(), "kept");
  const TRSSItemCategories* itemCategories = rss.Items()->Items(0)->Categories();
  ASSERT_EQ(itemCategories->Count(), 1);
  EXPECT_EQ(itemCategories->Items(0)->Title(), "plain");
  EXPECT_EQ(itemCategories->Items(0)->Domain(), "https://example.org/d");
  EXPECT_TRUE(itemCategories->Items(0)->IncludeDomain());
}

// Items -----------------------------------------------------------------------------------------

TEST(RSSReader, APrefixNamesTheVocabularyItIsBoundToWhereEachItemStands) {
  TSimpleRSS rss;
  LoadFixture(rss, "rss/prefix_bound_per_item.xml");
  // The content each item reads from c:encoded; empty where c is the foreign vocabulary.
  const char* const expected[] = {"from item binding", "", "from own binding", "", "bound again"};
  ASSERT_EQ(rss.Items()->Count(), 5);
  for (int i = 0; i < 5; ++i) {
    const TRSSItem* item = rss.Items()->Items(i);
    // An empty expected text stands for an item whose prefix is bound to the foreign vocabulary,
    // so one array gives both the description and whether content was stored. Items 1 and 3 are
    // such items; items 2 and 4 after them read content again, so a foreign binding must not
    // outlast its item.
    const bool read = *expected[i] != '\0';
    EXPECT_EQ(item->Description(), expected[i]) << "item " << i;
    // HasParts() is asked first, and && then keeps Parts() from being called on an item that has
    // none.
    EXPECT_EQ(item->HasParts() && item->Parts()->HasContent(), read) << "item " << i;
  }
}

TEST(RSSReader, DescriptionWinsOverEncodedContentWhichWinsOverContent) {
  TSimpleRSS rss;
  LoadFixture(rss, "rss/description_precedence.xml");
  // The last text shows that markup inside the element is kept with its tags, and that the text
  // before and after the tag is not lost.
  const char* const expected[] = {"from description", "<p>Hello <em>world</em></p>", "from content",
                                  "leading text<b>bold</b> tail"};
  ASSERT_EQ(rss.Items()->Count(), 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(rss.Items()->Items(i)->Description(), expected[i]) << "item " << i;
    // The type is ctText whichever element the description came from, even where the text holds
    // HTML.
    EXPECT_EQ(rss.Items()->Items(i)->ContentType(), ctText);
  }
}

TEST(RSSReader, GUIDIsAPermaLinkUnlessTheAttributeSaysOtherThanTrue) {
  TSimpleRSS rss;
  LoadFixture(rss, "rss/guid_permalink.xml");
  // False changes the permalink flag alone: for all five items the identifier is still read and
  // Include() is on.
  const bool expected[] = {true, true, false, false, false};
  ASSERT_EQ(rss.Items()->Count(), 5);
  for (int i = 0; i < 5; ++i) {
    const TRSSItemGUID* guid = rss.Items()->Items(i)->GUID();
    EXPECT_EQ(guid->IsPermaLink(), expected[i]) << rss.Items()->Items(i)->Title();
    // The fixture numbers its identifiers from 1, so index 0 expects "g1" and index 4 expects
    // "g5".
    EXPECT_EQ(guid->GUID(), "g" + std::to_string(i + 1));
    EXPECT_TRUE(guid->Include());
  }
}

TEST(RSSReader, UndeclaredPrefixNamesAsWritten) {
  TSimpleRSS rss;
  LoadFixture(rss, "rss/undeclared_prefix.xml");
  ASSERT_EQ(rss.Items()->Count(), 2);
  EXPECT_EQ(rss.Items()->Items(0)->Title(), "i");
  EXPECT_EQ(rss.Items()->Items(1)->Title(), "j");
  EXPECT_FALSE(rss.Items()->Items(1)->IncludeLink());
}

TEST(RSSReader, EditorWebmasterAndPublisherAreSplitIntoPeople) {
  TSimpleRSS rss;
  LoadFixture(rss, "rss/channel_people.xml");
  EXPECT_THAT(rss.Warnings(), ::testing::IsEmpty());
  const TRSSChannelDetails* details = rss.Channel()->Details();
  struct TPersonRow {
    const TRSSPerson* Person;
    const char* Name;
    const char* EMail;
  };
  const TPersonRow rows[] = {
      {details->ManagingEditor(), "Ed Itor", "editor@example.org"},
      {details->WebMaster(), "Web Master", "web@example.org"},
      {details->Publisher(), "Example Press", ""},
      {details->Contributors()->Items(0), "", "helper@example.org"},
  };
  for (const TPersonRow& row : rows) {
    EXPECT_EQ(row.Person->Name(), row.Name);
    EXPECT_EQ(row.Person->EMail(), row.EMail);
  }
  // The texts as written stay.
  EXPECT_EQ(rss.Channel()->Optional()->ManagingEditor(), "editor@example.org (Ed Itor)");
  EXPECT_EQ(rss.Channel()->Publisher(), "Example Press");
  ASSERT_EQ(rss.Items()->Count(), 1);
  EXPECT_EQ(rss.Items()->Items(0)->Details()->Rights()->Value(), "Item rights");
}

TEST(RSSReader, AnEmptyDescriptionIsToldFromAMissingOne) {
  TSimpleRSS given;
  LoadFixture(given, "rss/channel_people.xml");
  EXPECT_EQ(given.Channel()->Required()->Desc(), "Description Required");
  EXPECT_TRUE(given.Channel()->Details()->DescriptionGiven());
  TSimpleRSS missing;
  LoadFixture(missing, "rss/channel_without_description.xml");
  EXPECT_EQ(missing.Channel()->Required()->Desc(), "Description Required");
  EXPECT_FALSE(missing.Channel()->Details()->DescriptionGiven());
}

TEST(RSSReader, CommentsFeedAndPlaceAreKeptBesideTheCommentsPage) {
  TSimpleRSS rss;
  LoadFixture(rss, "rss/comments_feed_and_point.xml");
  EXPECT_THAT(rss.Warnings(), ::testing::IsEmpty());
  ASSERT_EQ(rss.Items()->Count(), 2);
  const TRSSItem* item = rss.Items()->Items(0);
  EXPECT_EQ(item->Comments(), "http://example.org/1#comments");
  EXPECT_EQ(item->Details()->CommentsFeed(), "http://example.org/1/comments.rss");
  EXPECT_EQ(item->Details()->Point(), (TGeoPoint{45.256, -71.92}));
  EXPECT_FALSE(rss.Items()->Items(1)->HasDetails());
}

// Only two finite numbers in range make a point; each other text is left out on its own.
TEST(RSSReader, GeoPointTakesTwoNumbersInRangeOnly) {
  const struct {
    const char* Text;
    std::optional<TGeoPoint> Point;
  } cases[] = {
      {"0 0", TGeoPoint{0, 0}}, {"-90 180", TGeoPoint{-90, 180}}, {"1.5e1 2", TGeoPoint{15, 2}},
      {"45", std::nullopt},     {"45 12 3", std::nullopt},        {"45,12", std::nullopt},
      {"nan 1", std::nullopt},  {"1 -180.5", std::nullopt},       {"", std::nullopt},
  };
  for (const auto& c : cases) {
    TSimpleRSS rss;
    rss.LoadFromMemory(std::string("<rss xmlns:georss=\"http://www.georss.org/georss\"><channel>"
                                   "<title>t</title><link>l</link><description>d</description>"
                                   "<item><title>i</title><georss:point>") +
                       c.Text + "</georss:point></item></channel></rss>");
    EXPECT_EQ(rss.Items()->Items(0)->Details()->Point(), c.Point) << c.Text;
    EXPECT_EQ(rss.Warnings().size(), c.Point ? 0u : 1u) << c.Text;
  }
}

}  // namespace
}  // namespace simplerss
