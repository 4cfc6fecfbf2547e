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
#include <vector>

#include "feed/feed_component.h"
#include "feed/json_feed_p.h"
#include "feed/model/simple_rss_const.h"
#include "feed/read/json_values_p.h"
#include "feed/read/kept_texts_p.h"

namespace simplerss {

namespace {

using namespace json_feed;

// People ---------------------------------------------------------------------------------------

// An author object: name and url (kept as the person's URI); the avatar has no place in the
// model. An author with neither is left out.
void ReadPerson(TJSONReading& reading, element value, std::string_view path, TRSSPeople* people,
                const TKeep& keep) {
  const std::optional<element> typed = Typed(reading, value, element_type::OBJECT, path);
  if (!typed) return;
  struct TPerson {
    std::string_view Name, URL;
  } person;
  static constexpr TKeyRow<TPerson> kRows[] = {
      {"name",
       [](TJSONReading& r, element v, TPerson& p) {
         if (auto text = TextView(r, v, "name")) p.Name = *text;
       }},
      {"url",
       [](TJSONReading& r, element v, TPerson& p) {
         if (auto text = TextView(r, v, "url")) p.URL = *text;
       }},
  };
  ReadKeys(reading, object(*typed), kRows, path, person);
  if (person.Name.empty() && person.URL.empty()) return;
  TRSSPerson* added = people->Add();
  added->SetName(keep(person.Name));
  added->SetURI(keep(person.URL));
}

// authors (1.1) is an array of people; author (1.0) one person, read only when authors is
// absent, as JSON Feed 1.1 asks.
struct TAuthors {
  std::optional<element> Authors, Author;
};

void ReadAuthors(TJSONReading& reading, const TAuthors& found, TRSSPeople* people,
                 const TKeep& keep) {
  if (found.Authors) {
    ForEach(reading, *found.Authors, "authors", [&](element entry, std::size_t number) {
      ReadPerson(reading, entry, "author " + std::to_string(number), people, keep);
    });
  } else if (found.Author) {
    ReadPerson(reading, *found.Author, "author", people, keep);
  }
}

// Links ----------------------------------------------------------------------------------------

TRSSLink* AddLink(TRSSLinks* links, TText rel, TText href) {
  TRSSLink* link = links->Add();
  link->SetRel(std::move(rel));
  link->SetHref(std::move(href));
  return link;
}

// Items ----------------------------------------------------------------------------------------

// What an item's keys give before they are put in place: the two bodies and the author keys
// depend on each other.
struct TItemRead {
  TRSSItem* Item = nullptr;
  std::optional<std::string_view> HTML, Text;
  TAuthors Authors;
  bool HasId = false;
  bool HasPublished = false;
  std::optional<element> Modified;
};

void ReadAttachment(TJSONReading& reading, element value, std::size_t number, TRSSItem* item) {
  const std::string path = "attachment " + std::to_string(number);
  const std::optional<element> typed = Typed(reading, value, element_type::OBJECT, path);
  if (!typed) return;
  struct TAttachment {
    std::string Path, URL, Type, Title;
    std::optional<std::int64_t> Size;
    std::optional<double> Duration;
  } attachment{path, {}, {}, {}, {}, {}};
  static constexpr TKeyRow<TAttachment> kRows[] = {
      {"url",
       [](TJSONReading& r, element v, TAttachment& a) { TextInto(r, v, a.Path, "url", a.URL); }},
      {"mime_type", [](TJSONReading& r, element v,
                       TAttachment& a) { TextInto(r, v, a.Path, "mime_type", a.Type); }},
      {"title", [](TJSONReading& r, element v,
                   TAttachment& a) { TextInto(r, v, a.Path, "title", a.Title); }},
      {"size_in_bytes",
       [](TJSONReading& r, element v, TAttachment& a) {
         a.Size = Count(r, v, a.Path + " -> size_in_bytes", "a number of bytes");
       }},
      {"duration_in_seconds",
       [](TJSONReading& r, element v, TAttachment& a) {
         const std::string path = a.Path + " -> duration_in_seconds";
         const element_type type = v.type();
         if (type == element_type::NULL_VALUE) return;
         if (!IsNumber(type)) {
           r.Warn(path + " is " + std::string(TypeName(type)) + ", not a number");
           return;
         }
         const double seconds = double(v);
         if (seconds >= 0 && seconds <= json_feed::kMaxDurationSeconds)
           a.Duration = seconds;
         else
           r.WarnConvert(path + ": " + NumberText(v) + " is not a duration");
       }},
  };
  ReadKeys(reading, object(*typed), kRows, path, attachment);
  if (attachment.URL.empty()) {
    reading.Warn(RequiredMissing(path + " -> url"));
    return;
  }
  const TKeep keep(item);
  TRSSItemParts* parts = item->Parts();
  TRSSFile* file = parts->Enclosures()->Add();
  file->SetURL(keep(attachment.URL));
  file->SetType(keep(attachment.Type));
  file->SetLength(attachment.Size);
  // A title, which a file has no place for, is kept on an enclosure link of the address.
  if (!attachment.Title.empty()) {
    TRSSLink* link = AddLink(parts->Links(), TText::Literal("enclosure"), keep.Again(file->URL()));
    link->SetType(keep.Again(file->Type()));
    link->SetLength(attachment.Size);
    link->SetTitle(keep(attachment.Title));
  }
  TRSSItemEnclosure* enclosure = item->Enclosure();
  if (!enclosure->Include()) {
    enclosure->SetInclude(true);
    enclosure->SetURL(keep.Again(file->URL()));
    enclosure->SetEnclosureType(keep.Again(file->Type()));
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
void ItemText(TJSONReading& reading, element value, std::string_view path, TItemRead& read) {
  if (std::optional<std::string_view> text = TextView(reading, value, path))
    (read.Item->*Set)(TKeep(read.Item)(*text));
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
       read.Item->GUID()->SetGUID(TKeep(read.Item)(id));
     }},
    {"url", [](TJSONReading& r, element v,
               TItemRead& read) { ItemText<&TRSSItem::SetLink>(r, v, "url", read); }},
    {"external_url",
     [](TJSONReading& r, element v, TItemRead& read) {
       if (auto text = TextView(r, v, "external_url")) {
         const TKeep keep(read.Item);
         AddLink(read.Item->Parts()->Links(), keep(json_feed::kExternalRel), keep(*text));
       }
     }},
    {"title", [](TJSONReading& r, element v,
                 TItemRead& read) { ItemText<&TRSSItem::SetTitle>(r, v, "title", read); }},
    {"content_html", [](TJSONReading& r, element v,
                        TItemRead& read) { read.HTML = TextView(r, v, "content_html"); }},
    {"content_text", [](TJSONReading& r, element v,
                        TItemRead& read) { read.Text = TextView(r, v, "content_text"); }},
    {"summary",
     [](TJSONReading& r, element v, TItemRead& read) {
       if (std::optional<std::string_view> text = TextView(r, v, "summary")) {
         TRSSText* summary = read.Item->Parts()->Summary();
         summary->SetValue(TKeep(read.Item)(*text));
         summary->SetInclude(true);
       }
     }},
    {"image",
     [](TJSONReading& r, element v, TItemRead& read) {
       if (auto text = TextView(r, v, "image"))
         read.Item->Parts()->MediaThumbnails()->Add()->SetURL(TKeep(read.Item)(*text));
     }},
    {"banner_image",
     [](TJSONReading& r, element v, TItemRead& read) {
       if (auto text = TextView(r, v, "banner_image")) {
         const TKeep keep(read.Item);
         AddLink(read.Item->Parts()->Links(), keep(json_feed::kBannerRel), keep(*text));
       }
     }},
    {"date_published",
     [](TJSONReading& r, element v, TItemRead& read) {
       ReadDate(r, v, "date_published", read.Item->PubDate());
       read.HasPublished = read.Item->PubDate()->IncludeDate();
     }},
    {"date_modified", [](TJSONReading&, element v, TItemRead& read) { read.Modified = v; }},
    {"authors", [](TJSONReading&, element v, TItemRead& read) { read.Authors.Authors = v; }},
    {"author", [](TJSONReading&, element v, TItemRead& read) { read.Authors.Author = v; }},
    {"tags",
     [](TJSONReading& r, element v, TItemRead& read) {
       ForEach(r, v, "tags", [&](element tag, std::size_t number) {
         if (auto text = TextView(r, tag, "tag " + std::to_string(number)))
           read.Item->Categories()->Add()->SetTitle(TKeep(read.Item)(*text));
       });
     }},
    {"language",
     [](TJSONReading& r, element v, TItemRead& read) {
       if (auto text = TextView(r, v, "language"))
         read.Item->Parts()->SetLanguage(TKeep(read.Item)(*text));
     }},
    {"attachments",
     [](TJSONReading& r, element v, TItemRead& read) {
       ForEach(r, v, "attachments", [&](element entry, std::size_t number) {
         ReadAttachment(r, entry, number, read.Item);
       });
     }},
};

// The bodies: content_html is the content (kind "html") and the description; content_text,
// alone, is both (kind "text"); beside content_html it is the description, as plain text.
void PlaceBodies(TItemRead& read) {
  TRSSItem* item = read.Item;
  const TKeep keep(item);
  if (read.HTML) {
    TRSSText* content = item->Parts()->Content();
    content->SetValue(keep(*read.HTML));
    content->SetType(TText::Literal("html"));
    content->SetInclude(true);
    if (read.Text) {
      item->SetDescription(keep(*read.Text));
    } else {
      item->ShareDescription(content);
      item->SetContentType(ctHTML);
    }
  } else if (read.Text) {
    TRSSText* content = item->Parts()->Content();
    content->SetValue(keep(*read.Text));
    content->SetInclude(true);
    item->ShareDescription(content);
  }
}

void ReadItem(TJSONReading& reading, element value, std::size_t number, TRSSItems* items) {
  reading.AtItem(number);
  const std::optional<element> typed = Typed(reading, value, element_type::OBJECT, "item");
  if (!typed) return;
  TItemRead read;
  read.Item = items->Add();
  ReadKeys(reading, object(*typed), kItemRows, "", read);
  if (!read.HasId) reading.Warn(RequiredMissing("item -> id"));
  PlaceBodies(read);
  // The model keeps one date: the date of publication, else that of the last change.
  if (read.Modified && !read.HasPublished)
    ReadDate(reading, *read.Modified, "date_modified", read.Item->PubDate());
  if (read.Authors.Authors || read.Authors.Author) {
    TRSSPeople* people = read.Item->Parts()->Authors();
    const TKeep keep(read.Item);
    ReadAuthors(reading, read.Authors, people, keep);
    if (people->Count() > 0) {
      const TRSSPerson* first = people->Items(0);
      read.Item->Author()->SetName(keep.Again(first->Name()));
      read.Item->Author()->SetURL(keep.Again(first->URI()));
    }
  }
}

// The feed -------------------------------------------------------------------------------------

struct TFeedRead {
  TSimpleRSS* SimpleRSS = nullptr;
  TAuthors Authors;
  std::optional<std::string> Icon;
  bool HasTitle = false;
  bool HasItems = false;
};

TRSSChannel* Channel(TFeedRead& read) { return read.SimpleRSS->Channel(); }

template <void (TRSSChannelReq::*Set)(TText)>
void ChannelText(TJSONReading& reading, element value, std::string_view path, TFeedRead& read) {
  if (std::optional<std::string> text = Text(reading, value, path))
    (Channel(read)->Required()->*Set)(std::move(*text));
}

void AddChannelLink(TJSONReading& reading, element value, std::string_view path,
                    std::string_view rel, TFeedRead& read) {
  if (std::optional<std::string> text = Text(reading, value, path))
    AddLink(Channel(read)->Links(), std::string(rel), std::move(*text));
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
    {"next_url", [](TJSONReading& r, element v,
                    TFeedRead& read) { AddChannelLink(r, v, "next_url", "next", read); }},
    {"icon", [](TJSONReading& r, element v, TFeedRead& read) { read.Icon = Text(r, v, "icon"); }},
    {"favicon",
     [](TJSONReading& r, element v, TFeedRead& read) {
       AddChannelLink(r, v, "favicon", json_feed::kFaviconRel, read);
     }},
    {"authors", [](TJSONReading&, element v, TFeedRead& read) { read.Authors.Authors = v; }},
    {"author", [](TJSONReading&, element v, TFeedRead& read) { read.Authors.Author = v; }},
    {"language",
     [](TJSONReading& r, element v, TFeedRead& read) {
       if (std::optional<std::string> code = Text(r, v, "language")) {
         TRSSChannelOpt* optional = Channel(read)->Optional();
         optional->SetLanguage(StrToLanguage(*code));
         if (optional->Language() == langX) optional->SetXLang(std::move(*code));
       }
     }},
    {"hubs",
     [](TJSONReading& r, element v, TFeedRead& read) {
       ForEach(r, v, "hubs", [&](element hub, std::size_t number) {
         const std::string path = "hub " + std::to_string(number);
         const std::optional<element> typed = Typed(r, hub, element_type::OBJECT, path);
         if (!typed) return;
         struct THub {
           std::string Path, Type, URL;
         } found{path, {}, {}};
         static constexpr TKeyRow<THub> kRows[] = {
             {"type", [](TJSONReading& hr, element hv,
                         THub& h) { TextInto(hr, hv, h.Path, "type", h.Type); }},
             {"url", [](TJSONReading& hr, element hv,
                        THub& h) { TextInto(hr, hv, h.Path, "url", h.URL); }},
         };
         ReadKeys(r, object(*typed), kRows, path, found);
         if (found.URL.empty()) return r.Warn(RequiredMissing(path + " -> url"));
         // The hub's protocol ("WebSub", "rssCloud") is the link's title.
         AddLink(Channel(read)->Links(), "hub", std::move(found.URL))
             ->SetTitle(std::move(found.Type));
       });
     }},
    {"items",
     [](TJSONReading& r, element v, TFeedRead& read) {
       read.HasItems = true;
       TRSSItems* items = read.SimpleRSS->Items();
       ForEach(r, v, "items",
               [&](element item, std::size_t number) { ReadItem(r, item, number, items); });
       r.AtChannel();
     }},
};

// The channel image from the icon: RSS asks an image for a title and a link, which are the
// feed's own.
void PlaceIcon(TFeedRead& read) {
  if (!read.Icon) return;
  TRSSChannel* channel = Channel(read);
  TRSSImage* image = channel->Optional()->Image();
  image->Required()->SetURL(std::move(*read.Icon));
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
  ReadKeys(reading, feed, kFeedRows, "", read);
  reading.AtChannel();
  if (!read.HasTitle) reading.Warn(RequiredMissing("title"));
  if (!read.HasItems) reading.Warn(RequiredMissing("items"));
  ReadAuthors(reading, read.Authors, FSimpleRSS->Channel()->Authors(), TKeep(nullptr));
  PlaceIcon(read);
}

}  // namespace simplerss
