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

namespace simplerss {

namespace {

using simdjson::dom::array;
using simdjson::dom::element;
using simdjson::dom::element_type;
using simdjson::dom::object;

// Failures and warnings --------------------------------------------------------------------------

[[noreturn]] void Fail(const std::string& what) {
  throw ESimpleRSSException("JSON Feed: " + std::string(what));
}

[[noreturn]] void FailParse(simdjson::error_code error) {
  switch (error) {
    case simdjson::DEPTH_ERROR:
      Fail("nested deeper than " + std::to_string(json_feed::kMaxDepth) + " levels");
    case simdjson::CAPACITY:
      Fail("the document is larger than 64 MiB");
    default:
      Fail(std::string("not valid JSON: ") + simdjson::error_message(error));
  }
}

std::string RequiredMissing(std::string_view path) {
  return std::string(SimpleRSSConst::RequiredFieldMissing) + std::string(path);
}

// Where the read is and what it has found wrong: "channel" or "item 3", then the path inside
// ("attachment 1 -> size_in_bytes"). Strict mode throws the first problem instead.
class TJSONReading {
 public:
  TJSONReading(std::vector<std::string>& warnings, bool strict)
      : FWarnings(warnings), FStrict(strict) {}

  void AtChannel() { FPlace = "channel"; }
  void AtItem(std::size_t number) { FPlace = "item " + std::to_string(number); }

  // A problem the read gets over: strict, ESimpleRSSException message; else a warning.
  void Warn(const std::string& message) {
    if (FStrict) throw ESimpleRSSException(message);
    FWarnings.push_back(FPlace + ": " + message);
  }
  // The same for a text that is not a date or number, as the XML readers report those.
  void WarnConvert(const std::string& message) {
    if (FStrict) throw EConvertError(message);
    FWarnings.push_back(FPlace + ": " + message);
  }

 private:
  std::vector<std::string>& FWarnings;
  bool FStrict;
  std::string FPlace = "channel";
};

std::string_view TypeName(element_type type) {
  switch (type) {
    case element_type::ARRAY:
      return "an array";
    case element_type::OBJECT:
      return "an object";
    case element_type::STRING:
      return "a string";
    case element_type::BOOL:
      return "true or false";
    case element_type::NULL_VALUE:
      return "null";
    default:
      return "a number";
  }
}

// Bytes
// --------------------------------------------------------------------------------------------

// text with each byte that does not begin a well-formed UTF-8 sequence (RFC 3629: no overlong
// form, no surrogate, nothing above U+10FFFF) replaced by U+FFFD; one pass.
std::string RepairedUTF8(std::string_view text) {
  std::string out;
  out.reserve(text.size() + simdjson::SIMDJSON_PADDING);
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const auto continuation = [&](std::size_t i) {
    return i < text.size() && (byte(i) & 0xC0) == 0x80;
  };
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char lead = byte(i);
    std::size_t length = 0;
    if (lead < 0x80) {
      length = 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      length = continuation(i + 1) ? 2 : 0;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      const unsigned char second = i + 1 < text.size() ? byte(i + 1) : 0;
      const bool ok =
          (lead == 0xE0 ? second >= 0xA0 : true) && (lead == 0xED ? second < 0xA0 : true);
      length = ok && continuation(i + 1) && continuation(i + 2) ? 3 : 0;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      const unsigned char second = i + 1 < text.size() ? byte(i + 1) : 0;
      const bool ok =
          (lead == 0xF0 ? second >= 0x90 : true) && (lead == 0xF4 ? second < 0x90 : true);
      length = ok && continuation(i + 1) && continuation(i + 2) && continuation(i + 3) ? 4 : 0;
    }
    if (length == 0) {
      out += "\xEF\xBF\xBD";
      ++i;
    } else {
      out.append(text.substr(i, length));
      i += length;
    }
  }
  return out;
}

// Values ---------------------------------------------------------------------------------------

// The value when it has the type wanted; otherwise a warning "<path> is <type>, not <wanted>".
// A null is taken as the key left out, without a warning: feeds write null for "none".
std::optional<element> Typed(TJSONReading& reading, element value, element_type wanted,
                             std::string_view path) {
  const element_type type = value.type();
  if (type == wanted) return value;
  if (type != element_type::NULL_VALUE)
    reading.Warn(std::string(path) + " is " + std::string(TypeName(type)) + ", not " +
                 std::string(TypeName(wanted)));
  return std::nullopt;
}

std::optional<std::string> Text(TJSONReading& reading, element value, std::string_view path) {
  const std::optional<element> typed = Typed(reading, value, element_type::STRING, path);
  if (!typed) return std::nullopt;
  return std::string(std::string_view(*typed));
}

// The text of key of the object at path into field, when it is a text.
void TextInto(TJSONReading& reading, element value, const std::string& path, std::string_view key,
              std::string& field) {
  if (std::optional<std::string> text = Text(reading, value, path + " -> " + std::string(key)))
    field = std::move(*text);
}

// The text of a JSON number as the document could have written it ("12", "-3", "2.5").
std::string NumberText(element value) {
  switch (value.type()) {
    case element_type::INT64:
      return std::to_string(int64_t(value));
    case element_type::UINT64:
      return std::to_string(uint64_t(value));
    default: {
      // The shortest text that reads back as the same double ("2.5", "1e+12").
      char text[32];
      const auto end = std::to_chars(text, text + sizeof text, double(value)).ptr;
      return std::string(text, end);
    }
  }
}

bool IsNumber(element_type type) {
  return type == element_type::INT64 || type == element_type::UINT64 ||
         type == element_type::DOUBLE;
}

// A whole number from 0 to INT64_MAX; a warning "<path>: <number> is not <what>" for any other
// number (negative, fractional, beyond the range).
std::optional<std::int64_t> Count(TJSONReading& reading, element value, std::string_view path,
                                  std::string_view what) {
  const element_type type = value.type();
  if (type == element_type::NULL_VALUE) return std::nullopt;
  if (!IsNumber(type)) {
    reading.Warn(std::string(path) + " is " + std::string(TypeName(type)) + ", not a number");
    return std::nullopt;
  }
  if (type == element_type::INT64 && int64_t(value) >= 0) return int64_t(value);
  reading.WarnConvert(std::string(path) + ": " + NumberText(value) + " is not " +
                      std::string(what));
  return std::nullopt;
}

void ReadDate(TJSONReading& reading, element value, std::string_view path, TRFC822DateTime* date) {
  const std::optional<std::string> text = Text(reading, value, path);
  if (text && !date->ParseISO8601(*text))
    reading.WarnConvert(std::string(path) + ": '" + *text + "' is not a valid date and time");
}

// Tables of keys -------------------------------------------------------------------------------

// One key of an object and what reading its value does to target (a channel, an item, ...).
template <class TTarget>
struct TKeyRow {
  std::string_view Key;
  void (*Read)(TJSONReading&, element, TTarget&);
};

// Runs the row of each key of value, which must be an object (else the warning), in document
// order. A key that comes again is read only the first time, with the warning "<path>: <key>
// repeated"; keys no row names (extensions "_..." among them) are passed over.
template <class TTarget, std::size_t N>
void ReadKeys(TJSONReading& reading, object value, const TKeyRow<TTarget> (&rows)[N],
              std::string_view path, TTarget& target) {
  static_assert(N <= 64, "one bit per row");
  std::uint64_t seen = 0;
  for (const simdjson::dom::key_value_pair field : value) {
    for (std::size_t i = 0; i < N; ++i) {
      if (rows[i].Key != field.key) continue;
      if (seen & (std::uint64_t{1} << i)) {
        reading.Warn(std::string(path.empty() ? "" : std::string(path) + " -> ") +
                     std::string(field.key) + " repeated");
      } else {
        seen |= std::uint64_t{1} << i;
        rows[i].Read(reading, field.value, target);
      }
      break;
    }
  }
}

// Each element of value, an array (else the warning), with its number from 1.
template <class TEach>
void ForEach(TJSONReading& reading, element value, std::string_view path, TEach&& each) {
  const std::optional<element> typed = Typed(reading, value, element_type::ARRAY, path);
  if (!typed) return;
  std::size_t number = 0;
  for (const element entry : array(*typed)) each(entry, ++number);
}

// People ---------------------------------------------------------------------------------------

// An author object: name and url (kept as the person's URI); the avatar has no place in the
// model. An author with neither is left out.
void ReadPerson(TJSONReading& reading, element value, std::string_view path, TRSSPeople* people) {
  const std::optional<element> typed = Typed(reading, value, element_type::OBJECT, path);
  if (!typed) return;
  struct TPerson {
    std::string Name, URL;
  } person;
  static constexpr TKeyRow<TPerson> kRows[] = {
      {"name",
       [](TJSONReading& r, element v, TPerson& p) {
         if (auto text = Text(r, v, "name")) p.Name = std::move(*text);
       }},
      {"url",
       [](TJSONReading& r, element v, TPerson& p) {
         if (auto text = Text(r, v, "url")) p.URL = std::move(*text);
       }},
  };
  ReadKeys(reading, object(*typed), kRows, path, person);
  if (person.Name.empty() && person.URL.empty()) return;
  TRSSPerson* added = people->Add();
  added->SetName(std::move(person.Name));
  added->SetURI(std::move(person.URL));
}

// authors (1.1) is an array of people; author (1.0) one person, read only when authors is
// absent, as JSON Feed 1.1 asks.
struct TAuthors {
  std::optional<element> Authors, Author;
};

void ReadAuthors(TJSONReading& reading, const TAuthors& found, TRSSPeople* people) {
  if (found.Authors) {
    ForEach(reading, *found.Authors, "authors", [&](element entry, std::size_t number) {
      ReadPerson(reading, entry, "author " + std::to_string(number), people);
    });
  } else if (found.Author) {
    ReadPerson(reading, *found.Author, "author", people);
  }
}

// Links ----------------------------------------------------------------------------------------

TRSSLink* AddLink(TRSSLinks* links, std::string rel, std::string href) {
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
  std::optional<std::string> HTML, Text;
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
  TRSSItemParts* parts = item->Parts();
  TRSSFile* file = parts->Enclosures()->Add();
  file->SetURL(attachment.URL);
  file->SetType(attachment.Type);
  file->SetLength(attachment.Size);
  // A title, which a file has no place for, is kept on an enclosure link of the address.
  if (!attachment.Title.empty()) {
    TRSSLink* link = AddLink(parts->Links(), "enclosure", attachment.URL);
    link->SetType(attachment.Type);
    link->SetLength(attachment.Size);
    link->SetTitle(std::move(attachment.Title));
  }
  TRSSItemEnclosure* enclosure = item->Enclosure();
  if (!enclosure->Include()) {
    enclosure->SetInclude(true);
    enclosure->SetURL(std::move(attachment.URL));
    enclosure->SetEnclosureType(std::move(attachment.Type));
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

template <void (TRSSItem::*Set)(std::string)>
void ItemText(TJSONReading& reading, element value, std::string_view path, TItemRead& read) {
  if (std::optional<std::string> text = Text(reading, value, path))
    (read.Item->*Set)(std::move(*text));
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
       read.Item->GUID()->SetGUID(std::move(id));
     }},
    {"url", [](TJSONReading& r, element v,
               TItemRead& read) { ItemText<&TRSSItem::SetLink>(r, v, "url", read); }},
    {"external_url",
     [](TJSONReading& r, element v, TItemRead& read) {
       if (auto text = Text(r, v, "external_url"))
         AddLink(read.Item->Parts()->Links(), std::string(json_feed::kExternalRel),
                 std::move(*text));
     }},
    {"title", [](TJSONReading& r, element v,
                 TItemRead& read) { ItemText<&TRSSItem::SetTitle>(r, v, "title", read); }},
    {"content_html",
     [](TJSONReading& r, element v, TItemRead& read) { read.HTML = Text(r, v, "content_html"); }},
    {"content_text",
     [](TJSONReading& r, element v, TItemRead& read) { read.Text = Text(r, v, "content_text"); }},
    {"summary",
     [](TJSONReading& r, element v, TItemRead& read) {
       if (std::optional<std::string> text = Text(r, v, "summary")) {
         TRSSText* summary = read.Item->Parts()->Summary();
         summary->SetValue(std::move(*text));
         summary->SetInclude(true);
       }
     }},
    {"image",
     [](TJSONReading& r, element v, TItemRead& read) {
       if (auto text = Text(r, v, "image"))
         read.Item->Parts()->MediaThumbnails()->Add()->SetURL(std::move(*text));
     }},
    {"banner_image",
     [](TJSONReading& r, element v, TItemRead& read) {
       if (auto text = Text(r, v, "banner_image"))
         AddLink(read.Item->Parts()->Links(), std::string(json_feed::kBannerRel), std::move(*text));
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
         if (auto text = Text(r, tag, "tag " + std::to_string(number)))
           read.Item->Categories()->Add()->SetTitle(std::move(*text));
       });
     }},
    {"language",
     [](TJSONReading& r, element v, TItemRead& read) {
       if (auto text = Text(r, v, "language")) read.Item->Parts()->SetLanguage(std::move(*text));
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
  if (read.HTML) {
    TRSSText* content = item->Parts()->Content();
    content->SetValue(std::move(*read.HTML));
    content->SetType("html");
    content->SetInclude(true);
    if (read.Text) {
      item->SetDescription(std::move(*read.Text));
    } else {
      item->ShareDescription(content);
      item->SetContentType(ctHTML);
    }
  } else if (read.Text) {
    TRSSText* content = item->Parts()->Content();
    content->SetValue(std::move(*read.Text));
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
    ReadAuthors(reading, read.Authors, people);
    if (people->Count() > 0) {
      const TRSSPerson* first = people->Items(0);
      read.Item->Author()->SetName(first->Name());
      read.Item->Author()->SetURL(first->URI());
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

template <void (TRSSChannelReq::*Set)(std::string)>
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
  ReadAuthors(reading, read.Authors, FSimpleRSS->Channel()->Authors());
  PlaceIcon(read);
}

}  // namespace simplerss
