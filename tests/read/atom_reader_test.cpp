// Tests of the Atom reader, run through the feed component on the fixtures in tests/data/atom
// and the two Atom golden documents.
#include <gtest/gtest.h>

#include <cstdio>
#include <iterator>
#include <string>

#include "feed/simple_rss.h"
#include "tests/read/fixture.h"

namespace simplerss {
namespace {

using testing::Date;
using testing::kNullInteger;
using testing::LoadFixture;
using testing::TFailureCase;
using testing::TWarningCase;

// Failures and warnings -----------------------------------------------------------------------

class AtomReaderFailure : public testing::TReaderFailureTest {};

// Loads Atom fixtures through TSimpleRSS and checks the channel, the items and the warnings that
// result. A lenient reader records a problem as a warning and reads on, while a strict one throws,
// so several tests switch strict on to show that a fixture raises no complaint at all. Strict must
// be set before the load. The tests go from warnings through feed data, links and content to the
// fields of single entries.
class AtomReaderWarning : public testing::TReaderWarningTest {};

TEST_P(AtomReaderWarning, LenientReadWarnsAndStrictReadFails) { ExpectWarning("atom", xtAtom); }

// Each case names a fixture, the warning of the lenient read and the message of the strict
// failure. The two texts differ only in the place put in front, "channel: " or "entry 1: ", where
// entries count from 1.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, AtomReaderWarning,
    ::testing::Values(
        TWarningCase{"content_invalid_base64.xml", "entry 1: Invalid Base64 text",
                     "Invalid Base64 text"},
        TWarningCase{"enclosure_without_url.xml",
                     "entry 1: Required Field Missing. Field: enclosure -> url",
                     "Required Field Missing. Field: enclosure -> url"},
        TWarningCase{"source_without_url.xml",
                     "entry 1: Required Field Missing. Field: source -> url",
                     "Required Field Missing. Field: source -> url"},
        TWarningCase{"image_without_title.xml",
                     "channel: Required Field Missing. Field: image -> title",
                     "Required Field Missing. Field: image -> title"},
        TWarningCase{"textinput_without_description.xml",
                     "channel: Required Field Missing. Field: textInput -> description",
                     "Required Field Missing. Field: textInput -> description"},
        TWarningCase{"empty_ttl.xml",
                     "channel: ttl: Could not convert variant of type (Null) into type (Integer)",
                     "ttl: Could not convert variant of type (Null) into type (Integer)"}),
    testing::FixtureName<TWarningCase>);

TEST(AtomReader, EntryWithoutTitleOrContentIsReadOnWithAWarning) {
  TSimpleRSS rss;
  LoadFixture(rss, "atom/entry_without_title_or_content.xml");
  // The warning counts entries from 1, so "entry 2" is Items(1) below.
  EXPECT_THAT(rss.Warnings(),
              ::testing::ElementsAre("entry 2: Required Field Missing. Field: entry -> title"));
  TSimpleRSS strict;
  strict.SetStrict(true);
  EXPECT_THROW_MSG(LoadFixture(strict, "atom/entry_without_title_or_content.xml"),
                   ESimpleRSSException, "Required Field Missing. Field: entry -> title");
  // The failed load keeps what it had read: the first entry whole, and the second as an item with
  // neither link nor identifier. The third entry was never reached, hence 2 here against 3 in the
  // lenient read.
  ASSERT_EQ(strict.Items()->Count(), 2);
  EXPECT_EQ(strict.Items()->Items(0)->Title(), "First");
  EXPECT_EQ(strict.Items()->Items(1)->Link(), "");
  EXPECT_FALSE(strict.Items()->Items(1)->GUID()->Include());
  // Read on: the entry keeps what it has.
  ASSERT_EQ(rss.Items()->Count(), 3);
  EXPECT_EQ(rss.Items()->Items(1)->Link(), "http://example.org/2");
}

// Feed data -----------------------------------------------------------------------------------

TEST(AtomReader, Atom03ItemsAndHomepagesAreRead) {
  TSimpleRSS rss;
  LoadFixture(rss, "atom/atom03_item_and_homepage.xml");
  EXPECT_THAT(rss.Warnings(), ::testing::IsEmpty());
  ASSERT_EQ(rss.Items()->Count(), 1);
  const TRSSItem* item = rss.Items()->Items(0);
  EXPECT_EQ(item->Title(), "Entry as item");
  EXPECT_EQ(item->Link(), "http://old.example.org/1");
  EXPECT_EQ(item->Author()->URL(), "http://ann.example.org/");
  EXPECT_EQ(item->Parts()->Authors()->Items(0)->URI(), "http://ann.example.org/");
  EXPECT_EQ(item->PubDate()->DateTime(), Date(2004, 5, 1, 10, 0, 0));
}

TEST(AtomReader, AddressesInsideHTMLAndXHTMLTextsAndOfPeopleResolve) {
  TSimpleRSS rss;
  LoadFixture(rss, "atom/relative_references_in_texts.xml");
  EXPECT_THAT(rss.Warnings(), ::testing::IsEmpty());
  ASSERT_EQ(rss.Items()->Count(), 2);
  const TRSSItem* item = rss.Items()->Items(0);
  EXPECT_EQ(item->Title(), "<a href=\"http://example.org/blog/2024/post\">Post</a>");
  EXPECT_EQ(item->Parts()->Content()->Value(),
            "<a href=\"http://example.org/blog/2024/post#more\">more</a>"
            "<img src=\"http://example.org/logo.png\"/>");
  EXPECT_EQ(item->Parts()->Summary()->Value(),
            "<a href=\"http://example.org/blog/about\">about</a>");
  EXPECT_EQ(item->Parts()->Authors()->Items(0)->URI(), "http://example.org/ann");
  EXPECT_EQ(item->Author()->URL(), "http://example.org/ann");
  EXPECT_EQ(item->Parts()->Contributors()->Items(0)->URI(), "http://example.org/blog/2024/bob");
  // Text is no markup: nothing in it is an address.
  EXPECT_EQ(rss.Items()->Items(1)->Parts()->Content()->Value(), "<a href=\"kept\">");
}

TEST(AtomReader, Base64TextsAreDecoded) {
  TSimpleRSS rss;
  LoadFixture(rss, "atom/base64_texts.xml");
  EXPECT_THAT(rss.Warnings(), ::testing::IsEmpty());
  EXPECT_EQ(rss.Channel()->Required()->Title(), "D\xC3\xA9lta feed");
  EXPECT_EQ(rss.Channel()->Required()->Desc(), "Tides & weather");
  EXPECT_EQ(rss.Channel()->Optional()->Copyright(), "(c) Harbour");
  ASSERT_EQ(rss.Items()->Count(), 1);
  EXPECT_EQ(rss.Items()->Items(0)->Source()->Title(), "Source feed");
  EXPECT_EQ(rss.Items()->Items(0)->Source()->URL(), "http://source.example.org/feed");
}

TEST(AtomReader, LinksByTextAndThePageAmongAlternates) {
  TSimpleRSS rss;
  LoadFixture(rss, "atom/links_as_text_and_by_page_type.xml");
  EXPECT_THAT(rss.Warnings(), ::testing::IsEmpty());
  EXPECT_EQ(rss.Channel()->Required()->Link(), "http://text.example.org/");
  ASSERT_EQ(rss.Items()->Count(), 2);
  EXPECT_EQ(rss.Items()->Items(0)->Link(), "http://text.example.org/1");
  ASSERT_EQ(rss.Items()->Items(0)->Parts()->Links()->Count(), 1);
  EXPECT_EQ(rss.Items()->Items(0)->Parts()->Links()->Items(0)->Href(), "http://text.example.org/1");
  EXPECT_EQ(rss.Items()->Items(1)->Link(), "http://text.example.org/2");
  EXPECT_EQ(rss.Items()->Items(1)->Parts()->Links()->Count(), 2);
}

TEST(AtomReader, XMLLangWithAnUnderscoreIsReadAsATag) {
  TSimpleRSS rss;
  LoadFixture(rss, "atom/xml_lang_underscore.xml");
  EXPECT_TRUE(rss.Channel()->Optional()->IncludeLanguage());
  EXPECT_EQ(rss.Channel()->Optional()->Language(), langX);
  EXPECT_EQ(rss.Channel()->Optional()->XLang(), "en-US");
}

TEST(AtomReader, XHTMLContentDeclaresThePrefixesBoundAboveIt) {
  TSimpleRSS rss;
  LoadFixture(rss, "atom/xhtml_content_namespaces_above.xml");
  EXPECT_THAT(rss.Warnings(), ::testing::IsEmpty());
  EXPECT_EQ(rss.Items()->Items(0)->Parts()->Content()->Value(),
            "<p>A circle:</p><svg:svg xmlns:svg=\"http://www.w3.org/2000/svg\" "
            "xmlns:xlink=\"http://www.w3.org/1999/xlink\"><svg:a xlink:href=\"http://x.org/\">"
            "<svg:circle r=\"1\"/></svg:a></svg:svg>"
            "<m:math xmlns:m=\"http://www.w3.org/1998/Math/MathML\"><m:mi>x</m:mi></m:math>");
}

TEST(AtomReader, PrefixedRootBoundToAtomIsRead) {
  TSimpleRSS rss;
  LoadFixture(rss, "atom/prefixed_root.xml");
  EXPECT_EQ(rss.XMLType(), xtAtom);
  EXPECT_EQ(rss.Version(), "1.0");
  EXPECT_EQ(rss.Channel()->Required()->Title(), "Prefixed Atom");
  ASSERT_EQ(rss.Items()->Count(), 1);
  EXPECT_EQ(rss.Items()->Items(0)->Title(), "First");
  EXPECT_EQ(rss.Items()->Items(0)->Link(), "http://prefixed.example.org/1");
}

TEST(AtomReader, ReadsFeedDataDirectlyUnderFeed) {
  TSimpleRSS rss;
  ASSERT_NO_THROW(LoadFixture(rss, "golden/atom_feed_without_head.xml"));
  EXPECT_EQ(rss.XMLType(), xtAtom);
  EXPECT_EQ(rss.Version(), "0.3");
  EXPECT_EQ(rss.Channel()->Required()->Title(), "Reedbed Diary");
  EXPECT_EQ(rss.Channel()->Required()->Link(), "http://diary.example.org/");
  EXPECT_EQ(rss.Channel()->Required()->Desc(), "A year in the reeds");
  EXPECT_EQ(rss.Channel()->Optional()->Generator(), "Diarist");
  // A date is a floating-point count of days, so it is compared with a small tolerance. The zone
  // is kept beside it as the text of the document, here "Z".
  EXPECT_DOUBLE_EQ(rss.Channel()->Optional()->PubDate()->DateTime(), Date(2004, 6, 1, 12, 0, 0));
  EXPECT_EQ(rss.Channel()->Optional()->PubDate()->TimeZone(), "Z");
  EXPECT_EQ(rss.Channel()->Optional()->Copyright(), "Copyright (c) 2004 Ada Marsh");
  ASSERT_EQ(rss.Items()->Count(), 3);
  EXPECT_EQ(rss.Items()->Items(0)->Title(), "June begins");
  EXPECT_EQ(rss.Items()->Items(0)->Description(), "Swifts over the lagoon all morning.");
  EXPECT_EQ(rss.Items()->Items(1)->Title(), "No words today");
  // A missing element shows in its include flag. The text alone could not tell a missing
  // description from an empty one.
  EXPECT_FALSE(rss.Items()->Items(1)->IncludeDescription());
  EXPECT_FALSE(rss.Items()->Items(2)->IncludeTitle());
  EXPECT_EQ(rss.Items()->Items(2)->Description(), "Untitled: a note that carries only content.");
}

TEST(AtomReader, ReadsFeedDataFromHeadBesideTheEntries) {
  TSimpleRSS rss;
  ASSERT_NO_THROW(LoadFixture(rss, "golden/atom_feed_with_head.xml"));
  EXPECT_EQ(rss.Channel()->Required()->Title(), "Kestrel Field Notes");
  EXPECT_EQ(rss.Channel()->Required()->Link(), "http://notes.example.org/");
  EXPECT_EQ(rss.Channel()->Required()->Desc(), "Sightings and notes from the marsh");
  EXPECT_EQ(rss.Channel()->Optional()->Generator(), "Notebook");
  EXPECT_DOUBLE_EQ(rss.Channel()->Optional()->PubDate()->DateTime(), Date(2004, 5, 14, 18, 30, 2));
  ASSERT_EQ(rss.Items()->Count(), 2);
  EXPECT_EQ(rss.Items()->Items(0)->Title(), "First light at the north hide");
  // The content arrives decoded, with its markup left as text in the description.
  EXPECT_EQ(rss.Items()->Items(1)->Description(), "Full story in <em>Base64</em>.");
}

// The feed data comes from head alone once head is there, and values directly under feed don't
// override it. Entries are still read from beside head.
TEST(AtomReader, HeadIsTheOnlySourceOfFeedDataWhenPresent) {
  TSimpleRSS rss;
  ASSERT_NO_THROW(LoadFixture(rss, "atom/head_wins_over_feed_level.xml"));
  EXPECT_EQ(rss.Channel()->Required()->Title(), "Head title");
  EXPECT_EQ(rss.Channel()->Required()->Link(), "http://example.org/head");
  EXPECT_EQ(rss.Channel()->Required()->Desc(), "Head tagline");
  EXPECT_EQ(rss.Channel()->Optional()->Generator(), "Head generator");
  ASSERT_EQ(rss.Items()->Count(), 1);
  EXPECT_EQ(rss.Items()->Items(0)->Title(), "Beside head");
}

TEST(AtomReader, ReadsTheRssElementsBesideTheEntries) {
  TSimpleRSS rss;
  ASSERT_NO_THROW(LoadFixture(rss, "atom/rss_elements_in_feed.xml"));
  const TRSSChannelOpt* optional = rss.Channel()->Optional();
  EXPECT_EQ(optional->Language(), langEN_US);
  // A code found in the language table is held as its enumerator, and the free-text XLang stays
  // empty.
  EXPECT_EQ(optional->XLang(), "");
  EXPECT_EQ(optional->TTL(), 30);
  EXPECT_TRUE(optional->Image()->Include());
  EXPECT_EQ(optional->Image()->Required()->URL(), "http://example.org/logo.png");
  EXPECT_EQ(optional->Image()->Optional()->Height(), 400);
  EXPECT_EQ(optional->Rating(), "PICS rating");
  EXPECT_TRUE(optional->TextInput()->Include());
  EXPECT_EQ(optional->TextInput()->TextInputName(), "q");
  // All 24 hours are checked, so an hour set by mistake fails as surely as a missing one. The days
  // below are checked the same way.
  for (int hour = 0; hour < 24; ++hour) {
    EXPECT_EQ(optional->SkipHours()->Hour(hour), hour == 23) << "hour " << hour;
  }
  for (int day = 0; day < 7; ++day) {
    EXPECT_EQ(optional->SkipDays()->Day(day), day == 5) << "day " << day;
  }
  EXPECT_EQ(rss.Items()->Count(), 1);
}

// Links and content ---------------------------------------------------------------------------

TEST(AtomReader, TheLinkIsTheAlternateElseTheFirstWithoutRel) {
  TSimpleRSS rss;
  ASSERT_NO_THROW(LoadFixture(rss, "atom/links.xml"));
  EXPECT_EQ(rss.Channel()->Required()->Link(), "http://example.org/");
  const char* const expected[] = {"http://example.org/plain", "", "http://example.org/first",
                                  "http://example.org/alternate", ""};
  ASSERT_EQ(rss.Items()->Count(), static_cast<int>(std::size(expected)));
  for (std::size_t i = 0; i < rss.Items()->Count(); ++i)
    EXPECT_EQ(rss.Items()->Items(i)->Link(), expected[i]) << rss.Items()->Items(i)->Title();
  EXPECT_FALSE(rss.Items()->Items(4)->IncludeLink());
}

TEST(AtomReader, EmptyAlternateHrefStoresTheEmptyText) {
  TSimpleRSS rss;
  ASSERT_NO_THROW(LoadFixture(rss, "atom/empty_feed_link_href.xml"));
  // The load succeeds, yet the getter answers "Link Required" in place of an empty link, so a
  // caller can't take a non-empty result as proof of a real address.
  EXPECT_EQ(rss.Channel()->Required()->Link(), "Link Required");
}

TEST(AtomReader, ContentBecomesTheDescription) {
  TSimpleRSS rss;
  ASSERT_NO_THROW(LoadFixture(rss, "atom/content_modes.xml"));
  const char* const expected[] = {
      "Hello, <b>world</b>",                          // mode base64: decoded
      "SGVsbG8sIDxiPndvcmxkPC9iPg==",                 // mode Base64: kept
      "<p>Escaped</p>",                               // mode escaped: kept as the parser gives it
      "Content only",                                 // no title needed
      "<p>Markup as text</p>",                        // CDATA
      "<div>First part</div><div>Second part</div>",  // inline markup
      "Leading text<br/>after the break",             // text and markup
  };
  ASSERT_EQ(rss.Items()->Count(), static_cast<int>(std::size(expected)));
  for (std::size_t i = 0; i < rss.Items()->Count(); ++i) {
    EXPECT_EQ(rss.Items()->Items(i)->Description(), expected[i]) << "entry " << i;
    EXPECT_EQ(rss.Items()->Items(i)->ContentType(), ctText) << "entry " << i;
  }
  EXPECT_FALSE(rss.Items()->Items(3)->IncludeTitle());
}

TEST(AtomReader, EmptyContentIsTheEmptyTextAndNestedMarkupIsKept) {
  struct {
    const char* Fixture;
    const char* Description;
  } const cases[] = {{"atom/empty_content.xml", ""},
                     {"atom/content_markup_in_first_element.xml", "<div>Read <b>this</b></div>"}};
  for (const auto& c : cases) {
    TSimpleRSS rss;
    // In strict mode a complaint about empty content would throw and fail the test, so this also
    // shows that empty content is accepted.
    rss.SetStrict(true);
    LoadFixture(rss, c.Fixture);
    EXPECT_EQ(rss.Items()->Items(0)->Description(), c.Description) << c.Fixture;
  }
}

TEST(AtomReader, ReadsTheAtom10Vocabulary) {
  TSimpleRSS rss;
  // Strict makes the load fail on anything the lenient reader would only warn about, so the Atom
  // 1.0 names must be read without complaint.
  rss.SetStrict(true);
  ASSERT_NO_THROW(LoadFixture(rss, "atom/atom10_vocabulary.xml"));
  EXPECT_EQ(rss.Channel()->Required()->Title(), "Fen Log");
  EXPECT_EQ(rss.Channel()->Required()->Desc(), "Notes from the fen");
  EXPECT_EQ(rss.Channel()->Required()->Link(), "https://fen.example.org/");
  const TRSSChannelOpt* optional = rss.Channel()->Optional();
  EXPECT_DOUBLE_EQ(optional->PubDate()->DateTime(), Date(2021, 3, 2, 23, 39, 15));
  EXPECT_EQ(optional->PubDate()->TimeZone(), "+01:00");
  EXPECT_EQ(optional->Copyright(), "CC BY 4.0");
  ASSERT_EQ(optional->Categories()->Count(), 1);
  // Channel categories give their text through Category(), while item categories give it through
  // Title().
  EXPECT_EQ(optional->Categories()->Items(0)->Category(), "nature");
  EXPECT_EQ(optional->Categories()->Items(0)->Domain(), "https://fen.example.org/tags");

  ASSERT_EQ(rss.Items()->Count(), 2);
  const TRSSItem* first = rss.Items()->Items(0);
  // The ampersand stays escaped in the stored title, so code that shows it as plain text has to
  // unescape it first.
  EXPECT_EQ(first->Title(), "Otters &amp; herons");
  EXPECT_EQ(first->Link(), "https://fen.example.org/otters");
  EXPECT_EQ(first->Description(), "<p>Two <b>otters</b> &amp; a heron.</p>");
  EXPECT_DOUBLE_EQ(first->PubDate()->DateTime(), Date(2021, 3, 2, 8, 30, 0));
  EXPECT_EQ(first->PubDate()->TimeZone(), "-05:00");
  EXPECT_EQ(first->Author()->Name(), "Ann");
  EXPECT_EQ(first->Author()->EMail(), "ann@example.org");
  EXPECT_EQ(first->Author()->URL(), "https://fen.example.org/ann");
  EXPECT_EQ(first->GUID()->GUID(), "tag:fen.example.org,2021:otters");
  ASSERT_EQ(first->Categories()->Count(), 1);
  EXPECT_EQ(first->Categories()->Items(0)->Title(), "otters");
  // An entry category without a domain leaves the flag off, whereas the channel category above has
  // one.
  EXPECT_FALSE(first->Categories()->Items(0)->IncludeDomain());
  EXPECT_TRUE(first->Enclosure()->Include());
  EXPECT_EQ(first->Enclosure()->URL(), "https://fen.example.org/otters.mp3");
  // This length is above 2147483647, the largest 32-bit value, so it would be damaged if any step
  // on the way held it in an int.
  EXPECT_EQ(first->Enclosure()->Length(), 5000000000LL);
  EXPECT_EQ(first->Enclosure()->EnclosureType(), "audio/mpeg");

  const TRSSItem* second = rss.Items()->Items(1);
  EXPECT_EQ(second->Description(), "<p>Quiet day.</p>");
  EXPECT_DOUBLE_EQ(second->PubDate()->DateTime(), Date(2021, 3, 4, 12, 0, 0));
  // The first entry has an enclosure and this one has none, so the flag must belong to the item
  // and not carry over from the one before.
  EXPECT_FALSE(second->Enclosure()->Include());
}

TEST(AtomReader, ReadsTheAtom10SourceOfAnEntry) {
  TSimpleRSS rss;
  rss.SetStrict(true);
  ASSERT_NO_THROW(LoadFixture(rss, "atom/entry_source_atom10.xml"));
  // Both entries must exist before the loop below takes Items(i).
  ASSERT_EQ(rss.Items()->Count(), 2);
  const struct {
    const char* Title;
    const char* URL;
  } expected[] = {{"Fen Log", "https://fen.example.org/atom.xml"},
                  {"Marsh Notes", "https://marsh.example.org/"}};
  for (int i = 0; i < 2; ++i) {
    const TRSSItemSource* source = rss.Items()->Items(i)->Source();
    EXPECT_TRUE(source->Include()) << i;
    EXPECT_EQ(source->Title(), expected[i].Title);
    EXPECT_EQ(source->URL(), expected[i].URL);
  }
}

// Entry fields --------------------------------------------------------------------------------

// The date of publication is the entry's date; that of the last change is kept beside it only
// when both are given, whichever comes first.
TEST(AtomReader, UpdatedBesidePublishedIsKeptApart) {
  const struct {
    const char* Dates;
    const char* PubDate;   // PubDate() as written, without its zone
    const char* Modified;  // "" for no Extras
  } cases[] = {
      {"<updated>2004-05-12T10:00:00Z</updated><published>2004-05-11T09:00:00+02:00</published>",
       "2004-05-11 09:00", "2004-05-12 10:00"},
      {"<published>2004-05-11T09:00:00+02:00</published><updated>2004-05-12T10:00:00Z</updated>",
       "2004-05-11 09:00", "2004-05-12 10:00"},
      {"<modified>2004-05-12T10:00:00Z</modified><issued>2004-05-11T09:00:00+02:00</issued>",
       "2004-05-11 09:00", "2004-05-12 10:00"},
      {"<updated>2004-05-12T10:00:00Z</updated>", "2004-05-12 10:00", ""},
      {"<published>2004-05-11T09:00:00+02:00</published>", "2004-05-11 09:00", ""},
  };
  const auto text = [](const TRFC822DateTime& date) {
    const TDateTimeParts p = DecodeDateTime(date.DateTime());
    char out[32];
    std::snprintf(out, sizeof out, "%04d-%02d-%02d %02d:%02d", p.Year, p.Month, p.Day, p.Hour,
                  p.Minute);
    return std::string(out);
  };
  for (const auto& c : cases) {
    TSimpleRSS rss;
    rss.LoadFromMemory(std::string("<feed xmlns=\"http://www.w3.org/2005/Atom\"><title>T</title>"
                                   "<entry><title>e</title>") +
                       c.Dates + "</entry></feed>");
    const TRSSItem& item = *rss.Items()->Items(0);
    EXPECT_EQ(text(*item.PubDate()), c.PubDate) << c.Dates;
    EXPECT_EQ(item.HasExtras(), *c.Modified != '\0') << c.Dates;
    if (item.HasExtras()) {
      EXPECT_EQ(text(*item.Extras()->Modified()), c.Modified) << c.Dates;
    }
  }
}

TEST(AtomReader, ReadsEveryEntryField) {
  TSimpleRSS rss;
  ASSERT_NO_THROW(LoadFixture(rss, "atom/entry_fields.xml"));
  ASSERT_EQ(rss.Items()->Count(), 2);

  const TRSSItem* first = rss.Items()->Items(0);
  EXPECT_EQ(first->Title(), "First");
  EXPECT_EQ(first->Link(), "http://example.org/1");
  EXPECT_EQ(first->Description(), "Body");
  EXPECT_EQ(first->Author()->Name(), "Ann Author");
  EXPECT_EQ(first->Author()->EMail(), "ann@example.org");
  EXPECT_EQ(first->Author()->URL(), "http://example.org/ann");
  EXPECT_FALSE(first->IncludeAuthor());
  EXPECT_EQ(first->Comments(), "http://example.org/1#comments");
  EXPECT_DOUBLE_EQ(first->PubDate()->DateTime(), Date(2004, 5, 11, 9, 0, 0));
  EXPECT_EQ(first->PubDate()->TimeZone(), "+02:00");
  EXPECT_TRUE(first->Enclosure()->Include());
  EXPECT_EQ(first->Enclosure()->URL(), "http://example.org/1.mp3");
  EXPECT_EQ(first->Enclosure()->Length(), 12345);
  EXPECT_EQ(first->Enclosure()->EnclosureType(), "audio/mpeg");
  EXPECT_TRUE(first->GUID()->Include());
  EXPECT_EQ(first->GUID()->GUID(), "tag:example.org,2004:1");
  EXPECT_FALSE(first->GUID()->IsPermaLink());
  EXPECT_TRUE(first->Source()->Include());
  EXPECT_EQ(first->Source()->Title(), "Other Site");
  EXPECT_EQ(first->Source()->URL(), "http://other.example.org/atom");
  ASSERT_EQ(first->Categories()->Count(), 1);
  EXPECT_EQ(first->Categories()->Items(0)->Title(), "Birds");
  EXPECT_EQ(first->Categories()->Items(0)->Domain(), "http://example.org/cats");

  // modified then pubDate: pubDate wins, zone and all.
  const TRSSItem* second = rss.Items()->Items(1);
  EXPECT_EQ(second->Author()->Name(), "");
  EXPECT_EQ(second->Author()->EMail(), "only@example.org");
  EXPECT_DOUBLE_EQ(second->PubDate()->DateTime(), Date(2004, 5, 13, 8, 9, 10));
  EXPECT_EQ(second->PubDate()->TimeZone(), "GMT");
  EXPECT_FALSE(second->GUID()->Include());
  // Reading makes no identifier; asking a mutable item for one makes one, which stays.
  EXPECT_EQ(second->GUID()->GUID(), "");
  const std::string fresh(rss.Items()->Items(1)->GUID()->GUID());
  EXPECT_EQ(fresh.size(), 38u);
  EXPECT_EQ(second->GUID()->GUID(), fresh);
}

// Text kinds, identity and source feeds -------------------------------------------------------

// A text's value, kind, language and base, as one comparable row.
struct TTextRow {
  std::string Value;
  std::string Type;
  std::string Language;
  std::string Base;
  bool operator==(const TTextRow&) const = default;
};

TTextRow RowOf(const TRSSTextDetail* text) {
  EXPECT_TRUE(text->Include());
  return {std::string(text->Value()), std::string(text->Type()), std::string(text->Language()),
          std::string(text->Base())};
}

void PrintTo(const TTextRow& row, std::ostream* out) {
  *out << '{' << row.Value << " | " << row.Type << " | " << row.Language << " | " << row.Base
       << '}';
}

TEST(AtomReader, TitlesSubtitleAndRightsKeepTheirKindLanguageAndBase) {
  TSimpleRSS rss;
  LoadFixture(rss, "atom/text_kinds.xml");
  EXPECT_THAT(rss.Warnings(), ::testing::IsEmpty());
  const TRSSChannel* channel = rss.Channel();
  // The plain texts keep their meaning: the XHTML title flattened, the HTML subtitle as markup.
  EXPECT_EQ(channel->Required()->Title(), "Deals today");
  EXPECT_EQ(channel->Required()->Desc(), "See <a href=\"http://example.org/deals/all\">all</a>");
  EXPECT_EQ(channel->Optional()->Copyright(), "Tous droits réservés");
  const TRSSChannelDetails* details = channel->Details();
  EXPECT_EQ(RowOf(details->Title()), (TTextRow{"Deals <b>today</b>", "xhtml", "en", ""}));
  EXPECT_EQ(RowOf(details->Subtitle()),
            (TTextRow{"See <a href=\"http://example.org/deals/all\">all</a>", "html", "en",
                      "http://example.org/deals/"}));
  EXPECT_EQ(RowOf(details->Rights()), (TTextRow{"Tous droits réservés", "text", "fr", ""}));
  EXPECT_TRUE(details->DescriptionGiven());
  EXPECT_EQ(details->Id(), "urn:example:deals");
  ASSERT_EQ(rss.Items()->Count(), 2);
  const TRSSItem* html = rss.Items()->Items(0);
  EXPECT_EQ(html->Title(), "Half <em>off</em>");
  EXPECT_EQ(RowOf(html->Details()->Title()), (TTextRow{"Half <em>off</em>", "html", "en", ""}));
  EXPECT_EQ(RowOf(html->Details()->Rights()), (TTextRow{"Copyright 2024 Ann", "text", "en", ""}));
  // A plain title says nothing more: the item makes no details for it.
  EXPECT_FALSE(rss.Items()->Items(1)->HasDetails());
}

TEST(AtomReader, Atom03InlineMarkupInTitlesIsKeptAsXHTML) {
  TSimpleRSS rss;
  LoadFixture(rss, "atom/atom03_inline_title.xml");
  EXPECT_THAT(rss.Warnings(), ::testing::IsEmpty());
  const TRSSChannelDetails* details = rss.Channel()->Details();
  EXPECT_EQ(rss.Channel()->Required()->Title(), "Bold deals");
  EXPECT_EQ(
      RowOf(details->Title()),
      (TTextRow{"<b xmlns=\"http://www.w3.org/1999/xhtml\">Bold</b> deals", "xhtml", "", ""}));
  EXPECT_EQ(RowOf(details->Info()), (TTextRow{"This is an Atom feed.", "text", "", ""}));
  EXPECT_EQ(details->Generator()->Name(), "Example Generator");
  EXPECT_EQ(details->Generator()->URI(), "http://generator.example.org/");
  EXPECT_EQ(details->Generator()->Version(), "2.1");
  EXPECT_EQ(rss.Channel()->Optional()->Generator(), "Example Generator");
  ASSERT_EQ(rss.Items()->Count(), 1);
  const TRSSItem* item = rss.Items()->Items(0);
  EXPECT_EQ(item->Title(), "Leaning entry");
  EXPECT_EQ(
      RowOf(item->Details()->Title()),
      (TTextRow{"<i xmlns=\"http://www.w3.org/1999/xhtml\">Leaning</i> entry", "xhtml", "", ""}));
}

TEST(AtomReader, EntrySourceKeepsTheWholeSourceFeed) {
  TSimpleRSS rss;
  LoadFixture(rss, "atom/entry_source_feed.xml");
  EXPECT_THAT(rss.Warnings(), ::testing::IsEmpty());
  ASSERT_EQ(rss.Items()->Count(), 2);
  const TRSSItem* copied = rss.Items()->Items(0);
  // The single source as before: its title and its self link.
  EXPECT_TRUE(copied->Source()->Include());
  EXPECT_EQ(copied->Source()->Title(), "Origin &amp; Co");
  EXPECT_EQ(copied->Source()->URL(), "http://origin.example.org/feed.atom");
  ASSERT_TRUE(copied->Details()->HasSourceFeed());
  const TRSSSourceFeed* feed = copied->Details()->SourceFeed();
  EXPECT_EQ(RowOf(feed->Title()), (TTextRow{"Origin &amp; Co", "html", "", "http://example.org/"}));
  ASSERT_EQ(feed->Links()->Count(), 2);
  EXPECT_EQ(feed->Links()->Items(0)->Rel(), "self");
  EXPECT_EQ(feed->Links()->Items(1)->Href(), "http://example.org/");
  EXPECT_EQ(feed->Id(), "urn:example:origin");
  EXPECT_TRUE(feed->Updated()->IncludeDate());
  EXPECT_EQ(feed->Updated()->DateTime(), Date(2024, 5, 1, 10, 0, 0));
  EXPECT_EQ(RowOf(feed->Rights()), (TTextRow{"CC BY", "text", "", "http://example.org/"}));
  ASSERT_EQ(feed->Authors()->Count(), 2);
  EXPECT_EQ(feed->Authors()->Items(0)->URI(), "http://example.org/ann");
  EXPECT_EQ(feed->Authors()->Items(1)->Name(), "Bob");
  // An id and an author name a feed without title or link; the single source stays empty.
  const TRSSItem* bare = rss.Items()->Items(1);
  EXPECT_FALSE(bare->Source()->Include());
  ASSERT_TRUE(bare->Details()->HasSourceFeed());
  EXPECT_EQ(bare->Details()->SourceFeed()->Id(), "urn:example:bare");
  EXPECT_FALSE(bare->Details()->SourceFeed()->Title()->Include());
  EXPECT_EQ(bare->Details()->SourceFeed()->Authors()->Items(0)->Name(), "Eve");
}

TEST(AtomReader, FeedContributorsAndGeneratorAreKept) {
  TSimpleRSS rss;
  LoadFixture(rss, "atom/entry_source_feed.xml");
  const TRSSChannelDetails* details = rss.Channel()->Details();
  EXPECT_EQ(details->Id(), "urn:example:aggregate");
  ASSERT_EQ(details->Contributors()->Count(), 2);
  EXPECT_EQ(details->Contributors()->Items(0)->EMail(), "cy@example.org");
  EXPECT_EQ(details->Contributors()->Items(1)->Name(), "Di");
  EXPECT_EQ(details->Generator()->Name(), "Aggregator");
  // Resolved where no base is known: kept as written.
  EXPECT_EQ(details->Generator()->URI(), "/about");
  EXPECT_EQ(details->Generator()->Version(), "1.0");
  // No description was given.
  EXPECT_FALSE(details->DescriptionGiven());
}

TEST(AtomReader, ARepliesLinkToAFeedIsTheCommentsFeed) {
  TSimpleRSS rss;
  LoadFixture(rss, "atom/replies_links.xml");
  EXPECT_THAT(rss.Warnings(), ::testing::IsEmpty());
  ASSERT_EQ(rss.Items()->Count(), 1);
  const TRSSItemDetails* details = rss.Items()->Items(0)->Details();
  EXPECT_EQ(details->CommentsFeed(), "http://example.org/1/replies.atom");
  EXPECT_EQ(details->Point(), (TGeoPoint{-33.86, 151.21}));
}

}  // namespace
}  // namespace simplerss
