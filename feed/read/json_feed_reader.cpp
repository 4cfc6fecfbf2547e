// The JSON Feed reader (TSimpleParserJSONFeed::Parse): JSON Feed 1.0 and 1.1 parsed with
// simdjson, which checks the whole document (syntax, UTF-8, number ranges, depth) before one
// field is read, then mapped onto the model by tables of keys. Where each key goes is said in
// doc/library.md ("JSON Feed"); the limits and messages in feed_component.h.
#include <simdjson.h>

#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "feed/feed_component.h"
#include "feed/json_feed_p.h"
#include "feed/model/simple_rss_const.h"
#include "feed/read/json_values_p.h"
#include "feed/read/kept_texts_p.h"

namespace simplerss {

namespace {

using namespace json_feed;
using simdjson::dom::key_value_pair;

// Extensions -----------------------------------------------------------------------------------

// A key beginning with "_" is kept with its value as compact JSON, once: a key that comes again
// is the warning "<key> repeated", as a defined key is. One reader per object; the keys seen
// are looked up in a set only from the second one on, so an object with none or one pays
// nothing for it. The set holds views of the parsed document's keys, which last the read.
class TExtensionReader {
 public:
  explicit TExtensionReader(TJSONReading& reading) : FReading(reading) {}

  void operator()(const key_value_pair& field, TRSSExtensions& kept) {
    if (FCount == 1) FKeys.insert(FFirst);
    if (FCount >= 1 && !FKeys.insert(field.key).second)
      return FReading.Warn(std::string(field.key) + " repeated");
    if (FCount++ == 0) FFirst = field.key;
    kept.push_back({std::string(field.key), simdjson::minify(field.value)});
  }

 private:
  TJSONReading& FReading;
  std::size_t FCount = 0;
  std::string_view FFirst;
  std::unordered_set<std::string_view> FKeys;
};

// People ---------------------------------------------------------------------------------------

// An author object: name, url (kept as the person's URI) and avatar. An author with none of
// them is left out.
void ReadPerson(TJSONReading& reading, element value, const TPath& path, TRSSPeople* people) {
  const std::optional<element> typed = Typed(reading, value, element_type::OBJECT, path);
  if (!typed) return;
  struct TPerson {
    const TPath& Path;
    std::string_view Name, URL, Avatar;
  } person{path, {}, {}, {}};
  static constexpr TKeyRow<TPerson> kRows[] = {
      TextRow<"name", &TPerson::Name>(),
      TextRow<"url", &TPerson::URL>(),
      TextRow<"avatar", &TPerson::Avatar>(),
  };
  ReadKeys<kRows>(reading, object(*typed), path, person);
  if (person.Name.empty() && person.URL.empty() && person.Avatar.empty()) return;
  TRSSPerson* added = people->Add();
  added->SetName(std::string(person.Name));
  added->SetURI(std::string(person.URL));
  added->SetAvatar(std::string(person.Avatar));
}

// authors (1.1) is an array of people; author (1.0) one person, read only when authors is
// absent, as JSON Feed 1.1 asks.
struct TAuthors {
  std::optional<element> Authors, Author;
};

void ReadAuthors(TJSONReading& reading, const TAuthors& found, TRSSPeople* people) {
  if (found.Authors) {
    ForEach(reading, *found.Authors, {"authors"}, [&](element entry, std::size_t number) {
      ReadPerson(reading, entry, {"author", number}, people);
    });
  } else if (found.Author) {
    ReadPerson(reading, *found.Author, {"author"}, people);
  }
}

// Links ----------------------------------------------------------------------------------------

TRSSLink* AddLink(TRSSLinks* links, std::string_view rel, std::string_view href) {
  TRSSLink* link = links->Add();
  link->SetRel(std::string(rel));
  link->SetHref(std::string(href));
  return link;
}

// Items ----------------------------------------------------------------------------------------

// What an item's keys give before they are put in place: the two bodies, the two dates and the
// author keys depend on each other.
struct TItemRead {
  TRSSItem* Item = nullptr;
  std::optional<std::string_view> HTML, Text;
  TAuthors Authors;
  bool HasId = false;
  bool HasPublished = false;
  std::optional<element> Modified;
};

void ReadAttachment(TJSONReading& reading, element value, std::size_t number, TRSSItem* item) {
  const TPath path{"attachment", number};
  const std::optional<element> typed = Typed(reading, value, element_type::OBJECT, path);
  if (!typed) return;
  struct TAttachment {
    const TPath& Path;
    std::string_view URL, Type, Title;
    std::optional<std::int64_t> Size;
    std::optional<double> Duration;
  } attachment{path, {}, {}, {}, {}, {}};
  static constexpr TKeyRow<TAttachment> kRows[] = {
      TextRow<"url", &TAttachment::URL>(),
      TextRow<"mime_type", &TAttachment::Type>(),
      TextRow<"title", &TAttachment::Title>(),
      {"size_in_bytes",
       [](TJSONReading& r, element v, TAttachment& a) {
         a.Size = Count(r, v, a.Path / "size_in_bytes", "a number of bytes");
       }},
      {"duration_in_seconds",
       [](TJSONReading& r, element v, TAttachment& a) {
         a.Duration = Seconds(r, v, a.Path / "duration_in_seconds");
       }},
  };
  ReadKeys<kRows>(reading, object(*typed), path, attachment);
  if (attachment.URL.empty()) return reading.Warn(RequiredMissing(path.Text() + " -> url"));
  TRSSItemParts* parts = item->Parts();
  TRSSFile* file = parts->Enclosures()->Add();
  file->SetURL(std::string(attachment.URL));
  file->SetType(std::string(attachment.Type));
  file->SetLength(attachment.Size);
  file->SetDuration(attachment.Duration);
  // A title, which a file has no place for, is kept on an enclosure link of the address.
  if (!attachment.Title.empty()) {
    TRSSLink* link = AddLink(parts->Links(), "enclosure", attachment.URL);
    link->SetType(std::string(attachment.Type));
    link->SetLength(attachment.Size);
    link->SetTitle(std::string(attachment.Title));
  }
  TRSSItemEnclosure* enclosure = item->Enclosure();
  if (!enclosure->Include()) {
    enclosure->SetInclude(true);
    enclosure->SetURL(std::string(attachment.URL));
    enclosure->SetEnclosureType(std::string(attachment.Type));
    enclosure->SetLength(attachment.Size.value_or(0));
    // The first attachment's length of play is the episode's, as a podcast states it.
    if (attachment.Duration) {
      // Whole seconds, as the iTunes reader keeps them (a fraction is dropped).
      const auto seconds = static_cast<long long>(*attachment.Duration);
      TiTunesDuration* duration = item->iTunes()->Duration();
      duration->SetHour(static_cast<int>(seconds / 3600));
      duration->SetMinute(static_cast<int>(seconds / 60 % 60));
      duration->SetSecond(static_cast<int>(seconds % 60));
    }
  }
}

template <void (TRSSItem::*Set)(TText)>
void ItemText(TJSONReading& reading, element value, std::string_view key, TItemRead& read) {
  if (std::optional<std::string_view> text = Text(reading, value, {key}))
    (read.Item->*Set)(TKeep(read.Item)(*text));
}

// A text kept on an item link of rel.
void ItemLink(TJSONReading& reading, element value, std::string_view key, std::string_view rel,
              TItemRead& read) {
  if (std::optional<std::string_view> text = Text(reading, value, {key}))
    AddLink(read.Item->Parts()->Links(), rel, *text);
}

constexpr TKeyRow<TItemRead> kItemRows[] = {
    // JSON Feed asks readers to take an id of another type as its text; a null one is none.
    {"id",
     [](TJSONReading& r, element v, TItemRead& read) {
       if (v.is_null()) return;
       read.HasId = true;  // a faulty one has a warning of its own
       std::string id;
       if (v.is_string())
         id = std::string(std::string_view(v));
       else if (IsNumber(v.type()))
         id = NumberText(v);
       else
         return r.Warn("id is " + std::string(TypeName(v.type())) + ", not a string");
       read.Item->GUID()->SetInclude(true);
       read.Item->GUID()->SetGUID(id);
     }},
    {"url", [](TJSONReading& r, element v,
               TItemRead& read) { ItemText<&TRSSItem::SetLink>(r, v, "url", read); }},
    {"external_url", [](TJSONReading& r, element v,
                        TItemRead& read) { ItemLink(r, v, "external_url", kExternalRel, read); }},
    {"title", [](TJSONReading& r, element v,
                 TItemRead& read) { ItemText<&TRSSItem::SetTitle>(r, v, "title", read); }},
    {"content_html",
     [](TJSONReading& r, element v, TItemRead& read) { read.HTML = Text(r, v, {"content_html"}); }},
    {"content_text",
     [](TJSONReading& r, element v, TItemRead& read) { read.Text = Text(r, v, {"content_text"}); }},
    {"summary",
     [](TJSONReading& r, element v, TItemRead& read) {
       if (std::optional<std::string_view> text = Text(r, v, {"summary"})) {
         TRSSText* summary = read.Item->Parts()->Summary();
         summary->SetValue(std::string(*text));
         summary->SetInclude(true);
       }
     }},
    {"image",
     [](TJSONReading& r, element v, TItemRead& read) {
       if (std::optional<std::string_view> text = Text(r, v, {"image"}))
         read.Item->Parts()->MediaThumbnails()->Add()->SetURL(std::string(*text));
     }},
    {"banner_image", [](TJSONReading& r, element v,
                        TItemRead& read) { ItemLink(r, v, "banner_image", kBannerRel, read); }},
    {"date_published",
     [](TJSONReading& r, element v, TItemRead& read) {
       read.HasPublished = ReadDate(r, v, {"date_published"}, read.Item->PubDate());
     }},
    {"date_modified", [](TJSONReading&, element v, TItemRead& read) { read.Modified = v; }},
    {"authors", [](TJSONReading&, element v, TItemRead& read) { read.Authors.Authors = v; }},
    {"author", [](TJSONReading&, element v, TItemRead& read) { read.Authors.Author = v; }},
    {"tags",
     [](TJSONReading& r, element v, TItemRead& read) {
       ForEach(r, v, {"tags"}, [&](element tag, std::size_t number) {
         if (std::optional<std::string_view> text = Text(r, tag, {"tag", number}))
           read.Item->Categories()->Add()->SetTitle(std::string(*text));
       });
     }},
    {"language",
     [](TJSONReading& r, element v, TItemRead& read) {
       if (std::optional<std::string_view> text = Text(r, v, {"language"}))
         read.Item->Parts()->SetLanguage(std::string(*text));
     }},
    {"attachments",
     [](TJSONReading& r, element v, TItemRead& read) {
       ForEach(r, v, {"attachments"}, [&](element entry, std::size_t number) {
         ReadAttachment(r, entry, number, read.Item);
       });
     }},
};

// The bodies: content_html is the content (kind "html") and the description; content_text,
// alone, is both (kind "text"); beside content_html it is the description, as plain text.
void PlaceBodies(TItemRead& read) {
  TRSSItem* item = read.Item;
  if (read.HTML) {
    TRSSText* content = item->Parts()->Content();
    content->SetValue(std::string(*read.HTML));
    content->SetType("html");
    content->SetInclude(true);
    if (read.Text) {
      item->SetDescription(std::string(*read.Text));
    } else {
      item->ShareDescription(content);
      item->SetContentType(ctHTML);
    }
  } else if (read.Text) {
    TRSSText* content = item->Parts()->Content();
    content->SetValue(std::string(*read.Text));
    content->SetInclude(true);
    item->ShareDescription(content);
  }
}

void ReadItem(TJSONReading& reading, element value, std::size_t number, TRSSItems* items) {
  reading.AtItem(number);
  const std::optional<element> typed = Typed(reading, value, element_type::OBJECT, {"item"});
  if (!typed) return;
  TItemRead read;
  read.Item = items->Add();
  TExtensionReader extensions(reading);
  ReadKeys<kItemRows>(reading, object(*typed), {}, read, [&](const key_value_pair& field) {
    if (field.key.starts_with('_')) extensions(field, read.Item->Extras()->Extensions());
  });
  if (!read.HasId) reading.Warn(RequiredMissing("item -> id"));
  PlaceBodies(read);
  // The date of publication is the item's date; that of the last change beside it is kept
  // apart, and alone stands in for it.
  if (read.Modified)
    ReadDate(reading, *read.Modified, {"date_modified"},
             read.HasPublished ? read.Item->Extras()->Modified() : read.Item->PubDate());
  if (read.Authors.Authors || read.Authors.Author) {
    TRSSPeople* people = read.Item->Parts()->Authors();
    ReadAuthors(reading, read.Authors, people);
    if (people->Count() > 0) {
      const TRSSPerson* first = people->Items(0);
      read.Item->Author()->SetName(first->Name());
      read.Item->Author()->SetURL(first->URI());
    }
  }
}

// The items in document order, each told to the item event once read; iaStop ends the walk.
void ReadItems(TJSONReading& reading, element value, TSimpleRSS* simpleRSS) {
  TRSSItems* items = simpleRSS->Items();
  const TItemEvent& event = simpleRSS->OnItem();
  const std::optional<element> typed = Typed(reading, value, element_type::ARRAY, {"items"});
  if (!typed) return;
  std::size_t number = 0;
  for (const element entry : array(*typed)) {
    const std::size_t before = items->Count();
    ReadItem(reading, entry, ++number, items);
    // An entry that is no object makes no item, so it is told nothing.
    if (event && items->Count() > before &&
        event(*items->Items(items->Count() - 1)) == TItemAction::iaStop)
      break;
  }
  reading.AtChannel();
}

// The feed -------------------------------------------------------------------------------------

struct TFeedRead {
  TSimpleRSS* SimpleRSS = nullptr;
  TAuthors Authors;
  std::optional<std::string_view> Icon;
  bool HasTitle = false;
  bool HasItems = false;
};

TRSSChannel* Channel(TFeedRead& read) { return read.SimpleRSS->Channel(); }

template <void (TRSSChannelReq::*Set)(TText)>
void ChannelText(TJSONReading& reading, element value, std::string_view key, TFeedRead& read) {
  if (std::optional<std::string_view> text = Text(reading, value, {key}))
    (Channel(read)->Required()->*Set)(*text);
}

void AddChannelLink(TJSONReading& reading, element value, std::string_view key,
                    std::string_view rel, TFeedRead& read) {
  if (std::optional<std::string_view> text = Text(reading, value, {key}))
    AddLink(Channel(read)->Links(), rel, *text);
}

void ReadHub(TJSONReading& reading, element value, std::size_t number, TRSSLinks* links) {
  const TPath path{"hub", number};
  const std::optional<element> typed = Typed(reading, value, element_type::OBJECT, path);
  if (!typed) return;
  struct THub {
    const TPath& Path;
    std::string_view Type, URL;
  } found{path, {}, {}};
  static constexpr TKeyRow<THub> kRows[] = {
      TextRow<"type", &THub::Type>(),
      TextRow<"url", &THub::URL>(),
  };
  ReadKeys<kRows>(reading, object(*typed), path, found);
  if (found.URL.empty()) return reading.Warn(RequiredMissing(path.Text() + " -> url"));
  // The hub's protocol ("WebSub", "rssCloud") is the link's title.
  AddLink(links, "hub", found.URL)->SetTitle(std::string(found.Type));
}

constexpr TKeyRow<TFeedRead> kFeedRows[] = {
    {"title",
     [](TJSONReading& r, element v, TFeedRead& read) {
       read.HasTitle = !v.is_null();  // a faulty one has a warning of its own
       ChannelText<&TRSSChannelReq::SetTitle>(r, v, "title", read);
     }},
    {"home_page_url",
     [](TJSONReading& r, element v, TFeedRead& read) {
       ChannelText<&TRSSChannelReq::SetLink>(r, v, "home_page_url", read);
     }},
    {"feed_url", [](TJSONReading& r, element v,
                    TFeedRead& read) { AddChannelLink(r, v, "feed_url", "self", read); }},
    {"description",
     [](TJSONReading& r, element v, TFeedRead& read) {
       ChannelText<&TRSSChannelReq::SetDesc>(r, v, "description", read);
     }},
    {"user_comment",
     [](TJSONReading& r, element v, TFeedRead& read) {
       if (std::optional<std::string_view> text = Text(r, v, {"user_comment"}))
         Channel(read)->Extras()->SetUserComment(std::string(*text));
     }},
    {"next_url", [](TJSONReading& r, element v,
                    TFeedRead& read) { AddChannelLink(r, v, "next_url", "next", read); }},
    {"icon", [](TJSONReading& r, element v, TFeedRead& read) { read.Icon = Text(r, v, {"icon"}); }},
    {"favicon", [](TJSONReading& r, element v,
                   TFeedRead& read) { AddChannelLink(r, v, "favicon", kFaviconRel, read); }},
    {"authors", [](TJSONReading&, element v, TFeedRead& read) { read.Authors.Authors = v; }},
    {"author", [](TJSONReading&, element v, TFeedRead& read) { read.Authors.Author = v; }},
    {"language",
     [](TJSONReading& r, element v, TFeedRead& read) {
       if (std::optional<std::string_view> code = Text(r, v, {"language"})) {
         TRSSChannelOpt* optional = Channel(read)->Optional();
         optional->SetLanguage(StrToLanguage(std::string(*code)));
         if (optional->Language() == langX) optional->SetXLang(std::string(*code));
       }
     }},
    {"expired",
     [](TJSONReading& r, element v, TFeedRead& read) {
       if (std::optional<bool> expired = Flag(r, v, {"expired"}))
         Channel(read)->Extras()->SetExpired(expired);
     }},
    {"hubs",
     [](TJSONReading& r, element v, TFeedRead& read) {
       ForEach(r, v, {"hubs"}, [&](element hub, std::size_t number) {
         ReadHub(r, hub, number, Channel(read)->Links());
       });
     }},
    {"items",
     [](TJSONReading& r, element v, TFeedRead& read) {
       read.HasItems = true;
       ReadItems(r, v, read.SimpleRSS);
     }},
};

// The channel image from the icon: RSS asks an image for a title and a link, which are the
// feed's own.
void PlaceIcon(TFeedRead& read) {
  if (!read.Icon) return;
  TRSSChannel* channel = Channel(read);
  TRSSImage* image = channel->Optional()->Image();
  image->Required()->SetURL(std::string(*read.Icon));
  image->Required()->SetTitle(channel->Required()->StoredTitle());
  image->Required()->SetLink(channel->Required()->StoredLink());
  image->SetInclude(true);
}

// "1" or "1.1" from a JSON Feed version URL (http or https); nothing for any other text.
std::optional<std::string_view> VersionOf(std::string_view url) {
  for (const std::string_view prefix :
       {"https://jsonfeed.org/version/", "http://jsonfeed.org/version/"})
    if (url.starts_with(prefix) && url.size() > prefix.size()) return url.substr(prefix.size());
  return std::nullopt;
}

}  // namespace

void TSimpleParserJSONFeed::Parse() {
  std::string& text = JSONDocument();
  if (text.size() > json_feed::kMaxBytes) Fail("the document is larger than 64 MiB");
  // The parser reads up to SIMDJSON_PADDING bytes past the end; the component's loads leave
  // that room, so nothing is copied here.
  text.reserve(text.size() + simdjson::SIMDJSON_PADDING);
  simdjson::dom::parser parser;
  if (const simdjson::error_code error = parser.allocate(text.size(), json_feed::kMaxDepth))
    FailParse(error);
  element root;
  simdjson::error_code error = parser.parse(text.data(), text.size(), false).get(root);
  // The parser checks UTF-8 as it goes: only a document that fails it is repaired and parsed
  // again, so a valid one is read in one pass.
  std::vector<std::string> repairs;
  if (error == simdjson::UTF8_ERROR) {
    if (FSimpleRSS->Strict()) Fail("bytes that are not UTF-8");
    text = RepairedUTF8(text);
    repairs.emplace_back("JSON Feed: bytes that are not UTF-8 read as U+FFFD");
    text.reserve(text.size() + simdjson::SIMDJSON_PADDING);
    error = parser.allocate(text.size(), json_feed::kMaxDepth);
    if (!error) error = parser.parse(text.data(), text.size(), false).get(root);
  }
  if (error) FailParse(error);
  // The loads read only a text that starts with '{' as JSON, so the root is an object.
  object feed;
  std::string_view versionURL;
  if (root.get(feed) || feed["version"].get(versionURL))
    throw ESimpleRSSException("unkown format: JSON without a JSON Feed version");
  const std::optional<std::string_view> version = VersionOf(versionURL);
  if (!version)
    throw ESimpleRSSException("unkown format: JSON Feed version " + std::string(versionURL));

  // A JSON Feed: from here on the model is the feed's.
  FSimpleRSS->SetChannel(std::make_unique<TRSSChannel>());
  FSimpleRSS->SetItems(std::make_unique<TRSSItems>(FSimpleRSS));
  FSimpleRSS->SetXMLType(xtJSONFeed);
  FSimpleRSS->SetVersion(std::string(*version));
  Warnings() = std::move(repairs);
  TJSONReading reading(Warnings(), FSimpleRSS->Strict());
  TFeedRead read;
  read.SimpleRSS = FSimpleRSS;
  TExtensionReader extensions(reading);
  ReadKeys<kFeedRows>(reading, feed, {}, read, [&](const key_value_pair& field) {
    if (field.key.starts_with('_'))
      extensions(field, FSimpleRSS->Channel()->Extras()->Extensions());
  });
  reading.AtChannel();
  if (!read.HasTitle) reading.Warn(RequiredMissing("title"));
  if (!read.HasItems) reading.Warn(RequiredMissing("items"));
  ReadAuthors(reading, read.Authors, FSimpleRSS->Channel()->Authors());
  PlaceIcon(read);
}

}  // namespace simplerss
