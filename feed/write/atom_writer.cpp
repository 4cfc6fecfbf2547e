// The Atom 1.0 writer (TSimpleParserAtom::Generate): the model as an RFC 4287 feed document in
// the Atom namespace. Atom requires ids and dates the model may lack; what stands in for them
// is derived from the model alone, so the same model always gives the same document.
#include <sodium.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "feed/feed_component.h"
#include "feed/model/text.h"
#include "feed/model/uri.h"
#include "feed/write/writer_support_p.h"

namespace simplerss {

namespace {

using writer::AddElement;
using writer::NamedUUID;
using writer::SetAttribute;
using writer::WriteElement;

// Updated date of a feed that holds no date at all: the start of the Unix epoch, so that the
// document says nothing new rather than inventing the moment of writing.
constexpr std::string_view kNoDate = "1970-01-01T00:00:00Z";

// Identifiers ---------------------------------------------------------------------------------

bool IsHex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// The braced registry form the model generates, "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", as the
// URN of the same identifier; nothing for any other text.
std::optional<std::string> RegistryGUIDAsURN(std::string_view guid) {
  if (guid.size() != 38 || guid.front() != '{' || guid.back() != '}') return std::nullopt;
  std::string urn = "urn:uuid:";
  for (std::size_t i = 1; i < 37; ++i) {
    const bool hyphen = i == 9 || i == 14 || i == 19 || i == 24;
    if (hyphen ? guid[i] != '-' : !IsHex(guid[i])) return std::nullopt;
    urn += ToLowerAscii(guid[i]);
  }
  return urn;
}

// The feed's id: the one it was read with; else its RDF about address or its link when either
// is an absolute IRI, else an identifier named by its title, link and description.
std::string FeedId(const TRSSChannel& channel) {
  if (!channel.Details()->Id().empty()) return std::string(channel.Details()->Id());
  if (IsAbsoluteIRI(channel.AboutURL())) return std::string(channel.AboutURL());
  const TRSSChannelReq& required = *channel.Required();
  if (IsAbsoluteIRI(required.StoredLink())) return std::string(required.StoredLink());
  return NamedUUID(std::string(required.StoredTitle()) + '\n' + std::string(required.StoredLink()) +
                   '\n' + std::string(required.StoredDesc()));
}

// An entry's id: its GUID when that is an absolute IRI (or the registry form, as its URN); an
// identifier named by the feed and the GUID for any other GUID; the link when it is an
// absolute IRI; else an identifier named by the feed and the entry's title, description and
// date, so that only entries alike in all of them share one. A made identifier is kept in
// scratch.
std::string_view EntryId(const TRSSItem& item, std::string_view feedId, std::string& scratch) {
  const TRSSItemGUID& guid = *item.GUID();
  if (guid.Include()) {
    if (IsAbsoluteIRI(guid.GUID())) return guid.GUID();
    if (std::optional<std::string> urn = RegistryGUIDAsURN(guid.GUID()))
      return scratch = std::move(*urn);
    return scratch = NamedUUID(std::string(feedId) + "\nguid\n" + std::string(guid.GUID()));
  }
  if (item.IncludeLink() && IsAbsoluteIRI(item.Link())) return item.Link();
  const std::string date = item.PubDate()->IncludeDate() ? W3CText(*item.PubDate()) : "";
  return scratch = NamedUUID(std::string(feedId) + "\nentry\n" + std::string(item.Title()) + '\n' +
                             std::string(item.Description()) + '\n' + date);
}

// Dates -----------------------------------------------------------------------------------------

// Seconds of the date's instant on a scale of its own: clock time less the zone's offset (an
// unknown zone counts as UTC, as its text "-00:00" says). Only for comparing dates.
double Instant(const TRFC822DateTime& date) {
  return date.DateTime() * 86400.0 - ZoneOffsetMinutes(date.TimeZone()).value_or(0) * 60.0;
}

// The feed's updated date: the channel's publication date, else its last build date, else the
// latest date of an entry, else kNoDate.
std::string FeedUpdated(const TRSSChannel& channel, const std::vector<const TRSSItem*>& items) {
  const TRSSChannelOpt& optional = *channel.Optional();
  if (optional.PubDate()->IncludeDate()) return W3CText(*optional.PubDate());
  if (optional.LastBuildDate()->IncludeDate()) return W3CText(*optional.LastBuildDate());
  const TRFC822DateTime* latest = nullptr;
  for (const TRSSItem* item : items) {
    const TRFC822DateTime* date = item->PubDate();
    if (date->IncludeDate() && (!latest || Instant(*date) > Instant(*latest))) latest = date;
  }
  return latest ? W3CText(*latest) : std::string(kNoDate);
}

// Elements ------------------------------------------------------------------------------------

void AddLink(writer::TNode parent, std::string_view rel, std::string_view href) {
  writer::TNode link = AddElement(parent, "link");
  SetAttribute(link, "rel", rel);
  SetAttribute(link, "href", href);
}

// A text construct: plain text, or of the kind its detail names when that is "html" or
// "xhtml" (XHTML inside the div Atom wraps it in; markup that is no well-formed fragment goes
// out as the plain text there).
void AddTextConstruct(writer::TNode parent, std::string_view name, std::string_view plain,
                      const TRSSText& detail) {
  const bool xhtml = detail.Include() && detail.Type() == "xhtml";
  if (!xhtml && !(detail.Include() && detail.Type() == "html")) {
    WriteElement(parent, name, plain);
    return;
  }
  writer::TNode element = AddElement(parent, name);
  SetAttribute(element, "type", detail.Type());
  if (!xhtml) {
    writer::SetText(element, detail.Value());
    return;
  }
  writer::TNode div = AddElement(element, "div");
  div.DeclareNamespace("", XHTMLNamespace);
  if (!div.AppendMarkup(detail.Value())) writer::SetText(div, plain);
}

// A person: name (required by Atom, so present even when empty), then email and uri when set.
void AddPerson(writer::TNode parent, std::string_view name, std::string_view email,
               std::string_view uri, std::string_view role = "author") {
  writer::TNode person = AddElement(parent, role);
  WriteElement(person, "name", name);
  if (!email.empty()) WriteElement(person, "email", email);
  if (!uri.empty()) WriteElement(person, "uri", uri);
}

bool HasAuthor(const TRSSItem& item) {
  const TRSSAuthor& author = *item.Author();
  return !author.Name().empty() || !author.EMail().empty() || !author.URL().empty();
}

// A category's term, and its domain as the scheme when the domain is an IRI (a scheme must be).
template <class TCategory>
void AddCategory(writer::TNode parent, std::string_view term, const TCategory& category) {
  writer::TNode element = AddElement(parent, "category");
  SetAttribute(element, "term", term);
  if (category.IncludeDomain() && IsAbsoluteIRI(category.Domain()))
    SetAttribute(element, "scheme", category.Domain());
}

// The description as content. The model calls every description read from RSS plain text,
// while RSS descriptions carry HTML: a text that could hold markup goes out as HTML.
void AddContent(writer::TNode entry, const TRSSItem& item) {
  const std::string_view text = item.Description();
  const bool plain = item.ContentType() == ctText && text.find('<') == std::string_view::npos &&
                     text.find('&') == std::string_view::npos;
  writer::TNode content = AddElement(entry, "content");
  SetAttribute(content, "type", plain ? "text" : "html");
  writer::SetText(content, text);
}

void AddEnclosure(writer::TNode entry, const TRSSItemEnclosure& enclosure) {
  writer::TNode link = AddElement(entry, "link");
  SetAttribute(link, "rel", "enclosure");
  SetAttribute(link, "href", enclosure.URL());
  if (!enclosure.EnclosureType().empty()) SetAttribute(link, "type", enclosure.EnclosureType());
  if (enclosure.Length() > 0) SetAttribute(link, "length", std::to_string(enclosure.Length()));
}

// The channel the item came from: its title and the address of its document; with the whole
// source feed where the item holds one (its address then among its links).
void AddSource(writer::TNode entry, const TRSSItem& item) {
  const TRSSItemSource& source = *item.Source();
  writer::TNode element = AddElement(entry, "source");
  const TRSSSourceFeed* feed =
      item.HasDetails() && item.Details()->HasSourceFeed() ? item.Details()->SourceFeed() : nullptr;
  if (feed && !feed->Id().empty()) WriteElement(element, "id", feed->Id());
  if (!source.Title().empty() || (feed && feed->Title()->Include()))
    AddTextConstruct(element, "title", source.Title(),
                     feed ? *feed->Title() : *EmptyPart<TRSSText>());
  bool self = false;
  if (feed) {
    for (const TRSSLink* link : *feed->Links()) {
      writer::TNode node = AddElement(element, "link");
      if (!link->Rel().empty()) SetAttribute(node, "rel", link->Rel());
      SetAttribute(node, "href", link->Href());
      if (!link->Type().empty()) SetAttribute(node, "type", link->Type());
      self = self || link->Href() == source.URL();
    }
  }
  if (!self && !source.URL().empty()) AddLink(element, "self", source.URL());
  if (!feed) return;
  if (feed->Updated()->IncludeDate()) WriteElement(element, "updated", W3CText(*feed->Updated()));
  if (feed->Rights()->Include())
    AddTextConstruct(element, "rights", feed->Rights()->Value(), *feed->Rights());
  for (const TRSSPerson* person : *feed->Authors())
    AddPerson(element, person->Name(), person->EMail(), person->URI());
}

// link when it was written; none otherwise.
std::optional<std::string_view> IfWritten(bool written, std::string_view link) {
  if (written) return link;
  return std::nullopt;
}

// The links the feed or entry was read with besides its own link (written: none, and then no
// alternate link either) and its enclosures, with all their attributes. Further alternate
// links go out only after the own one, which a reader then takes for the link.
void AddLinks(writer::TNode parent, std::optional<std::string_view> written,
              const TRSSLinks& links) {
  for (const TRSSLink* link : links) {
    const bool alternate = link->Rel().empty() || link->Rel() == "alternate";
    if (link->Rel() == "enclosure") continue;
    if (alternate && (!written || link->Href() == *written)) continue;
    writer::TNode element = AddElement(parent, "link");
    if (!link->Rel().empty()) SetAttribute(element, "rel", link->Rel());
    SetAttribute(element, "href", link->Href());
    if (!link->Type().empty()) SetAttribute(element, "type", link->Type());
    if (!link->HrefLang().empty()) SetAttribute(element, "hreflang", link->HrefLang());
    if (!link->Title().empty()) SetAttribute(element, "title", link->Title());
    if (link->Length()) SetAttribute(element, "length", std::to_string(*link->Length()));
  }
}

// A text construct or content with its kind; bytes (a media type) as Base64.
void AddText(writer::TNode entry, std::string_view name, const TRSSText& text) {
  writer::TNode element = AddElement(entry, name);
  SetAttribute(element, "type", text.Type());
  if (text.Binary()) {
    std::string encoded(
        sodium_base64_ENCODED_LEN(text.Value().size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(encoded.data(), encoded.size(),
                      reinterpret_cast<const unsigned char*>(text.Value().data()),
                      text.Value().size(), sodium_base64_VARIANT_ORIGINAL);
    encoded.resize(std::strlen(encoded.c_str()));
    writer::SetText(element, encoded);
  } else {
    writer::SetText(element, text.Value());
  }
}

// The comments feed as a replies link (unless the entry's links hold it already), and the
// place.
void AddDetailLinks(writer::TNode entry, const TRSSItem& item) {
  if (!item.HasDetails()) return;
  const TRSSItemDetails& details = *item.Details();
  if (details.HasCommentsFeed()) {
    const TRSSLinks& links = *item.Links();
    const bool linked = std::any_of(links.begin(), links.end(), [&](const TRSSLink* link) {
      return link->Rel() == "replies" && link->Href() == details.CommentsFeed();
    });
    if (!linked) AddLink(entry, "replies", details.CommentsFeed());
  }
  if (details.Point()) WriteElement(entry, "georss:point", writer::GeoPointText(*details.Point()));
}

// scratch: room for the entry's made texts, kept from entry to entry.
void AddEntry(writer::TNode feed, const TRSSItem& item, std::string_view feedId,
              std::string_view feedUpdated, std::string& scratch) {
  writer::TNode entry = AddElement(feed, "entry");
  WriteElement(entry, "id", EntryId(item, feedId, scratch));
  // Required by Atom, so written even when empty; an empty title reads back as none.
  AddTextConstruct(entry, "title", item.Title(), *item.Details()->Title());
  const TRSSItemParts* parts = item.HasParts() ? item.Parts() : nullptr;
  if (item.IncludeLink()) AddLink(entry, "alternate", item.Link());
  if (parts && parts->HasLinks())
    AddLinks(entry, IfWritten(item.IncludeLink(), item.Link()), *parts->Links());
  // The date of the last change beside that of publication goes out as both.
  if (item.HasExtras() && item.Extras()->Modified()->IncludeDate() &&
      item.PubDate()->IncludeDate()) {
    WriteElement(entry, "updated", scratch = W3CText(*item.Extras()->Modified()));
    WriteElement(entry, "published", scratch = W3CText(*item.PubDate()));
  } else if (item.PubDate()->IncludeDate()) {
    WriteElement(entry, "updated", scratch = W3CText(*item.PubDate()));
  } else {
    WriteElement(entry, "updated", feedUpdated);
  }
  // Every author as a person (an RSS author text "address (name)" split), else the item's one.
  if (parts && parts->HasAuthors()) {
    for (const TRSSPerson* person : *parts->Authors())
      AddPerson(entry, person->Name(), person->EMail(), person->URI());
  } else if (HasAuthor(item)) {
    AddPerson(entry, item.Author()->Name(), item.Author()->EMail(), item.Author()->URL());
  }
  if (parts) {
    for (const TRSSPerson* person : *parts->Contributors())
      AddPerson(entry, person->Name(), person->EMail(), person->URI(), "contributor");
  }
  const TRSSItemCategories& categories = *item.Categories();
  for (std::size_t i = 0; i < categories.Count(); ++i)
    AddCategory(entry, categories.Items(i)->Title(), *categories.Items(i));
  if (item.IncludeComments()) {
    writer::TNode replies = AddElement(entry, "link");
    SetAttribute(replies, "rel", "replies");
    SetAttribute(replies, "type", "text/html");
    SetAttribute(replies, "href", item.Comments());
  }
  {
    if (parts && parts->HasEnclosures()) {
      for (const TRSSFile* file : *parts->Enclosures()) {
        writer::TNode link = AddElement(entry, "link");
        SetAttribute(link, "rel", "enclosure");
        SetAttribute(link, "href", file->URL());
        if (!file->Type().empty()) SetAttribute(link, "type", file->Type());
        if (file->Length().value_or(0) > 0)
          SetAttribute(link, "length", std::to_string(*file->Length()));
        if (const std::string_view title = writer::EnclosureTitle(parts, file->URL());
            !title.empty())
          SetAttribute(link, "title", title);
      }
    } else if (item.Enclosure()->Include()) {
      AddEnclosure(entry, *item.Enclosure());
    }
  }
  // The content with its kind when the item has one: then the description, when it differs,
  // is the summary. Otherwise the description is the content.
  if (parts && parts->HasContent()) {
    if (parts->HasSummary())
      AddText(entry, "summary", *parts->Summary());
    else if (item.IncludeDescription() && item.Description() != parts->Content()->Value())
      WriteElement(entry, "summary", item.Description());
    AddText(entry, "content", *parts->Content());
  } else if (item.IncludeDescription()) {
    AddContent(entry, item);
  }
  if (const TRSSText& rights = *item.Details()->Rights(); rights.Include())
    AddTextConstruct(entry, "rights", rights.Value(), rights);
  AddDetailLinks(entry, item);
  if (item.Source()->Include() || (item.HasDetails() && item.Details()->HasSourceFeed()))
    AddSource(entry, item);
}

// The feed's own authors; without them one named by the podcast's author or the managing
// editor. Atom asks for one unless every entry has its own, and then gets an empty name rather
// than an invented one.
void AddFeedAuthor(writer::TNode feed, const TRSSChannel& channel,
                   const std::vector<const TRSSItem*>& items) {
  if (channel.Authors()->Count() > 0) {
    for (const TRSSPerson* person : *channel.Authors())
      AddPerson(feed, person->Name(), person->EMail(), person->URI());
    return;
  }
  std::string_view name = channel.iTunes()->Author();
  if (name.empty() && channel.Optional()->IncludeManagingEditor())
    name = channel.Optional()->ManagingEditor();
  const bool needed = std::any_of(items.begin(), items.end(),
                                  [](const TRSSItem* item) { return !HasAuthor(*item); });
  if (!name.empty() || needed) AddPerson(feed, name, "", "");
}

}  // namespace

void TSimpleParserAtom::Generate() {
  xml::TXMLBuilder document;
  writer::StartDocument(*FSimpleRSS, document);
  writer::TNode feed = document.AddChild("feed");
  feed.DeclareNamespace("", AtomNamespace);
  const TRSSChannel& channel = *FSimpleRSS->Channel();
  const TRSSChannelOpt& optional = *channel.Optional();
  if (const std::string language = writer::LanguageText(optional);
      optional.IncludeLanguage() && writer::IsLanguageTag(language))
    SetAttribute(feed, "xml:lang", language);
  std::vector<const TRSSItem*> items;
  const TRSSItems& all = *FSimpleRSS->Items();
  for (std::size_t i = 0; i < all.Count(); ++i) {
    if (writer::IsWrittenItem(*all.Items(i))) items.push_back(all.Items(i));
  }
  writer::DeclareDetailNamespaces(feed, items);
  writer::AppendGeneratorComment(*FSimpleRSS, feed);

  const std::string id = FeedId(channel);
  const std::string updated = FeedUpdated(channel, items);
  const TRSSChannelReq& required = *channel.Required();
  const TRSSChannelDetails& details = *channel.Details();
  WriteElement(feed, "id", id);
  AddTextConstruct(feed, "title", required.StoredTitle(), *details.Title());
  if (!required.StoredDesc().empty())
    AddTextConstruct(feed, "subtitle", required.StoredDesc(), *details.Subtitle());
  if (!required.StoredLink().empty()) AddLink(feed, "alternate", required.StoredLink());
  AddLinks(feed, IfWritten(!required.StoredLink().empty(), required.StoredLink()),
           *channel.Links());
  WriteElement(feed, "updated", updated);
  AddFeedAuthor(feed, channel, items);
  for (const TRSSPerson* person : *details.Contributors())
    AddPerson(feed, person->Name(), person->EMail(), person->URI(), "contributor");
  const TRSSChannelCategories& categories = *optional.Categories();
  for (std::size_t i = 0; i < categories.Count(); ++i)
    AddCategory(feed, categories.Items(i)->Category(), *categories.Items(i));
  if (optional.IncludeGenerator()) {
    writer::TNode generator = AddElement(feed, "generator");
    if (!details.Generator()->URI().empty())
      SetAttribute(generator, "uri", details.Generator()->URI());
    if (!details.Generator()->Version().empty())
      SetAttribute(generator, "version", details.Generator()->Version());
    writer::SetText(generator, optional.Generator());
  }
  if (optional.Image()->Include() && !optional.Image()->Required()->StoredURL().empty())
    WriteElement(feed, "logo", optional.Image()->Required()->StoredURL());
  if (optional.IncludeCopyright())
    AddTextConstruct(feed, "rights", optional.Copyright(), *details.Rights());
  writer::TItemRoom room(document, items.size());
  std::string scratch;
  for (const TRSSItem* item : items) {
    AddEntry(feed, *item, id, updated, scratch);
    room.AfterItem();
  }
  writer::FinishDocument(*FSimpleRSS, document);
}

}  // namespace simplerss
