// The JSON Feed writer (TSimpleParserJSONFeed::Generate): the model as a JSON Feed 1.1
// document in the component's JSONDocument(), serialized by nlohmann-json (strings escaped,
// bytes that are not UTF-8 written as U+FFFD). Each key comes from where the reader puts it
// (doc/library.md, "JSON Feed"), so a feed read and written again reads back the same.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "feed/feed_component.h"
#include "feed/json_feed_p.h"
#include "feed/write/writer_support_p.h"

namespace simplerss {

namespace {

using TJSON = nlohmann::ordered_json;

const TRSSLink* FirstLink(const TRSSLinks& links, std::string_view rel) {
  for (const TRSSLink* link : links)
    if (link->Rel() == rel) return link;
  return nullptr;
}

void PutLink(TJSON& object, std::string_view key, const TRSSLinks& links, std::string_view rel) {
  if (const TRSSLink* link = FirstLink(links, rel)) object[key] = link->Href();
}

// A person: name, url and avatar; an address alone as a mailto: url, which JSON Feed allows.
// Nothing for a person with none of them.
std::optional<TJSON> Person(std::string_view name, std::string_view email, std::string_view uri,
                            std::string_view avatar = {}) {
  TJSON person = TJSON::object();
  if (!name.empty()) person["name"] = name;
  if (!uri.empty())
    person["url"] = uri;
  else if (!email.empty())
    person["url"] = "mailto:" + std::string(email);
  if (!avatar.empty()) person["avatar"] = avatar;
  if (person.empty()) return std::nullopt;
  return person;
}

TJSON People(const TRSSPeople& people) {
  TJSON array = TJSON::array();
  for (const TRSSPerson* person : people)
    if (std::optional<TJSON> written =
            Person(person->Name(), person->EMail(), person->URI(), person->Avatar()))
      array.push_back(std::move(*written));
  return array;
}

// authors, and beside it the first of them as author for readers of JSON Feed 1.0.
void PutAuthors(TJSON& object, TJSON authors) {
  if (authors.empty()) return;
  object["author"] = authors[0];
  object["authors"] = std::move(authors);
}

// The extensions as they were read: each value is JSON text, its key begins with "_".
void PutExtensions(TJSON& object, const TRSSExtensions& extensions) {
  for (const TRSSExtension& extension : extensions) {
    if (!extension.Key.starts_with('_'))
      throw ESimpleRSSException("JSON Feed: the extension key '" + extension.Key +
                                "' does not begin with _");
    TJSON value = TJSON::parse(extension.Value, nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded())
      throw ESimpleRSSException("JSON Feed: the extension " + extension.Key +
                                " is not JSON: " + extension.Value);
    object[extension.Key] = std::move(value);
  }
}

// Items ----------------------------------------------------------------------------------------

// The id JSON Feed requires: the GUID, else the link, else an identifier named by the item's
// texts and date, so the same item always gets the same one.
std::string ItemId(const TRSSItem& item) {
  if (item.GUID()->Include()) return std::string(item.GUID()->GUID());
  if (item.IncludeLink()) return std::string(item.Link());
  const std::string date = item.PubDate()->IncludeDate() ? W3CText(*item.PubDate()) : "";
  return writer::NamedUUID("json feed item\n" + std::string(item.Title()) + '\n' +
                           std::string(item.Description()) + '\n' + date);
}

bool IsPlain(const TRSSText& text) { return text.Type() == "text"; }

// The bodies. A content goes out by its kind (bytes decoded from Base64 are no text and are
// left to the description); a description beside it that is neither the content nor the
// summary is the plain text beside the HTML. Without a content, the description goes out as
// text when it is plain and could hold no markup, as HTML otherwise.
void PutBodies(TJSON& object, const TRSSItem& item, const TRSSItemParts* parts) {
  const TRSSText* content =
      parts && parts->HasContent() && !parts->Content()->Binary() ? parts->Content() : nullptr;
  const std::string_view description = item.Description();
  if (content) {
    object[IsPlain(*content) ? "content_text" : "content_html"] = content->Value();
    const bool isSummary = parts->HasSummary() && parts->Summary()->Value() == description;
    if (!IsPlain(*content) && item.IncludeDescription() && description != content->Value() &&
        !isSummary)
      object["content_text"] = description;
  } else if (item.IncludeDescription()) {
    const bool plain = item.ContentType() == ctText &&
                       description.find('<') == std::string_view::npos &&
                       description.find('&') == std::string_view::npos;
    object[plain ? "content_text" : "content_html"] = description;
  }
  if (parts && parts->HasSummary()) object["summary"] = parts->Summary()->Value();
}

// A duration a reader takes (one from 0 to kMaxDurationSeconds), whole seconds as an integer.
void PutDuration(TJSON& attachment, double seconds) {
  if (!(seconds >= 0 && seconds <= json_feed::kMaxDurationSeconds)) return;
  const auto whole = static_cast<long long>(seconds);
  if (static_cast<double>(whole) == seconds)
    attachment["duration_in_seconds"] = whole;
  else
    attachment["duration_in_seconds"] = seconds;
}

TJSON Attachment(std::string_view url, std::string_view type, std::optional<std::int64_t> length,
                 std::string_view title, std::optional<double> duration) {
  TJSON attachment = {{"url", url}};
  if (!type.empty()) attachment["mime_type"] = type;
  if (!title.empty()) attachment["title"] = title;
  if (length && *length >= 0) attachment["size_in_bytes"] = *length;
  if (duration) PutDuration(attachment, *duration);
  return attachment;
}

// Every enclosure with an address (JSON Feed requires one), else the item's one, each with its
// own duration; the first without one carries the episode's, when the item has one.
void PutAttachments(TJSON& object, const TRSSItem& item, const TRSSItemParts* parts) {
  TJSON attachments = TJSON::array();
  if (parts && parts->HasEnclosures()) {
    for (const TRSSFile* file : *parts->Enclosures())
      if (!file->URL().empty())
        attachments.push_back(Attachment(file->URL(), file->Type(), file->Length(),
                                         writer::EnclosureTitle(parts, file->URL()),
                                         file->Duration()));
  } else if (item.Enclosure()->Include() && !item.Enclosure()->URL().empty()) {
    const TRSSItemEnclosure& enclosure = *item.Enclosure();
    attachments.push_back(Attachment(enclosure.URL(), enclosure.EnclosureType(), enclosure.Length(),
                                     writer::EnclosureTitle(parts, enclosure.URL()), std::nullopt));
  }
  if (attachments.empty()) return;
  const TiTunesDuration& duration = *item.iTunes()->Duration();
  const long long seconds = duration.Hour() * 3600LL + duration.Minute() * 60LL + duration.Second();
  if (seconds > 0 && !attachments[0].contains("duration_in_seconds"))
    PutDuration(attachments[0], static_cast<double>(seconds));
  object["attachments"] = std::move(attachments);
}

TJSON Item(const TRSSItem& item) {
  const TRSSItemParts* parts = item.HasParts() ? item.Parts() : nullptr;
  TJSON object = {{"id", ItemId(item)}};
  if (item.IncludeLink()) object["url"] = item.Link();
  if (parts && parts->HasLinks())
    PutLink(object, "external_url", *parts->Links(), json_feed::kExternalRel);
  if (item.IncludeTitle()) object["title"] = item.Title();
  PutBodies(object, item, parts);
  if (parts && parts->MediaThumbnails()->Count() > 0)
    object["image"] = parts->MediaThumbnails()->Items(0)->URL();
  if (parts && parts->HasLinks())
    PutLink(object, "banner_image", *parts->Links(), json_feed::kBannerRel);
  if (item.PubDate()->IncludeDate()) object["date_published"] = W3CText(*item.PubDate());
  if (item.HasExtras() && item.Extras()->Modified()->IncludeDate())
    object["date_modified"] = W3CText(*item.Extras()->Modified());
  if (parts && parts->HasAuthors()) {
    PutAuthors(object, People(*parts->Authors()));
  } else if (std::optional<TJSON> author =
                 Person(item.Author()->Name(), item.Author()->EMail(), item.Author()->URL())) {
    PutAuthors(object, TJSON::array({std::move(*author)}));
  }
  if (item.Categories()->Count() > 0) {
    TJSON tags = TJSON::array();
    for (const TRSSItemCategory* category : *item.Categories()) tags.push_back(category->Title());
    object["tags"] = std::move(tags);
  }
  if (parts && !parts->Language().empty()) object["language"] = parts->Language();
  PutAttachments(object, item, parts);
  if (item.HasExtras()) PutExtensions(object, item.Extras()->Extensions());
  return object;
}

// The feed -------------------------------------------------------------------------------------

TJSON Feed(const TSimpleRSS& simpleRSS) {
  const TRSSChannel& channel = *simpleRSS.Channel();
  const TRSSChannelReq& required = *channel.Required();
  const TRSSChannelOpt& optional = *channel.Optional();
  TJSON feed = {{"version", json_feed::kVersion11}, {"title", required.StoredTitle()}};
  if (!required.StoredLink().empty()) feed["home_page_url"] = required.StoredLink();
  PutLink(feed, "feed_url", *channel.Links(), "self");
  if (!required.StoredDesc().empty()) feed["description"] = required.StoredDesc();
  const TRSSChannelExtras& extras = *channel.Extras();
  if (!extras.UserComment().empty()) feed["user_comment"] = extras.UserComment();
  PutLink(feed, "next_url", *channel.Links(), "next");
  if (optional.Image()->Include() && !optional.Image()->Required()->StoredURL().empty())
    feed["icon"] = optional.Image()->Required()->StoredURL();
  PutLink(feed, "favicon", *channel.Links(), json_feed::kFaviconRel);
  // The feed's authors, else the podcast's author.
  if (TJSON authors = People(*channel.Authors()); !authors.empty())
    PutAuthors(feed, std::move(authors));
  else if (!channel.iTunes()->Author().empty())
    PutAuthors(feed, TJSON::array({{{"name", channel.iTunes()->Author()}}}));
  if (optional.IncludeLanguage()) feed["language"] = writer::LanguageText(optional);
  if (extras.Expired()) feed["expired"] = *extras.Expired();
  TJSON hubs = TJSON::array();
  for (const TRSSLink* link : *channel.Links())
    if (link->Rel() == "hub" && !link->Href().empty())
      hubs.push_back(
          {{"type", link->Title().empty() ? "WebSub" : link->Title()}, {"url", link->Href()}});
  if (!hubs.empty()) feed["hubs"] = std::move(hubs);
  TJSON items = TJSON::array();
  for (const TRSSItem* item : *simpleRSS.Items())
    if (writer::IsWrittenItem(*item)) items.push_back(Item(*item));
  feed["items"] = std::move(items);
  PutExtensions(feed, extras.Extensions());
  return feed;
}

}  // namespace

void TSimpleParserJSONFeed::Generate() {
  TJSON feed = Feed(*FSimpleRSS);
  FSimpleRSS->ClearXML();
  std::string& text = JSONDocument();
  text = feed.dump(2, ' ', false, TJSON::error_handler_t::replace);
  text += '\n';
}

}  // namespace simplerss
