// Tests of the JSON Feed reader, through the feed component: how a document is recognised, where
// each key of JSON Feed 1.0 and 1.1 lands in the model (fixtures in tests/data/json), and the
// hostile-input rules (size, depth, numbers, UTF-8) as a table of exact messages.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "feed/http/curl_http_client.h"
#include "feed/simple_rss.h"
#include "tests/read/fixture.h"
#include "tests/support/loopback_server.h"
#include "tests/support/unseekable_buffer.h"

namespace simplerss {
namespace {

using testing::Date;
using testing::LoadFixture;

// A JSON Feed 1.1 document: the feed's keys, then items (a JSON array's inside).
std::string Feed(const std::string& items, const std::string& keys = R"("title": "T")") {
  // The keys text is spliced between the version and the items with a comma on each side, so it
  // must hold at least one key: an empty string would leave two commas in a row, which is no JSON.
  // The items text may be empty, which gives "items": [], a valid feed without items.
  return R"({"version": "https://jsonfeed.org/version/1.1", )" + keys + R"(, "items": [)" + items +
         "]}";
}

// "<rel> <href> \"<title>\"", a line a link.
std::string Links(const TRSSLinks& links) {
  // Every link ends in a line break and a missing title still prints its pair of quotes, so one
  // comparison of the whole text checks the count, the order and the fields of a list at once.
  std::string text;
  for (const TRSSLink* link : links) {
    text.append(link->Rel()).append(" ").append(link->Href()).append(" \"");
    text.append(link->Title()).append("\"\n");
  }
  return text;
}

// Recognition ----------------------------------------------------------------------------------

TEST(JSONFeedReader, AnObjectAfterBlanksOrAByteOrderMarkIsReadFromStreamAndMemory) {
  // The last prefix puts a line break after the byte order mark: both have to be skipped, in that
  // order, before the opening brace is seen.
  for (const std::string head : {"", " \t\r\n", "\xEF\xBB\xBF", "\xEF\xBB\xBF\n"}) {
    const std::string document = head + Feed(R"({"id": "1", "title": "x"})");
    TSimpleRSS fromMemory;
    fromMemory.LoadFromMemory(document);
    TSimpleRSS fromStream;
    std::istringstream stream(document);
    fromStream.LoadFromStream(stream);
    // Both ways of loading must give the same model, so one set of expectations runs over the two
    // components.
    for (const TSimpleRSS* rss : {&fromMemory, &fromStream}) {
      EXPECT_EQ(rss->XMLType(), xtJSONFeed);
      EXPECT_EQ(rss->Version(), "1.1");
      ASSERT_EQ(rss->Items()->Count(), 1);
      EXPECT_EQ(rss->Items()->Items(0)->Title(), "x");
      // The streamed operand is evaluated only when the expectation has failed, so front() is
      // never called on an empty list of warnings.
      EXPECT_TRUE(rss->Warnings().empty()) << rss->Warnings().front();
    }
  }
}

// Recognising a document means looking at its first bytes, and here they cannot be fetched again
// by seeking back. The document opens with a line break so that the bytes skipped on the way to
// the brace are checked too.
TEST(JSONFeedReader, AStreamThatCannotSeekIsReadFromWhereItStands) {
  const std::string document = "\n" + Feed(R"({"id": "1", "title": "piped"})");
  for (const std::string& prefix : {std::string(), std::string("<skipped>")}) {
    kestrel::testing::TUnseekableBuffer buffer(prefix + document);
    std::istream stream(&buffer);
    // With the empty prefix this ignores nothing and the stream stands at its start. With
    // "<skipped>" it stands 9 characters in, and those must not turn up in the document.
    stream.ignore(static_cast<std::streamsize>(prefix.size()));
    TSimpleRSS rss;
    rss.LoadFromStream(stream);
    ASSERT_EQ(rss.Items()->Count(), 1);
    EXPECT_EQ(rss.Items()->Items(0)->Title(), "piped");
    // Equality with the whole text, leading line break included, shows that bytes consumed during
    // recognition are kept and that nothing before the stream's position was read.
    EXPECT_EQ(rss.JSONDocument(), document);
  }
}

// Served as JSON Feed's own media type, with a charset: the bytes read as a file's do, and the
// address is the document's.
TEST(JSONFeedReader, AJSONFeedServedOverHTTPLoadsWithItsAddress) {
  kestrel::testing::TLoopbackServer server;
  const std::string document = Feed(R"({"id": "1", "title": "served"})");
  // The handler holds document by reference and runs while LoadFromHTTP waits for its answer, so
  // document has to live at least until that call returns.
  server.Get("/feed.json", [&](const httplib::Request&, httplib::Response& response) {
    response.set_content(document, "application/feed+json; charset=utf-8");
  });
  server.Start();
  // The component gets only the address of the client. Declared before rss, the client is
  // destroyed after it, so the pointer stays valid for the component's whole life.
  TCurlHTTPClient client;
  TSimpleRSS rss;
  rss.SetIndyHTTP(&client);
  rss.LoadFromHTTP(server.Url("/feed.json"));
  EXPECT_EQ(rss.XMLType(), xtJSONFeed);
  EXPECT_EQ(rss.DocumentURL(), server.Url("/feed.json"));
  EXPECT_EQ(rss.JSONDocument(), document);
  ASSERT_EQ(rss.Items()->Count(), 1);
  EXPECT_EQ(rss.Items()->Items(0)->Title(), "served");
}

// The bytes as loaded are the component's JSON document; the XML document is empty, and an XML
// load empties the JSON one again.
TEST(JSONFeedReader, XMLFileIsEmptyAfterAJSONFeedAndJSONDocumentHoldsItsBytes) {
  TSimpleRSS rss;
  // No items at all is still a feed. The line break in front makes the comparison of bytes below
  // notice any trimming.
  const std::string document = "\n" + Feed("");
  rss.LoadFromMemory(document);
  EXPECT_EQ(rss.JSONDocument(), document);
  // The XML document stays active though it has no root element, so callers can ask it for its
  // root and get an empty one.
  EXPECT_TRUE(rss.XMLFile()->Active());
  EXPECT_FALSE(rss.XMLFile()->DocumentElement());
  // Parsing the XML document after a JSON load finds no root, and the message therefore ends after
  // the colon with no name behind it.
  EXPECT_THROW_MSG(rss.ParseXML(), ESimpleRSSException, "unkown format: ");

  // The same component is loaded again, so this checks that the JSON bytes of the earlier load do
  // not outlive a change of format.
  rss.LoadFromMemory("<rss><channel><title>t</title></channel></rss>");
  EXPECT_EQ(rss.JSONDocument(), "");
  EXPECT_EQ(rss.XMLType(), xtRSS);
}

// The version is what follows "version/" in the address, with http and https both taken. A version
// that is the number 1.1 instead of a string counts as no version at all, while a string with
// another address, or with nothing after the last slash, is named in the message.
TEST(JSONFeedReader, VersionURLGivesTheVersionAndAnyOtherObjectIsNoJSONFeed) {
  // In each row exactly one of Read and Message is set, and Read decides which branch of the loop
  // runs.
  const struct {
    const char* Version;  // the version key's JSON value; null: no version key
    const char* Read;     // the Version read; null: refused with Message
    const char* Message;
  } cases[] = {
      {R"("https://jsonfeed.org/version/1")", "1", nullptr},
      {R"("https://jsonfeed.org/version/1.1")", "1.1", nullptr},
      {R"("http://jsonfeed.org/version/1")", "1", nullptr},
      {nullptr, nullptr, "unkown format: JSON without a JSON Feed version"},
      {"1.1", nullptr, "unkown format: JSON without a JSON Feed version"},
      {R"("https://jsonfeed.org/version/")", nullptr,
       "unkown format: JSON Feed version https://jsonfeed.org/version/"},
      {R"("https://example.org/version/1")", nullptr,
       "unkown format: JSON Feed version https://example.org/version/1"},
  };
  for (const auto& c : cases) {
    // With a null Version this yields {"title": "T", "items": []}: the comma belongs to the
    // version's part, so the document stays valid JSON and is refused for the missing key alone.
    const std::string document =
        std::string("{") + (c.Version ? std::string(R"("version": )") + c.Version + ", " : "") +
        R"("title": "T", "items": []})";
    TSimpleRSS rss;
    // A value no load would produce. A successful load must overwrite it and a refused one must
    // leave it, which an empty version could not show.
    rss.SetVersion("kept");
    if (c.Read) {
      rss.LoadFromMemory(document);
      EXPECT_EQ(rss.Version(), c.Read) << document;
    } else {
      EXPECT_THROW_MSG(rss.LoadFromMemory(document), ESimpleRSSException, c.Message);
      EXPECT_EQ(rss.Version(), "kept");
      EXPECT_EQ(rss.XMLType(), xtRSS);
    }
  }
}

// A refused document changes nothing of the model read before it, and fires no event.
TEST(JSONFeedReader, ARefusedDocumentLeavesTheModelAsItWas) {
  TSimpleRSS rss;
  int parsed = 0;
  // The event is counted, not just flagged, so that a second firing by a refused load would show
  // in the total at the end.
  rss.SetOnParseXML([&](TSimpleRSS*) { ++parsed; });
  rss.LoadFromMemory(Feed(R"({"id": "1", "title": "first"})"));
  ASSERT_EQ(parsed, 1);
  // The address is kept as well as the content checked: a reader that threw the list away and
  // built an equal one would still break callers holding the pointer.
  TRSSItems* items = rss.Items();
  // The two fail at different points. The first names its version but ends inside the items array,
  // the second is complete JSON that is no JSON Feed. Neither may touch the model.
  for (const std::string bad : {R"({"version": "https://jsonfeed.org/version/1.1", "items": [)",
                                R"({"title": "no version"})"}) {
    EXPECT_THROW(rss.LoadFromMemory(bad), ESimpleRSSException) << bad;
    EXPECT_EQ(rss.Items(), items);
    EXPECT_EQ(rss.Items()->Items(0)->Title(), "first");
    EXPECT_EQ(rss.XMLType(), xtJSONFeed);
  }
  EXPECT_EQ(parsed, 1);
}

// The mapping --------------------------------------------------------------------------------

TEST(JSONFeedReader, EveryKeyOfVersion11LandsInItsPlace) {
  TSimpleRSS rss;
  LoadFixture(rss, "json/every_field_1_1.json");
  EXPECT_TRUE(rss.Warnings().empty()) << rss.Warnings().front();
  const TRSSChannel& channel = *rss.Channel();
  EXPECT_EQ(channel.Required()->Title(), "Field Notes");
  EXPECT_EQ(channel.Required()->Link(), "https://notes.example.org/");
  EXPECT_EQ(channel.Required()->Desc(), "Short notes from the field");
  const TRSSImage& icon = *channel.Optional()->Image();
  EXPECT_TRUE(icon.Include());
  EXPECT_EQ(icon.Required()->URL(), "https://notes.example.org/icon-512.png");
  // JSON Feed gives its icon no title or link, while the model's image requires both. They are
  // filled with the title and the home page of the feed, the same values as the channel's above.
  EXPECT_EQ(icon.Required()->Title(), "Field Notes");
  EXPECT_EQ(icon.Required()->Link(), "https://notes.example.org/");
  // As the XML readers read a language code: a known one as its enumerator, else as written.
  EXPECT_TRUE(channel.Optional()->IncludeLanguage());
  EXPECT_EQ(channel.Optional()->Language(), langX);
  EXPECT_EQ(channel.Optional()->XLang(), "pt-BR");
  ASSERT_EQ(channel.Authors()->Count(), 2);
  EXPECT_EQ(channel.Authors()->Items(0)->Name(), "Ines Duarte");
  EXPECT_EQ(channel.Authors()->Items(0)->URI(), "https://notes.example.org/ines");
  EXPECT_EQ(channel.Authors()->Items(0)->Avatar(), "https://notes.example.org/ines.png");
  EXPECT_EQ(channel.Authors()->Items(1)->Name(), "Tomás Reyes");
  EXPECT_EQ(channel.Authors()->Items(1)->URI(), "");
  EXPECT_EQ(channel.Authors()->Items(1)->Avatar(), "");
  // The feed's extensions in document order as compact JSON; those of its authors and hubs
  // are not kept.
  ASSERT_TRUE(channel.HasExtras());
  // Expired() is an optional, and an empty optional does not compare equal to false. This passes
  // only if the key was read and held false.
  EXPECT_EQ(channel.Extras()->Expired(), false);
  EXPECT_EQ(channel.Extras()->UserComment(),
            "Every key of JSON Feed 1.1 once, with an extension at each level; made for the "
            "reader's mapping test.");
  EXPECT_EQ(channel.Extras()->Extensions(),
            (TRSSExtensions{{"_notes", R"({"about":"https://notes.example.org/extension",)"
                                       R"("level":{"deep":[1,2.5,true,null]}})"},
                            {"_mirror", R"("https://mirror.example.org/feed.json")"}}));
  // The order is fixed by the mapping: self, next, icon, then the hubs. The favicon becomes a link
  // while the larger icon is the channel's image, and a hub's type travels in the link's title.
  EXPECT_EQ(Links(*channel.Links()),
            "self https://notes.example.org/feed.json \"\"\n"
            "next https://notes.example.org/feed.json?page=2 \"\"\n"
            "icon https://notes.example.org/favicon.ico \"\"\n"
            "hub https://hub.example.org/ \"WebSub\"\n"
            "hub https://cloud.example.org/rpc \"rssCloud\"\n");

  ASSERT_EQ(rss.Items()->Count(), 2);
  const TRSSItem& item = *rss.Items()->Items(0);
  EXPECT_TRUE(item.GUID()->Include());
  EXPECT_EQ(item.GUID()->GUID(), "https://notes.example.org/2024/05/rain");
  // The id is taken as an identifier only. Even where it equals the item's address, as here, it is
  // not marked as a permanent link.
  EXPECT_FALSE(item.GUID()->IsPermaLink());
  EXPECT_EQ(item.Link(), "https://notes.example.org/2024/05/rain");
  EXPECT_EQ(item.Title(), "Rain at last");
  // content_html is the content; content_text beside it the plain description.
  const TRSSItemParts& parts = *item.Parts();
  EXPECT_EQ(parts.Content()->Value(), "<p>It rained <em>all</em> night.</p>");
  EXPECT_EQ(parts.Content()->Type(), "html");
  EXPECT_EQ(item.Description(), "It rained all night.");
  // The type belongs to the description, not to the content: with content_text present the
  // description is plain text although the content is html.
  EXPECT_EQ(item.ContentType(), ctText);
  EXPECT_TRUE(parts.HasSummary());
  EXPECT_EQ(parts.Summary()->Value(), "A wet night.");
  EXPECT_EQ(parts.Summary()->Type(), "text");
  ASSERT_EQ(parts.MediaThumbnails()->Count(), 1);
  EXPECT_EQ(parts.MediaThumbnails()->Items(0)->URL(), "https://notes.example.org/img/rain.jpg");
  // The date of publication is the item's; that of the last change beside it its own.
  EXPECT_TRUE(item.PubDate()->IncludeDate());
  EXPECT_EQ(item.PubDate()->DateTime(), Date(2024, 5, 17, 21, 5, 0));
  EXPECT_EQ(item.PubDate()->TimeZone(), "-03:00");
  ASSERT_TRUE(item.HasExtras());
  EXPECT_TRUE(item.Extras()->Modified()->IncludeDate());
  EXPECT_EQ(item.Extras()->Modified()->DateTime(), Date(2024, 5, 18, 8, 0, 0));
  EXPECT_EQ(item.Extras()->Modified()->TimeZone(), "-03:00");
  // The item's extension; the attachment's is not kept.
  EXPECT_EQ(item.Extras()->Extensions(), (TRSSExtensions{{"_notes", R"({"mood":"glad"})"}}));
  ASSERT_EQ(parts.Authors()->Count(), 1);
  EXPECT_EQ(item.Author()->Name(), "Ines Duarte");
  EXPECT_EQ(item.Author()->URL(), "https://notes.example.org/ines");
  ASSERT_EQ(item.Categories()->Count(), 2);
  EXPECT_EQ(item.Categories()->Items(0)->Title(), "weather");
  EXPECT_EQ(item.Categories()->Items(1)->Title(), "garden");
  EXPECT_EQ(parts.Language(), "pt-BR");
  // Attachments: every one an enclosure, a titled one an enclosure link too (which keeps the
  // title); the first is the item's enclosure, its duration the episode's.
  ASSERT_EQ(parts.Enclosures()->Count(), 2);
  EXPECT_EQ(parts.Enclosures()->Items(0)->Duration(), 3725);
  EXPECT_EQ(parts.Enclosures()->Items(1)->URL(), "https://notes.example.org/audio/rain.ogg");
  EXPECT_EQ(parts.Enclosures()->Items(1)->Type(), "audio/ogg");
  EXPECT_EQ(parts.Enclosures()->Items(1)->Length(), 3900001);
  // Fractions of a second survive. The value 3724.5 has an exact binary form, so comparing for
  // equality is sound here.
  EXPECT_EQ(parts.Enclosures()->Items(1)->Duration(), 3724.5);
  EXPECT_TRUE(item.Enclosure()->Include());
  EXPECT_EQ(item.Enclosure()->URL(), "https://notes.example.org/audio/rain.mp3");
  EXPECT_EQ(item.Enclosure()->EnclosureType(), "audio/mpeg");
  EXPECT_EQ(item.Enclosure()->Length(), 4821332);
  // The seconds of the first attachment written as a clock: 3725 is 3600 + 2 * 60 + 5, hence
  // 1:02:05, with minutes and seconds padded to two digits.
  EXPECT_EQ(item.iTunes()->Duration()->Duration(), "1:02:05");
  // The second attachment has no line here because it has no title; it is found only among the
  // enclosures. The link to another page comes first, then the banner, then the enclosure links.
  EXPECT_EQ(Links(*parts.Links()),
            "related https://weather.example.com/report/123 \"\"\n"
            "banner https://notes.example.org/img/rain-wide.jpg \"\"\n"
            "enclosure https://notes.example.org/audio/rain.mp3 \"Rain on the roof\"\n");
  // Index 2 is the enclosure link in the text above. It repeats the type and length of the
  // attachment, so a caller that walks only the links loses neither.
  EXPECT_EQ(parts.Links()->Items(2)->Type(), "audio/mpeg");
  EXPECT_EQ(parts.Links()->Items(2)->Length(), 4821332);

  // A number id is taken as its text; content_text alone is content and description; the date
  // of the last change stands in for a missing date of publication.
  const TRSSItem& plain = *rss.Items()->Items(1);
  EXPECT_EQ(plain.GUID()->GUID(), "1002");
  EXPECT_EQ(plain.Description(), "Plain words, no markup: 3 < 4 & 5 > 2.");
  // Compared with the description instead of a literal, because the rule under test is that the
  // two hold the same text.
  EXPECT_EQ(plain.Parts()->Content()->Value(), plain.Description());
  EXPECT_EQ(plain.Parts()->Content()->Type(), "text");
  EXPECT_EQ(plain.PubDate()->DateTime(), Date(2024, 5, 16, 12, 0, 0));
  EXPECT_EQ(plain.PubDate()->TimeZone(), "Z");
  // The only date of this item was used up as its PubDate, so no date of change is left that would
  // call for extras.
  EXPECT_FALSE(plain.HasExtras());
  EXPECT_FALSE(plain.Enclosure()->Include());
}

// Without content_text the HTML fills both places, and the content type must follow it to ctHTML.
// A description still marked as text would have its tags shown as words.
TEST(JSONFeedReader, ContentHTMLAloneIsTheDescriptionAsHTML) {
  TSimpleRSS rss;
  rss.LoadFromMemory(Feed(R"({"id": "1", "content_html": "<b>bold</b>"})"));
  const TRSSItem& item = *rss.Items()->Items(0);
  EXPECT_EQ(item.Description(), "<b>bold</b>");
  EXPECT_EQ(item.ContentType(), ctHTML);
  EXPECT_EQ(item.Parts()->Content()->Type(), "html");
  // The description is filled from the content here, but no summary is made from it: that needs
  // the summary key itself.
  EXPECT_FALSE(item.Parts()->HasSummary());
}

// The older version has a single author object, the newer one a list. Where a document carries
// both, the list replaces the object instead of being joined with it, for the feed and for each
// item alike.
TEST(JSONFeedReader, Version10AuthorIsReadAndThe11ListWinsOverIt) {
  TSimpleRSS old;
  LoadFixture(old, "json/version_1_0_author.json");
  EXPECT_EQ(old.Version(), "1");
  ASSERT_EQ(old.Channel()->Authors()->Count(), 1);
  EXPECT_EQ(old.Channel()->Authors()->Items(0)->Name(), "Pat Lee");
  EXPECT_EQ(old.Channel()->Authors()->Items(0)->URI(), "https://old.example.net/pat");
  EXPECT_EQ(old.Items()->Items(0)->Author()->Name(), "Sam Oh");
  // A mailto address is left in the URL as written, scheme included.
  EXPECT_EQ(old.Items()->Items(0)->Author()->URL(), "mailto:sam@old.example.net");

  TSimpleRSS both;
  LoadFixture(both, "json/authors_over_author.json");
  // A count of one shows that the single author was dropped and not appended.
  ASSERT_EQ(both.Channel()->Authors()->Count(), 1);
  EXPECT_EQ(both.Channel()->Authors()->Items(0)->Name(), "Listed in 1.1");
  const TRSSPeople& people = *both.Items()->Items(0)->Parts()->Authors();
  ASSERT_EQ(people.Count(), 2);
  EXPECT_EQ(people.Items(0)->Name(), "New key");
  EXPECT_EQ(people.Items(1)->URI(), "https://people.example/x");
  // Carrying both keys is no fault, so the one passed over is not warned of.
  EXPECT_TRUE(both.Warnings().empty());
}

// Hostile and faulty input -----------------------------------------------------------------------

// Documents the reader refuses whole, each with its message; the model stays as it was.
TEST(JSONFeedReader, HostileDocumentsAreRefusedWithTheirMessage) {
  // The root object is the first level.
  const auto nested = [](int levels) {
    // With the root object as level 1, nested(63) reaches level 64 and is read, while nested(64)
    // reaches 65 and is refused. The pair pins the limit from both sides.
    return std::string(levels, '[') + std::string(levels, ']');
  };
  // The title alone is 64 << 20 = 67108864 bytes, exactly 64 MiB, so the keys around it push the
  // document over the limit. It is moved into the table to avoid a second copy of that size.
  std::string large = Feed(R"({"id": "1", "title": ")" + std::string(64 << 20, 'x') + R"("})");
  // An empty Message marks a document that must be read. The refused integer is 2 to the power of
  // 64, the first that no unsigned 64-bit type holds; one less passes the parser and is merely a
  // faulty key in the table of warnings further down. The number 1e400 is far above the largest
  // double, about 1.8e308.
  const struct {
    const char* What;
    std::string Document;
    const char* Message;
  } cases[] = {
      {"larger than 64 MiB", std::move(large), "JSON Feed: the document is larger than 64 MiB"},
      {"deeper than 64 levels", Feed("", R"("title": "T", "_x": )" + nested(64)),
       "JSON Feed: nested deeper than 64 levels"},
      {"64 levels deep is read", Feed("", R"("title": "T", "_x": )" + nested(63)), ""},
      {"integer beyond 64 bits",
       Feed(R"({"id": "1", "attachments": [{"url": "u", "size_in_bytes": 18446744073709551616}]})"),
       "JSON Feed: not valid JSON: Problem while parsing a number"},
      {"number beyond a double", Feed(R"({"id": 1e400})"),
       "JSON Feed: not valid JSON: Problem while parsing a number"},
      {"lone surrogate", Feed(R"({"id": "1", "title": "\ud800"})"),
       "JSON Feed: not valid JSON: Problem while parsing a string"},
      {"control character in a string", Feed("{\"id\": \"1\", \"title\": \"a\x01\"}"),
       "JSON Feed: not valid JSON: Within strings, some characters must be escaped, we found "
       "unescaped characters"},
      {"cut short", Feed("").substr(0, 40),
       "JSON Feed: not valid JSON: A string is opened, but never closed."},
      {"text after the object", Feed("") + " {}",
       "JSON Feed: not valid JSON: The JSON document has an improper structure: missing or "
       "superfluous commas, braces, missing keys, etc."},
      {"comma too many", Feed(R"({"id": "1",})"),
       "JSON Feed: not valid JSON: The JSON document has an improper structure: missing or "
       "superfluous commas, braces, missing keys, etc."},
  };
  // Rows are taken by reference because one of them holds more than 64 MiB. The row cut short
  // keeps 40 bytes: 13 up to the opening quote of the address and 27 of the address, so it ends
  // inside a string, which is what its message reports.
  for (const auto& c : cases) {
    // A model holding an RSS feed, which a refused document leaves as it is.
    TSimpleRSS rss;
    rss.LoadFromMemory(
        "<rss version=\"2.0\"><channel><title>Kept</title><link>l</link><description>d"
        "</description><item><title>Kept item</title></item></channel></rss>");
    // The list's address before the load, compared again afterwards to show that the old list was
    // kept and not rebuilt.
    const TRSSItems* items = rss.Items();
    // The accepted document replaces the model, so the expectations on the kept feed below do not
    // apply to it.
    if (*c.Message == '\0') {
      EXPECT_NO_THROW(rss.LoadFromMemory(c.Document)) << c.What;
      continue;
    }
    EXPECT_THROW_MSG(rss.LoadFromMemory(c.Document), ESimpleRSSException, c.Message) << c.What;
    // The feed held is RSS on purpose: type, version, title and item all differ from what the JSON
    // documents would set, so a partial change by a refused load shows up.
    EXPECT_EQ(rss.XMLType(), xtRSS) << c.What;
    EXPECT_EQ(rss.Version(), "2.0") << c.What;
    EXPECT_EQ(rss.Channel()->Required()->Title(), "Kept") << c.What;
    EXPECT_EQ(rss.Items(), items) << c.What;
    ASSERT_EQ(rss.Items()->Count(), 1) << c.What;
    EXPECT_EQ(rss.Items()->Items(0)->Title(), "Kept item") << c.What;
  }
}

// Faults confined to one key: a lenient read passes over the key with the warning, a strict
// read fails with its message.
TEST(JSONFeedReader, FaultyKeysAreWarningsAndStrictFailures) {
  // Each document has a single fault. The warning puts the place in front ("item 1: " or "channel:
  // "), which the strict message lacks; items, attachments, authors and hubs are counted from 1.
  // The number 18446744073709551615 is the largest unsigned 64-bit value: it parses, but is no
  // number of bytes. A null id counts as missing, and true is refused as an id although a number
  // is accepted.
  const struct {
    std::string Document;
    const char* Warning;
    const char* StrictFailure;
  } cases[] = {
      {Feed(R"({"id": "1", "attachments": [{"url": "u", "size_in_bytes": -5}]})"),
       "item 1: attachment 1 -> size_in_bytes: -5 is not a number of bytes",
       "attachment 1 -> size_in_bytes: -5 is not a number of bytes"},
      {Feed(R"({"id": "1", "attachments": [{"url": "u", "size_in_bytes": 2.5}]})"),
       "item 1: attachment 1 -> size_in_bytes: 2.5 is not a number of bytes",
       "attachment 1 -> size_in_bytes: 2.5 is not a number of bytes"},
      {Feed(R"({"id": "1", "attachments": [{"url": "u", "size_in_bytes": 18446744073709551615}]})"),
       "item 1: attachment 1 -> size_in_bytes: 18446744073709551615 is not a number of bytes",
       "attachment 1 -> size_in_bytes: 18446744073709551615 is not a number of bytes"},
      {Feed(R"({"id": "1", "attachments": [{"url": "u", "size_in_bytes": "12"}]})"),
       "item 1: attachment 1 -> size_in_bytes is a string, not a number",
       "attachment 1 -> size_in_bytes is a string, not a number"},
      {Feed(R"({"id": "1", "attachments": [{"url": "u", "duration_in_seconds": -1}]})"),
       "item 1: attachment 1 -> duration_in_seconds: -1 is not a duration",
       "attachment 1 -> duration_in_seconds: -1 is not a duration"},
      {Feed(R"({"id": "1", "attachments": [{"url": "u", "duration_in_seconds": 1e12}]})"),
       "item 1: attachment 1 -> duration_in_seconds: 1e+12 is not a duration",
       "attachment 1 -> duration_in_seconds: 1e+12 is not a duration"},
      {Feed(R"({"id": "1", "attachments": [{"mime_type": "audio/mpeg"}]})"),
       "item 1: Required Field Missing. Field: attachment 1 -> url",
       "Required Field Missing. Field: attachment 1 -> url"},
      {Feed(R"({"id": "1", "date_published": "yesterday"})"),
       "item 1: date_published: 'yesterday' is not a valid date and time",
       "date_published: 'yesterday' is not a valid date and time"},
      {Feed(R"({"title": "no id"})"), "item 1: Required Field Missing. Field: item -> id",
       "Required Field Missing. Field: item -> id"},
      {Feed(R"({"id": null, "title": "null id"})"),
       "item 1: Required Field Missing. Field: item -> id",
       "Required Field Missing. Field: item -> id"},
      {Feed(R"({"id": true, "title": "t"})"), "item 1: id is true or false, not a string",
       "id is true or false, not a string"},
      {Feed(R"({"id": "1", "title": 7})"), "item 1: title is a number, not a string",
       "title is a number, not a string"},
      {Feed(R"({"id": "1", "tags": "news"})"), "item 1: tags is a string, not an array",
       "tags is a string, not an array"},
      {Feed(R"({"id": "1", "title": "a", "title": "b"})"), "item 1: title repeated",
       "title repeated"},
      {Feed("7"), "item 1: item is a number, not an object", "item is a number, not an object"},
      {Feed("", R"("title": "T", "hubs": [{"type": "WebSub"}])"),
       "channel: Required Field Missing. Field: hub 1 -> url",
       "Required Field Missing. Field: hub 1 -> url"},
      {Feed("", R"("title": "T", "authors": {"name": "x"})"),
       "channel: authors is an object, not an array", "authors is an object, not an array"},
      {Feed("", R"("title": "T", "language": ["en"])"),
       "channel: language is an array, not a string", "language is an array, not a string"},
      {Feed("", R"("home_page_url": "h")"), "channel: Required Field Missing. Field: title",
       "Required Field Missing. Field: title"},
      {Feed("", R"("title": ["T"])"), "channel: title is an array, not a string",
       "title is an array, not a string"},
      {Feed("", R"("title": "T", "expired": "yes")"),
       "channel: expired is a string, not true or false", "expired is a string, not true or false"},
      {Feed("", R"("title": "T", "authors": [{"name": "n", "avatar": 5}])"),
       "channel: author 1 -> avatar is a number, not a string",
       "author 1 -> avatar is a number, not a string"},
      {Feed(R"({"id": "1", "_x": 1, "_y": 2, "_x": 3})"), "item 1: _x repeated", "_x repeated"},
      {Feed(R"({"id": "1", "date_published": "2024-01-01T00:00:00Z", "date_modified": "later"})"),
       "item 1: date_modified: 'later' is not a valid date and time",
       "date_modified: 'later' is not a valid date and time"},
      {Feed(
           R"({"id": "1", "attachments": [{"url": "u"}, {"url": "v", "title": "t", "title": "w"}]})"),
       "item 1: attachment 2 -> title repeated", "attachment 2 -> title repeated"},
      {R"({"version": "https://jsonfeed.org/version/1.1", "title": "T"})",
       "channel: Required Field Missing. Field: items", "Required Field Missing. Field: items"},
      {Feed(R"({"id": "1", "title": "caf)"
            "\xE9"
            R"("})"),
       "JSON Feed: bytes that are not UTF-8 read as U+FFFD", "JSON Feed: bytes that are not UTF-8"},
  };
  for (const auto& c : cases) {
    TSimpleRSS lenient;
    ASSERT_NO_THROW(lenient.LoadFromMemory(c.Document)) << c.Document;
    // ElementsAre with one entry demands exactly one warning, so a fault reported twice, or one
    // that drags a second complaint behind it, fails the row.
    EXPECT_THAT(lenient.Warnings(), ::testing::ElementsAre(c.Warning)) << c.Document;
    TSimpleRSS strict;
    strict.SetStrict(true);
    // A faulty key in a strict read is raised as ESimpleRSSError, while the documents refused
    // whole are expected as ESimpleRSSException. A fresh component is used, so nothing of the
    // lenient read can matter.
    EXPECT_THROW_MSG(strict.LoadFromMemory(c.Document), ESimpleRSSError, c.StrictFailure);
  }
}

// What the warnings above leave: the rest of the item, U+FFFD for the bad byte, nothing made up.
TEST(JSONFeedReader, AFaultyKeyLosesOnlyItself) {
  TSimpleRSS rss;
  // The bad byte sits in an ordinary literal between two raw ones because a raw string would keep
  // \xE9 as four characters. The compiler joins the three pieces into one document.
  rss.LoadFromMemory(Feed(R"({"id": "1", "title": "caf)"
                          "\xE9"
                          R"(", "attachments": [{"url": "u", "size_in_bytes": -5}]})"));
  const TRSSItem& item = *rss.Items()->Items(0);
  // The three bytes EF BF BD are U+FFFD in UTF-8, so the one bad byte grows to three and the
  // letters before it are untouched.
  EXPECT_EQ(item.Title(), "caf\xEF\xBF\xBD");
  EXPECT_EQ(item.Enclosure()->URL(), "u");
  // The rejected size shows differently in the two places: the item's enclosure has a plain number
  // and falls back to 0, while the entry in the list holds an optional and stays empty. Only the
  // latter tells an unknown size from a size of zero.
  EXPECT_EQ(item.Enclosure()->Length(), 0);
  EXPECT_EQ(item.Parts()->Enclosures()->Items(0)->Length(), std::nullopt);
}

// Keys of no version and null values are passed over without a warning, and so are the
// extensions inside authors, attachments and hubs; the feed's and the items' are kept, each
// once, the first time.
TEST(JSONFeedReader, UnknownKeysNullsAndInnerExtensionsArePassedOverSilently) {
  TSimpleRSS rss;
  // The second argument replaces the default keys, so it has to bring the title itself; otherwise
  // the missing title would raise a warning and spoil the check for none.
  rss.LoadFromMemory(Feed(R"({"id": "1", "title": null, "_x": {"title": "no"}, "novel": 1,
                              "summary": null, "attachments": null,
                              "authors": [{"name": "a", "_y": 1}]})",
                          R"("title": "T", "_ext": [1, {"a": "b"}], "future_key": {"x": 1},
                              "hubs": [{"type": "WebSub", "url": "h", "_z": 2}])"));
  EXPECT_TRUE(rss.Warnings().empty()) << rss.Warnings().front();
  // Written back in compact form: the blanks after the commas and colons of the source are gone,
  // the order and the values are the same.
  EXPECT_EQ(rss.Channel()->Extras()->Extensions(), (TRSSExtensions{{"_ext", R"([1,{"a":"b"}])"}}));
  // The extension alone brought the extras into being, so they can exist while expired is still
  // empty. Callers must test the optional even when HasExtras() holds.
  EXPECT_FALSE(rss.Channel()->Extras()->Expired().has_value());
  const TRSSItem& item = *rss.Items()->Items(0);
  // The null title counts as absent, and the "title" inside the extension _x must not leak out
  // into the item.
  EXPECT_EQ(item.Title(), "");
  EXPECT_EQ(item.Extras()->Extensions(), (TRSSExtensions{{"_x", R"({"title":"no"})"}}));
  EXPECT_FALSE(item.Extras()->Modified()->IncludeDate());
  ASSERT_EQ(item.Parts()->Authors()->Count(), 1);
  EXPECT_FALSE(item.Parts()->HasSummary());
  EXPECT_FALSE(item.Parts()->HasEnclosures());
}

// A feed without extensions, expired, user_comment or a second date makes no extras.
TEST(JSONFeedReader, AFeedWithoutExtrasMakesNone) {
  TSimpleRSS rss;
  // The date of change is the only date, so it becomes the item's PubDate and nothing is left over
  // for the extras.
  rss.LoadFromMemory(Feed(R"({"id": "1", "date_modified": "2024-01-01T00:00:00Z"})"));
  EXPECT_FALSE(rss.Channel()->HasExtras());
  EXPECT_FALSE(rss.Items()->Items(0)->HasExtras());
  EXPECT_TRUE(rss.Items()->Items(0)->PubDate()->IncludeDate());
}

// The item event ---------------------------------------------------------------------------------

// Three items and an entry that is no object, then keys of the feed after them.
std::string ThreeItemsThenKeys() {
  std::string document = Feed(
      R"({"id": "1", "title": "one"}, 7, {"id": "2", "title": "two"}, {"id": "3", "title": "three"})");
  // Feed() ends in "]}", so inserting before the last character puts the keys behind the closed
  // items array but still inside the root object. A reader that stopped at the items would miss
  // them.
  document.insert(document.size() - 1, R"(, "description": "after the items", "expired": true)");
  return document;
}

// The titles left in the model, compared below with those the event was told: an item that ends
// the walk is in both.
std::vector<std::string> Titles(const TSimpleRSS& rss) {
  std::vector<std::string> titles;
  for (const TRSSItem* item : *rss.Items()) titles.emplace_back(item->Title());
  return titles;
}

// Stopping ends the reading of items, not of the document: the item told last stays in the list,
// later keys are still read and the parse event still fires.
TEST(JSONFeedReader, TheItemEventSeesEachItemInOrderAndStopKeepsTheFeedsKeys) {
  const struct {
    const char* Shows;
    // Counts the items told to the event, not entries of the array: the second item told is the
    // third entry, since the 7 before it is never told.
    int StopAt;  // 0: never
    std::vector<std::string> Seen;
  } cases[] = {
      {"every item, the entry that is no object told nothing", 0, {"one", "two", "three"}},
      {"stopped at the second", 2, {"one", "two"}},
      {"stopped at the first", 1, {"one"}},
  };
  for (const auto& c : cases) {
    TSimpleRSS rss;
    bool parsed = false;
    rss.SetOnParseXML([&](TSimpleRSS*) { parsed = true; });
    std::vector<std::string> seen;
    rss.SetOnItem([&](const TRSSItem& item) {
      seen.emplace_back(item.Title());
      // The item is already in the list, as its last entry, when the event runs, so a handler may
      // look at the items before it through the component.
      EXPECT_EQ(&item, rss.Items()->Items(rss.Items()->Count() - 1)) << c.Shows;
      EXPECT_TRUE(item.GUID()->Include()) << c.Shows;  // read whole before it is told
      // The title was added just before, so the size is at least 1 here and a StopAt of 0 never
      // matches.
      return static_cast<int>(seen.size()) == c.StopAt ? TItemAction::iaStop
                                                       : TItemAction::iaContinue;
    });
    rss.LoadFromMemory(ThreeItemsThenKeys());
    EXPECT_EQ(seen, c.Seen) << c.Shows;
    EXPECT_EQ(Titles(rss), c.Seen) << c.Shows;
    EXPECT_TRUE(parsed) << c.Shows;
    // The feed's keys after its items are read all the same.
    EXPECT_EQ(rss.Channel()->Required()->Desc(), "after the items") << c.Shows;
    EXPECT_EQ(rss.Channel()->Extras()->Expired(), true) << c.Shows;
    // The entry that is no object is read (and warned of) only when the walk reaches it.
    EXPECT_EQ(rss.Warnings().size(), c.StopAt == 1 ? 0u : 1u) << c.Shows;
  }
}

// Unlike a refused document, a read broken off by the handler does not restore the earlier model:
// what was read up to then remains.
TEST(JSONFeedReader, AnExceptionOfTheItemEventEndsTheReadAndIsPassedOn) {
  TSimpleRSS rss;
  rss.SetOnItem([](const TRSSItem& item) -> TItemAction {
    // The type is none of the component's own, so catching it with its text shows that the
    // exception arrives as thrown and is not wrapped.
    if (item.Title() == "two") throw std::runtime_error("enough");
    return TItemAction::iaContinue;
  });
  EXPECT_THROW_MSG(rss.LoadFromMemory(ThreeItemsThenKeys()), std::runtime_error, "enough");
  // The item whose event threw was added before the event ran and is kept; the third is never
  // reached.
  EXPECT_EQ(Titles(rss), (std::vector<std::string>{"one", "two"}));
}

}  // namespace
}  // namespace simplerss
