// Tests of the RDF (RSS 1.0) reader, run through the feed component on the fixtures in
// tests/data/rdf and the RSS 1.0 golden document.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "feed/simple_rss.h"
#include "tests/read/fixture.h"

namespace simplerss {
namespace {

using testing::Date;
using testing::kNullInteger;
using testing::kNullString;
using testing::LoadFixture;
using testing::TFailureCase;
using testing::TWarningCase;

// Failures and warnings -----------------------------------------------------------------------

class RdfReaderFailure : public testing::TReaderFailureTest {};

// Loads one fixture twice, strict then lenient, to show that both modes find the same fault but
// differ in what happens next. Strict throws at the item without a title, and lenient records one
// warning and goes on to the third item.
TEST(RdfReader, ItemWithoutTitleOrDescriptionIsReadOnWithAWarning) {
  TSimpleRSS strict;
  strict.SetStrict(true);
  EXPECT_THROW_MSG(LoadFixture(strict, "rdf/item_without_title_or_description.xml"),
                   ESimpleRSSException, "Required Field Missing. Field: item -> title");
  // The failed strict load does not empty the component. The list holds two items, so the faulty
  // one was already added when its check threw, and the third was never reached. A caller that
  // catches the exception still sees these partial results.
  ASSERT_EQ(strict.Items()->Count(), 2);
  TSimpleRSS rss;
  LoadFixture(rss, "rdf/item_without_title_or_description.xml");
  // A single warning covers the item although its title and its description are both absent.
  EXPECT_EQ(rss.Warnings().size(), 1u);
  ASSERT_EQ(rss.Items()->Count(), 3);
  EXPECT_EQ(rss.Items()->Items(0)->Title(), "First");
  EXPECT_EQ(rss.Items()->Items(1)->Link(), "http://example.org/2");
  // The faulty item stays in its place in the list, so its link can still be used. IncludeTitle is
  // how a caller tells that the title is absent.
  EXPECT_FALSE(rss.Items()->Items(1)->IncludeTitle());
  EXPECT_EQ(rss.Channel()->Required()->Title(), "Site");
}

// Left empty on purpose: googletest names a suite after its fixture class, so deriving one here
// keeps these rows apart from those of other readers that share the same base.
class RdfReaderWarning : public testing::TReaderWarningTest {};

TEST_P(RdfReaderWarning, LenientReadWarnsAndStrictReadFails) { ExpectWarning("rdf", xtRDF); }

// Each row holds a fixture file, the warning a lenient read records and the message a strict read
// throws. The warning is the strict message with its place in front, "channel: " or "item 1: ",
// where items count from one. A new row needs both texts, and the place must match the element
// that holds the fault. The two cloud rows take the strict text from shared constants, since that
// message comes from converting a null value and not from a required-field check.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, RdfReaderWarning,
    ::testing::Values(
        TWarningCase{"enclosure_without_url.xml",
                     "item 1: Required Field Missing. Field: enclosure -> url",
                     "Required Field Missing. Field: enclosure -> url"},
        TWarningCase{"source_without_url.xml",
                     "item 1: Required Field Missing. Field: source -> url",
                     "Required Field Missing. Field: source -> url"},
        TWarningCase{"image_without_url.xml",
                     "channel: Required Field Missing. Field: image -> url",
                     "Required Field Missing. Field: image -> url"},
        TWarningCase{"image_without_title.xml",
                     "channel: Required Field Missing. Field: image -> title",
                     "Required Field Missing. Field: image -> title"},
        TWarningCase{"image_without_link.xml",
                     "channel: Required Field Missing. Field: image -> link",
                     "Required Field Missing. Field: image -> link"},
        TWarningCase{"textinput_without_title.xml",
                     "channel: Required Field Missing. Field: textInput -> title",
                     "Required Field Missing. Field: textInput -> title"},
        TWarningCase{"textinput_without_description.xml",
                     "channel: Required Field Missing. Field: textInput -> description",
                     "Required Field Missing. Field: textInput -> description"},
        TWarningCase{"textinput_without_name.xml",
                     "channel: Required Field Missing. Field: textInput -> name",
                     "Required Field Missing. Field: textInput -> name"},
        TWarningCase{"textinput_without_link.xml",
                     "channel: Required Field Missing. Field: textInput -> link",
                     "Required Field Missing. Field: textInput -> link"},
        TWarningCase{"cloud_without_port.xml",
                     "channel: Could not convert variant of type (Null) into type (Integer)",
                     kNullInteger},
        TWarningCase{"cloud_without_protocol.xml",
                     "channel: Could not convert variant of type (Null) into type (String)",
                     kNullString},
        TWarningCase{"ttl_not_a_number.xml", "channel: ttl: 'abc' is not a valid integer value",
                     "ttl: 'abc' is not a valid integer value"}),
    testing::FixtureName<TWarningCase>);

// A cloud is taken whole or not at all. The lenient load only warns about the absent protocol, as
// the table above shows, and the cloud then reports its empty state: not included, no domain, port
// 0. A reader that stored attributes one by one as it met them would leave a half-filled cloud
// behind.
TEST(RdfReader, ACloudMissingAnAttributeIsLeftOutWhole) {
  TSimpleRSS rss;
  LoadFixture(rss, "rdf/cloud_without_protocol.xml");
  const TRSSCloud* cloud = rss.Channel()->Optional()->Cloud();
  EXPECT_FALSE(cloud->Include());
  EXPECT_EQ(cloud->Domain(), "");
  EXPECT_EQ(cloud->Port(), 0);
}

// Both rows are read in strict mode, where a fault that would be a mere warning throws. Passing
// therefore also shows that an empty description, or one with tags in it, is no fault.
TEST(RdfReader, ItemDescriptionsReadEmptyAndMarkedUpAsTheirText) {
  struct {
    const char* Fixture;
    const char* Description;
  } const cases[] = {{"rdf/empty_item_description.xml", ""},
                     {"rdf/item_description_with_markup.xml", "Leading text <b>bold</b>"}};
  for (const auto& c : cases) {
    TSimpleRSS rss;
    rss.SetStrict(true);
    LoadFixture(rss, c.Fixture);
    // The b tags are expected back as part of the text: the description is neither cut at the
    // first tag nor reduced to its plain words. The fixture name is streamed because the loop
    // would otherwise not say which row failed.
    EXPECT_EQ(rss.Items()->Items(0)->Description(), c.Description) << c.Fixture;
  }
}

// Channel -------------------------------------------------------------------------------------

TEST(RdfReader, ReadsChannelElementsOnlyAsRootChildren) {
  TSimpleRSS rss;
  ASSERT_NO_THROW(LoadFixture(rss, "rdf/channel_elements_at_root.xml"));
  const TRSSChannelReq* required = rss.Channel()->Required();
  // The expected title is the one marked Root and the expected description the one marked Inner,
  // so a single read gathers channel values from both places. Changing the order in which the
  // reader visits them could change which title wins.
  EXPECT_EQ(required->Title(), "Root title");
  EXPECT_EQ(required->Link(), "http://example.org/");
  EXPECT_EQ(required->Desc(), "Inner description");

  const TRSSChannelOpt* optional = rss.Channel()->Optional();
  // Upper-case "EN-US" does not match the table entry for "en-us", so the language is langX and
  // the original text is kept in XLang. LanguageOutsideTheTableKeepsItsText below tests this rule
  // by itself.
  EXPECT_EQ(optional->Language(), langX);
  EXPECT_EQ(optional->XLang(), "EN-US");
  EXPECT_EQ(optional->Copyright(), "Copyright 2004 Example");
  EXPECT_EQ(optional->ManagingEditor(), "editor@example.org");
  EXPECT_EQ(optional->WebMaster(), "webmaster@example.org");
  // Dates are floating-point values, so they are compared with the tolerance of EXPECT_DOUBLE_EQ
  // and not for exact equality.
  EXPECT_DOUBLE_EQ(optional->PubDate()->DateTime(), Date(2004, 5, 12, 10, 20, 30));
  EXPECT_DOUBLE_EQ(optional->LastBuildDate()->DateTime(), Date(2004, 5, 13, 11, 21, 31));
  EXPECT_EQ(optional->Generator(), "Hand written");
  EXPECT_TRUE(optional->IncludeGenerator());
  EXPECT_EQ(optional->Docs(), "http://example.org/docs");
  EXPECT_EQ(optional->TTL(), 30);
  EXPECT_TRUE(optional->IncludeTTL());
  EXPECT_EQ(optional->Rating(), "PICS rating");

  ASSERT_EQ(optional->Categories()->Count(), 2);
  EXPECT_EQ(optional->Categories()->Items(0)->Category(), "Birds");
  EXPECT_EQ(optional->Categories()->Items(0)->Domain(), "http://example.org/cats");
  EXPECT_EQ(optional->Categories()->Items(1)->Category(), "Plain");
  // A category without a domain still counts as a category. IncludeDomain tells an absent domain
  // apart from one that was given.
  EXPECT_FALSE(optional->Categories()->Items(1)->IncludeDomain());

  const TRSSCloud* cloud = optional->Cloud();
  // The stored port tells the two states apart as well: a cloud that was read never shows 0 here,
  // because 0 is raised to 1, while a cloud left out keeps 0, as the tests for incomplete clouds
  // check.
  EXPECT_TRUE(cloud->Include());
  EXPECT_EQ(cloud->Domain(), "rpc.example.org");
  EXPECT_EQ(cloud->Port(), 1);  // port 0 is stored as 1
  EXPECT_EQ(cloud->Path(), "/RPC2");
  EXPECT_EQ(cloud->RegisterProcedure(), "ping");
  EXPECT_EQ(cloud->Protocol(), "xml-rpc");

  // The loop covers the full day, so it fails on an hour set by mistake as well as on one that was
  // lost. Only 0 and 12 may be set, and 0 being among them shows that midnight is a valid hour and
  // not taken for "no value".
  for (int hour = 0; hour < 24; ++hour) {
    EXPECT_EQ(optional->SkipHours()->Hour(hour), hour == 0 || hour == 12) << "hour " << hour;
  }
  // Days are numbered 0 to 6, and the same check applies: only day 0 is set, the other six must
  // stay clear.
  for (int day = 0; day < 7; ++day) {
    EXPECT_EQ(optional->SkipDays()->Day(day), day == 0) << "day " << day;
  }
  EXPECT_EQ(rss.Items()->Count(), 0);
}

TEST(RdfReader, ReadsChannelElementsInsideChannelToo) {
  TSimpleRSS rss;
  // Strict mode turns a complaint about the nested position of these elements into a failure, so
  // the test proves that they are accepted there without even a warning.
  rss.SetStrict(true);
  ASSERT_NO_THROW(LoadFixture(rss, "rdf/channel_elements_inside_channel.xml"));
  EXPECT_EQ(rss.Channel()->Required()->Title(), "Inner title");
  EXPECT_EQ(rss.Channel()->Required()->Link(), "http://example.org/");
  EXPECT_EQ(rss.Channel()->Required()->Desc(), "Inner description");
  const TRSSChannelOpt* optional = rss.Channel()->Optional();
  EXPECT_EQ(optional->Language(), langDE);
  EXPECT_DOUBLE_EQ(optional->PubDate()->DateTime(), Date(2004, 5, 12, 10, 20, 30));
  EXPECT_EQ(optional->Copyright(), "Copyright 2004 Example");
  EXPECT_EQ(optional->TTL(), 30);
  // Image and text input are asked for their Include flag through objects that exist even when
  // nothing was read, so no null check comes first.
  EXPECT_FALSE(optional->Image()->Include());
  EXPECT_FALSE(optional->TextInput()->Include());
  ASSERT_EQ(optional->Categories()->Count(), 1);
  EXPECT_EQ(rss.Items()->Count(), 0);
}

// With no attributes the port has to stay 0. It must not become 1, which is what a port given as 0
// turns into, or an empty cloud would look as if it had been read.
TEST(RdfReader, CloudWithoutAttributesIsNotIncluded) {
  TSimpleRSS rss;
  ASSERT_NO_THROW(LoadFixture(rss, "rdf/cloud_without_attributes.xml"));
  EXPECT_FALSE(rss.Channel()->Optional()->Cloud()->Include());
  EXPECT_EQ(rss.Channel()->Optional()->Cloud()->Port(), 0);
}

TEST(RdfReader, ReadsImageAndTextInputButNotLowerCaseTextinput) {
  TSimpleRSS rss;
  ASSERT_NO_THROW(LoadFixture(rss, "rdf/image_and_textinput.xml"));
  const TRSSImage* image = rss.Channel()->Optional()->Image();
  EXPECT_TRUE(image->Include());
  EXPECT_EQ(image->Required()->URL(), "http://example.org/logo.png");
  EXPECT_EQ(image->Required()->Title(), "Logo");
  EXPECT_EQ(image->Required()->Link(), "http://example.org/");
  EXPECT_EQ(image->Optional()->Description(), "The logo");
  // Width and height come back as numbers, so the reader converts the element texts, while the
  // required image fields stay strings.
  EXPECT_EQ(image->Optional()->Width(), 144);
  EXPECT_EQ(image->Optional()->Height(), 31);

  const TRSSTextInput* input = rss.Channel()->Optional()->TextInput();
  EXPECT_TRUE(input->Include());
  EXPECT_EQ(input->Title(), "Go");
  EXPECT_EQ(input->Description(), "Search the site");
  EXPECT_EQ(input->TextInputName(), "q");
  EXPECT_EQ(input->Link(), "http://example.org/search");
}

// Language and XLang work as a pair. A code found in the table gives its enum value and an empty
// XLang; any other code gives langX with the text unchanged. The match is case-sensitive: "en-us"
// gives langEN_US, "EN-US" gives langX and keeps "EN-US".
TEST(RdfReader, LanguageOutsideTheTableKeepsItsText) {
  struct TCase {
    const char* Code;
    TLanguages Language;
    const char* XLang;
  };
  for (const TCase& c : {TCase{"en-us", langEN_US, ""}, TCase{"EN-US", langX, "EN-US"},
                         TCase{"xx-yy", langX, "xx-yy"}}) {
    TSimpleRSS rss;
    // The smallest document that reaches the language code: the element sits directly under the
    // root, without a channel, required fields or a declaration of the rdf prefix. The component
    // is in its default lenient mode, so none of this may throw.
    std::istringstream document(std::string("<rdf:RDF><language>") + c.Code +
                                "</language></rdf:RDF>");
    ASSERT_NO_THROW(rss.LoadFromStream(document)) << c.Code;
    EXPECT_EQ(rss.Channel()->Optional()->Language(), c.Language) << c.Code;
    EXPECT_EQ(rss.Channel()->Optional()->XLang(), c.XLang) << c.Code;
  }
}

// Items ---------------------------------------------------------------------------------------

TEST(RdfReader, ReadsEveryItemField) {
  TSimpleRSS rss;
  ASSERT_NO_THROW(LoadFixture(rss, "rdf/item_fields.xml"));
  ASSERT_EQ(rss.Items()->Count(), 3);

  const TRSSItem* first = rss.Items()->Items(0);
  EXPECT_EQ(first->Title(), "First");
  EXPECT_EQ(first->Link(), "http://example.org/1");
  EXPECT_EQ(first->Description(), "First description");
  EXPECT_EQ(first->Author()->Name(), "Ann Author");
  // The name is filled in while IncludeAuthor stays false, so for this reader the flag does not
  // tell whether an author name is present. Code that needs the name has to look at the name.
  EXPECT_FALSE(first->IncludeAuthor());
  EXPECT_EQ(first->Comments(), "http://example.org/1#comments");
  // dc:date then pubDate: pubDate wins, zone and all.
  EXPECT_DOUBLE_EQ(first->PubDate()->DateTime(), Date(2004, 5, 13, 8, 9, 10));
  EXPECT_EQ(first->PubDate()->TimeZone(), "GMT");
  EXPECT_TRUE(first->Enclosure()->Include());
  EXPECT_EQ(first->Enclosure()->URL(), "http://example.org/1.mp3");
  EXPECT_EQ(first->Enclosure()->Length(), 12345);
  EXPECT_EQ(first->Enclosure()->EnclosureType(), "audio/mpeg");
  EXPECT_TRUE(first->GUID()->Include());
  EXPECT_EQ(first->GUID()->GUID(), "http://example.org/1");
  EXPECT_TRUE(first->GUID()->IsPermaLink());
  EXPECT_TRUE(first->Source()->Include());
  EXPECT_EQ(first->Source()->Title(), "Other Site");
  EXPECT_EQ(first->Source()->URL(), "http://other.example.org/rss");
  ASSERT_EQ(first->Categories()->Count(), 1);
  // An item's category gives its text through Title, where the channel's category above gives it
  // through Category. The two are separate types with different accessors.
  EXPECT_EQ(first->Categories()->Items(0)->Title(), "Birds");
  EXPECT_EQ(first->Categories()->Items(0)->Domain(), "http://example.org/cats");
  EXPECT_EQ(first->ContentType(), ctText);

  const TRSSItem* second = rss.Items()->Items(1);
  EXPECT_FALSE(second->IncludeTitle());
  EXPECT_EQ(second->Description(), "Only a description");
  EXPECT_DOUBLE_EQ(second->PubDate()->DateTime(), Date(2004, 5, 12, 10, 20, 30));
  // The zone is kept as text beside the date value and is not brought to one form: the tests here
  // expect "GMT", "+02:00" and "Z".
  EXPECT_EQ(second->PubDate()->TimeZone(), "+02:00");
  EXPECT_EQ(second->GUID()->GUID(), "guid-2");
  EXPECT_FALSE(second->GUID()->IsPermaLink());  // "True" is not "true"

  const TRSSItem* third = rss.Items()->Items(2);
  EXPECT_TRUE(third->GUID()->Include());
  EXPECT_EQ(third->GUID()->GUID(), "guid-3");
  EXPECT_FALSE(third->GUID()->IsPermaLink());  // no attribute: the default stays
  EXPECT_FALSE(third->PubDate()->IncludeDate());
  // An item without an enclosure or a source still returns an object for each, and Include is what
  // says that it is empty.
  EXPECT_FALSE(third->Enclosure()->Include());
  EXPECT_FALSE(third->Source()->Include());
}

TEST(RdfReader, ReadsDcDateInADefaultNamespace) {
  TSimpleRSS rss;
  ASSERT_NO_THROW(LoadFixture(rss, "rdf/default_namespace_dc_date.xml"));
  // The channel's Dublin Core date ends up in the same PubDate field that a pubDate element fills,
  // so callers look in one place whichever element the feed used.
  const TRFC822DateTime* channelDate = rss.Channel()->Optional()->PubDate();
  EXPECT_DOUBLE_EQ(channelDate->DateTime(), Date(2004, 5, 13, 8, 0, 0));
  EXPECT_EQ(channelDate->TimeZone(), "Z");
  ASSERT_EQ(rss.Items()->Count(), 1);
  const TRSSItem* item = rss.Items()->Items(0);
  EXPECT_EQ(item->Title(), "Namespaced");
  EXPECT_EQ(item->Link(), "http://example.org/1");
  EXPECT_DOUBLE_EQ(item->PubDate()->DateTime(), Date(2004, 5, 12, 10, 20, 30));
  EXPECT_EQ(item->PubDate()->TimeZone(), "+02:00");
  // Elements carrying a namespace of their own must not be reported as unknown or faulty, so a
  // lenient read has to finish with an empty warning list.
  EXPECT_TRUE(rss.Warnings().empty());
}

TEST(RdfReader, ReadsAStandardSiteFeed) {
  TSimpleRSS rss;
  ASSERT_NO_THROW(LoadFixture(rss, "golden/rdf_site_feed.xml"));
  // The type is worked out from the document itself, as nothing in this test tells the component
  // that it is about to load RDF.
  EXPECT_EQ(rss.XMLType(), xtRDF);
  EXPECT_EQ(rss.Channel()->Required()->Title(), "Marsh Watch");
  EXPECT_EQ(rss.Channel()->Required()->Desc(), "Weekly counts and notes from the reed beds");
  EXPECT_TRUE(rss.Channel()->Optional()->Image()->Include());
  EXPECT_TRUE(rss.Channel()->Optional()->TextInput()->Include());
  ASSERT_EQ(rss.Items()->Count(), 3);
  EXPECT_EQ(rss.Items()->Items(0)->Title(), "Bittern booming again");
  EXPECT_EQ(rss.Items()->Items(1)->Description(),
            "The pair is <em>back</em> in the south reed bed; please keep to the path.");
  EXPECT_EQ(rss.Items()->Items(2)->Title(), "April count: 41 species");
  // The last item has a title but no description. The flag reports that, and the item still counts
  // among the three.
  EXPECT_FALSE(rss.Items()->Items(2)->IncludeDescription());
}

}  // namespace
}  // namespace simplerss
