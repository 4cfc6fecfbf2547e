// Tests of the JSON Feed writer: the exact document of a model built in code, the stand-ins for
// what JSON Feed requires, and where the text goes.
#include <gtest/gtest.h>

#include <string>

#include "feed/simple_rss.h"
#include "tests/support/exception_message.h"
#include "tests/write/write_test_support.h"

namespace simplerss {
namespace {

std::string Written(TSimpleRSS& rss) {
  kestrel::testing::Generate(rss, kestrel::testing::fmJSON);
  return rss.JSONDocument();
}

TEST(JSONFeedWriter, WritesEachModelFieldUnderItsKey) {
  TSimpleRSS rss;
  TRSSChannel& channel = *rss.Channel();
  channel.Required()->SetTitle("Field Notes");
  channel.Required()->SetLink("https://notes.example.org/");
  channel.Required()->SetDesc("Short notes");
  channel.Optional()->SetLanguage(langDE);
  channel.Optional()->Image()->SetInclude(true);
  channel.Optional()->Image()->Required()->SetURL("https://notes.example.org/icon.png");
  TRSSPerson* author = channel.Authors()->Add();
  author->SetName("Ines");
  author->SetURI("https://notes.example.org/ines");
  author->SetAvatar("https://notes.example.org/ines.png");
  channel.Extras()->SetExpired(true);
  channel.Extras()->SetUserComment("Read me with a feed reader");
  channel.Extras()->Extensions() = {{"_notes", R"({"level":[1,2.5]})"}, {"_flag", "false"}};
  TRSSLink* hub = channel.Links()->Add();
  hub->SetRel("hub");
  hub->SetHref("https://hub.example.org/");
  TRSSLink* self = channel.Links()->Add();
  self->SetRel("self");
  self->SetHref("https://notes.example.org/feed.json");

  TRSSItem* item = rss.Items()->Add();
  item->GUID()->SetGUID("note-1");
  item->GUID()->SetInclude(true);
  item->SetTitle("Rain");
  item->SetLink("https://notes.example.org/rain");
  TRSSText* content = item->Parts()->Content();
  content->SetValue("<p>Rain</p>");
  content->SetType("html");
  content->SetInclude(true);
  item->SetDescription("Rain, plainly");
  item->PubDate()->SetDateTime(kestrel::testing::SampleDate());
  item->PubDate()->SetTimeZone("+02:00");
  item->Extras()->Modified()->SetDateTime(kestrel::testing::SampleDate(30));
  item->Extras()->Modified()->SetTimeZone("Z");
  item->Extras()->Extensions() = {{"_mood", R"("glad")"}};
  item->Categories()->Add()->SetTitle("weather");
  TRSSPerson* writer = item->Parts()->Authors()->Add();
  writer->SetEMail("ines@notes.example.org");
  TRSSFile* file = item->Parts()->Enclosures()->Add();
  file->SetURL("https://notes.example.org/rain.mp3");
  file->SetType("audio/mpeg");
  file->SetLength(1200);
  // The episode's duration goes to the first attachment, which has none of its own.
  item->iTunes()->Duration()->SetDuration("0:01:05");
  TRSSFile* second = item->Parts()->Enclosures()->Add();
  second->SetURL("https://notes.example.org/rain.ogg");
  second->SetDuration(64.5);
  item->Parts()->MediaThumbnails()->Add()->SetURL("https://notes.example.org/rain.jpg");

  EXPECT_EQ(Written(rss), R"({
  "version": "https://jsonfeed.org/version/1.1",
  "title": "Field Notes",
  "home_page_url": "https://notes.example.org/",
  "feed_url": "https://notes.example.org/feed.json",
  "description": "Short notes",
  "user_comment": "Read me with a feed reader",
  "icon": "https://notes.example.org/icon.png",
  "author": {
    "name": "Ines",
    "url": "https://notes.example.org/ines",
    "avatar": "https://notes.example.org/ines.png"
  },
  "authors": [
    {
      "name": "Ines",
      "url": "https://notes.example.org/ines",
      "avatar": "https://notes.example.org/ines.png"
    }
  ],
  "language": "de",
  "expired": true,
  "hubs": [
    {
      "type": "WebSub",
      "url": "https://hub.example.org/"
    }
  ],
  "items": [
    {
      "id": "note-1",
      "url": "https://notes.example.org/rain",
      "title": "Rain",
      "content_html": "<p>Rain</p>",
      "content_text": "Rain, plainly",
      "image": "https://notes.example.org/rain.jpg",
      "date_published": "2004-05-12T10:20:30+02:00",
      "date_modified": "2004-05-12T10:50:30Z",
      "author": {
        "url": "mailto:ines@notes.example.org"
      },
      "authors": [
        {
          "url": "mailto:ines@notes.example.org"
        }
      ],
      "tags": [
        "weather"
      ],
      "attachments": [
        {
          "url": "https://notes.example.org/rain.mp3",
          "mime_type": "audio/mpeg",
          "size_in_bytes": 1200,
          "duration_in_seconds": 65
        },
        {
          "url": "https://notes.example.org/rain.ogg",
          "duration_in_seconds": 64.5
        }
      ],
      "_mood": "glad"
    }
  ],
  "_notes": {
    "level": [
      1,
      2.5
    ]
  },
  "_flag": false
}
)");
}

// An extension set by a program must be one a reader takes back: a key beginning with "_",
// given once, and a JSON value. Anything else fails the write, naming it.
TEST(JSONFeedWriter, AnExtensionThatIsNoneFailsWithItsName) {
  const struct {
    TRSSExtension Extension;
    const char* Failure;
  } cases[] = {
      {{"title", R"("x")"}, "JSON Feed: the extension key 'title' does not begin with _"},
      {{"_x", "{oops"}, "JSON Feed: the extension _x is not JSON: {oops"},
      {{"_x", ""}, "JSON Feed: the extension _x is not JSON: "},
  };
  for (const auto& c : cases) {
    TSimpleRSS rss;
    rss.Items()->Add()->SetTitle("t");
    rss.Items()->Items(0)->Extras()->Extensions() = {c.Extension};
    EXPECT_THROW_MSG(Written(rss), ESimpleRSSException, c.Failure);
    TSimpleRSS feed;
    feed.Channel()->Extras()->Extensions() = {c.Extension};
    EXPECT_THROW_MSG(Written(feed), ESimpleRSSException, c.Failure);
  }
  TSimpleRSS twice;
  twice.Channel()->Extras()->Extensions() = {{"_x", "1"}, {"_y", "2"}, {"_x", "3"}};
  EXPECT_THROW_MSG(Written(twice), ESimpleRSSException,
                   "JSON Feed: the extension _x is given twice");
}

// A description alone goes out as text when it cannot hold markup, as HTML otherwise (RSS
// descriptions carry HTML in text); only items with a title or a description are written.
TEST(JSONFeedWriter, ADescriptionAloneIsTextOrHTMLByWhatItHolds) {
  TSimpleRSS rss;
  rss.Items()->Add()->SetDescription("plain words");
  rss.Items()->Add()->SetDescription("a <b>bold</b> word");
  rss.Items()->Add()->SetComments("neither title nor description");
  TRSSItem* html = rss.Items()->Add();
  html->SetDescription("no markup, yet HTML");
  html->SetContentType(ctHTML);
  TSimpleRSS copy;
  copy.LoadFromMemory(Written(rss));
  ASSERT_EQ(copy.Items()->Count(), 3);
  const struct {
    const char* Type;
    const char* Text;
  } expected[] = {
      {"text", "plain words"}, {"html", "a <b>bold</b> word"}, {"html", "no markup, yet HTML"}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(copy.Items()->Items(i)->Parts()->Content()->Type(), expected[i].Type) << i;
    EXPECT_EQ(copy.Items()->Items(i)->Description(), expected[i].Text) << i;
  }
}

// JSON Feed requires an id: the GUID, else the link, else one named by the item's texts and
// date, the same on every run.
TEST(JSONFeedWriter, AnItemWithoutGUIDGetsItsLinkOrANamedIdentifier) {
  TSimpleRSS rss;
  TRSSItem* linked = rss.Items()->Add();
  linked->SetTitle("linked");
  linked->SetLink("https://example.org/a");
  rss.Items()->Add()->SetTitle("alone");
  rss.Items()->Add()->SetTitle("alone too");
  TSimpleRSS copy;
  copy.LoadFromMemory(Written(rss));
  EXPECT_TRUE(copy.Warnings().empty());
  EXPECT_EQ(copy.Items()->Items(0)->GUID()->GUID(), "https://example.org/a");
  const std::string named(copy.Items()->Items(1)->GUID()->GUID());
  EXPECT_EQ(named.rfind("urn:uuid:", 0), 0u) << named;
  EXPECT_NE(copy.Items()->Items(2)->GUID()->GUID(), named);
  TSimpleRSS again;
  again.LoadFromMemory(Written(rss));
  EXPECT_EQ(again.Items()->Items(1)->GUID()->GUID(), named);
}

// Bytes that are not UTF-8 cannot be JSON text: they go out as U+FFFD.
TEST(JSONFeedWriter, InvalidUTF8InTheModelIsWrittenAsReplacementCharacters) {
  TSimpleRSS rss;
  rss.Channel()->Required()->SetTitle("caf\xE9 \xF0\x9F\x8C\xA7");
  const std::string text = Written(rss);
  EXPECT_NE(text.find("\"title\": \"caf\xEF\xBF\xBD \xF0\x9F\x8C\xA7\""), std::string::npos)
      << text;
  TSimpleRSS copy;
  copy.LoadFromMemory(text);
  EXPECT_TRUE(copy.Warnings().empty());
}

// The JSON text and the XML document replace each other: each writer empties the other's.
TEST(JSONFeedWriter, TheTextIsTheComponentsJSONDocumentAndTheXMLFileIsEmptied) {
  TSimpleRSS rss;
  rss.Channel()->Required()->SetTitle("T");
  kestrel::testing::Generate(rss, kestrel::testing::fmRSS);
  ASSERT_TRUE(rss.XMLFile()->DocumentElement());
  EXPECT_EQ(Written(rss).rfind("{\n  \"version\": \"https://jsonfeed.org/version/1.1\",\n", 0), 0u);
  EXPECT_FALSE(rss.XMLFile()->DocumentElement());
  EXPECT_EQ(rss.XMLType(), xtRSS);  // the writers leave the format read alone
  kestrel::testing::Generate(rss, kestrel::testing::fmAtom);
  EXPECT_EQ(rss.JSONDocument(), "");
  EXPECT_TRUE(rss.XMLFile()->DocumentElement());
}

}  // namespace
}  // namespace simplerss
