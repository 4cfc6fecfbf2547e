// The iTunes podcast reader: the RSS reader with the iTunes and podcast namespace rows added
// to its channel table (after "docs") and to its item rows (after "link").
#include <algorithm>
#include <optional>

#include "feed/model/errors.h"
#include "feed/model/simple_rss_const.h"
#include "feed/model/text.h"
#include "feed/feed_component.h"
#include "feed/read/rss_reader_p.h"

namespace simplerss {

namespace {

// The namespaces of the podcast elements, as publishers declare them.
constexpr std::string_view kPodcastURIs[] = {
    "https://podcastindex.org/namespace/1.0",
    "https://github.com/Podcastindex-org/podcast-namespace/blob/main/docs/1.0.md",
};
constexpr std::string_view kiTunesURIs[] = {
    "http://www.itunes.com/dtds/podcast-1.0.dtd",
    "https://www.itunes.com/dtds/podcast-1.0.dtd",
};

// A to Z lower-cased; other letters stay as written.
std::string LowerCase(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return text;
}

// Whether text is a decimal number ("12", "315.5") and nothing else.
bool IsDecimal(std::string_view text) {
  const std::size_t dot = text.find('.');
  const std::string_view whole = text.substr(0, dot);
  const std::string_view fraction =
      dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
  const auto digits = [](std::string_view part) {
    return part.find_first_not_of("0123456789") == std::string_view::npos;
  };
  return !whole.empty() && digits(whole) && digits(fraction) &&
         (dot == std::string_view::npos || !fraction.empty());
}

// Namespace names compared as publishers write them: letter case and a final "/" vary.
bool SameURI(std::string_view a, std::string_view b) {
  if (a.ends_with('/')) a.remove_suffix(1);
  if (b.ends_with('/')) b.remove_suffix(1);
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [&](char x, char y) { return lower(x) == lower(y); });
}

// The local name of child when it belongs to the namespace of uris (its prefix binds one of
// them, or is usualPrefix and binds nothing); empty otherwise.
std::string_view LocalNameIn(TXMLNode child, std::span<const std::string_view> uris,
                             std::string_view usualPrefix) {
  const std::string_view name = child.NodeName();
  const std::size_t colon = name.find(':');
  if (colon == std::string_view::npos) return {};
  const std::string_view prefix = name.substr(0, colon);
  const std::string_view uri = child.LookupNamespaceURI(prefix);
  if (uri.empty() ? prefix != usualPrefix
                  : std::none_of(uris.begin(), uris.end(),
                                 [uri](std::string_view known) { return SameURI(uri, known); }))
    return {};
  return name.substr(colon + 1);
}

// The nested itunes:category elements of a category, in document order.
std::vector<TXMLNode> SubCategoryElements(TXMLNode element) {
  std::vector<TXMLNode> nested;
  for (TXMLNode child = element.FirstChild(); child; child = child.NextSibling())
    if (child.NodeType() == TNodeType::ntElement &&
        LocalNameIn(child, kiTunesURIs, "itunes") == "category")
      nested.push_back(child);
  return nested;
}

// Category := the text attribute; the first nested itunes:category gives SubCategory the same
// way. Both are read before either is stored: a category without its text is left out.
void ReadiTunesCategory(TXMLNode element, TiTunesCategory* category) {
  std::string name = RequiredAttributeText(element, "text");
  std::optional<std::string> subCategory;
  if (const std::vector<TXMLNode> nested = SubCategoryElements(element); !nested.empty())
    subCategory = RequiredAttributeText(nested.front(), "text");
  category->SetCategory(std::move(name));
  if (subCategory) category->SetSubCategory(std::move(*subCategory));
}

// A channel category: appended to Categories with every nested subcategory; the first one is
// also the channel's Category with its first subcategory. All is read before anything is
// stored: a category or subcategory without its text leaves the whole category out.
void ReadChannelCategory(TXMLNode element, TiTunesChannelExtra* extra) {
  std::string name = RequiredAttributeText(element, "text");
  std::vector<std::string> subCategories;
  for (const TXMLNode nested : SubCategoryElements(element))
    subCategories.push_back(RequiredAttributeText(nested, "text"));
  if (extra->Categories()->Count() == 0) {
    extra->Category()->SetCategory(name);
    if (!subCategories.empty()) extra->Category()->SetSubCategory(subCategories.front());
  }
  TiTunesCategoryItem* category = extra->Categories()->Add();
  category->SetCategory(std::move(name));
  for (std::string& sub : subCategories) category->AddSubCategory(std::move(sub));
}

// An empty element, "yes" or "true" (any letter case) block; "no" and anything else do not.
bool IsBlocked(TXMLNode element) {
  const std::string value = LowerCase(std::string(TrimControl(element.Text())));
  return value.empty() || value == SimpleRSSConst::YesText || value == SimpleRSSConst::TrueText;
}

// "yes" and "true" say explicit; "no", "false", "clean", an empty element or anything else
// do not.
bool IsExplicit(TXMLNode element) {
  const std::string value = element.Text();
  return value == SimpleRSSConst::YesText || value == SimpleRSSConst::TrueText;
}

// The address in the href attribute, as podcasts write it; the element's text without one.
std::string ImageAddress(TXMLNode element) {
  const TXMLNode href = FindAttribute(element, "href");
  return href ? href.Text() : element.Text();
}

// Seconds ("3725"), minutes and seconds ("62:05") or hours, minutes and seconds ("1:02:05"),
// the last part perhaps with a fraction (dropped); stored as hours, minutes and seconds. An
// empty element leaves the duration alone. Throws EConvertError "'<text>' is not a valid
// duration" for anything else.
void ReadDuration(TXMLNode element, TiTunesDuration* duration) {
  const std::string text = element.Text();
  std::string_view rest = TrimControl(text);
  if (rest.empty()) return;
  if (const std::size_t dot = rest.find('.'); dot != std::string_view::npos) {
    const std::string_view fraction = rest.substr(dot + 1);
    if (fraction.find_first_not_of("0123456789") != std::string_view::npos)
      throw EConvertError("'" + text + "' is not a valid duration");
    rest = rest.substr(0, dot);
  }
  std::int64_t seconds = 0;
  int parts = 0;
  for (;;) {
    const std::size_t colon = rest.find(':');
    const std::string_view part = rest.substr(0, colon);
    const int value = StrToIntDef(part, -1);
    if (++parts > 3 || part.empty() || part.front() == ' ' || value < 0)
      throw EConvertError("'" + text + "' is not a valid duration");
    seconds = seconds * 60 + value;
    if (colon == std::string_view::npos) break;
    rest.remove_prefix(colon + 1);
  }
  if (seconds / 3600 > INT32_MAX) throw EConvertError("'" + text + "' is not a valid duration");
  duration->SetHour(static_cast<int>(seconds / 3600));
  duration->SetMinute(static_cast<int>(seconds / 60 % 60));
  duration->SetSecond(static_cast<int>(seconds % 60));
}

TiTunesChannelExtra* Extra(TReading& r) { return r.Channel()->iTunes(); }
TPodcastChannelExtra* Podcast(TReading& r) { return r.Channel()->Podcast(); }

// The text of a podcast element's required attribute; throws ESimpleRSSException "Required
// Field Missing. Field: podcast:<element> -> <attribute>" without it. Older feeds write href
// for url.
std::string PodcastAttribute(TXMLNode element, std::string_view name) {
  TXMLNode attribute = FindAttribute(element, name);
  if (!attribute && name == "url") attribute = FindAttribute(element, "href");
  if (!attribute)
    throw RequiredFieldMissing("podcast:" + std::string(element.LocalName()), name);
  return attribute.Text();
}

// The text of an attribute when there is one; empty otherwise.
std::string AttributeText(TXMLNode element, std::string_view name) {
  const TXMLNode attribute = FindAttribute(element, name);
  return attribute ? attribute.Text() : std::string();
}

// podcast:funding: the url attribute is required. The list is asked for only once the funding
// has been read, so a part made on first use is not made for nothing.
template <class TOwner>
void ReadFunding(TXMLNode element, TOwner* owner) {
  std::string url = PodcastAttribute(element, "url");
  TPodcastFunding* funding = owner->Podcast()->Fundings()->Add();
  funding->SetURL(std::move(url));
  funding->SetText(element.Text());
}

// podcast:person: the name is the element's text; role, group, img and href are optional.
void ReadPerson(TXMLNode element, TPodcastPersons* persons) {
  TPodcastPerson* person = persons->Add();
  person->SetName(element.Text());
  person->SetRole(AttributeText(element, "role"));
  person->SetGroup(AttributeText(element, "group"));
  person->SetImg(AttributeText(element, "img"));
  person->SetHref(AttributeText(element, "href"));
}

// podcast:transcript: url and type are required.
void ReadTranscript(TXMLNode element, TRSSItem* item) {
  std::string url = PodcastAttribute(element, "url");
  std::string type = PodcastAttribute(element, "type");
  TPodcastTranscript* transcript = item->Podcast()->Transcripts()->Add();
  transcript->SetURL(std::move(url));
  transcript->SetTranscriptType(std::move(type));
  transcript->SetLanguage(AttributeText(element, "language"));
  transcript->SetRel(AttributeText(element, "rel"));
}

// podcast:chapters: url and type are required.
void ReadChapters(TXMLNode element, TRSSItem* item) {
  std::string url = PodcastAttribute(element, "url");
  std::string type = PodcastAttribute(element, "type");
  TPodcastItemExtra* podcast = item->Podcast();
  podcast->SetChaptersURL(std::move(url));
  podcast->SetChaptersType(std::move(type));
}

// The podcast elements of an item, each in document order; each one that fails is left out
// on its own with the reading's warning. The item's part is made only when it has one.
void ReadPodcastItem(TXMLNode element, TRSSItem* item, TReading& reading) {
  static constexpr std::string_view kLocalNames[] = {"transcript", "chapters", "person",
                                                     "funding",    "season",   "episode"};
  for (pugi::xml_node child = element.Raw().first_child(); child; child = child.next_sibling()) {
    if (child.type() != pugi::node_element) continue;
    // The namespace is looked up only for a prefixed name whose local part could be ours.
    const std::string_view name = child.name();
    const std::size_t colon = name.find(':');
    if (colon == std::string_view::npos ||
        std::find(std::begin(kLocalNames), std::end(kLocalNames), name.substr(colon + 1)) ==
            std::end(kLocalNames))
      continue;
    const TXMLNode node(child);
    const std::string_view local = LocalNameIn(node, kPodcastURIs, "podcast");
    if (local.empty()) continue;
    reading.Optional([&] {
      if (local == "transcript") {
        ReadTranscript(node, item);
      } else if (local == "chapters") {
        ReadChapters(node, item);
      } else if (local == "person") {
        ReadPerson(node, item->Podcast()->Persons());
      } else if (local == "funding") {
        ReadFunding(node, item);
      } else if (local == "season") {
        const int season = Number(node);
        item->Podcast()->SetSeason(season);
        item->Podcast()->SetSeasonName(AttributeText(node, "name"));
      } else if (local == "episode") {
        std::string episode(TrimControl(node.Text()));
        if (!IsDecimal(episode))
          throw EConvertError("'" + episode + "' is not a valid episode number");
        item->Podcast()->SetEpisode(std::move(episode));
        item->Podcast()->SetEpisodeDisplay(AttributeText(node, "display"));
      }
    });
  }
}

constexpr TElementRow kChannelRows[] = {
    {"itunes:author", [](TXMLNode e, TReading& r) { Extra(r)->SetAuthor(e.Text()); }},
    {"itunes:block", [](TXMLNode e, TReading& r) { Extra(r)->SetBlock(IsBlocked(e)); }},
    {"itunes:category", [](TXMLNode e, TReading& r) { ReadChannelCategory(e, Extra(r)); }},
    {"itunes:explicit", [](TXMLNode e, TReading& r) { Extra(r)->SetExplict(IsExplicit(e)); }},
    {"itunes:keywords",
     [](TXMLNode e, TReading& r) { CommaTextToKeyWords(e.Text(), Extra(r)->KeyWords()); }},
    // Both parts read first: an owner without its name or e-mail address is left out.
    {"itunes:owner",
     [](TXMLNode e, TReading& r) {
       std::string name = RequiredChildText(e, "itunes:name");
       std::string email = RequiredChildText(e, "itunes:email");
       Extra(r)->Owner()->SetName(std::move(name));
       Extra(r)->Owner()->SetEmailAddress(std::move(email));
     }},
    {"itunes:subtitle", [](TXMLNode e, TReading& r) { Extra(r)->SetSubtitle(e.Text()); }},
    {"itunes:summary", [](TXMLNode e, TReading& r) { Extra(r)->SetSummary(e.Text()); }},
    {"itunes:image", [](TXMLNode e, TReading& r) { Extra(r)->SetImage(ImageAddress(e)); }},
    {"podcast:guid", [](TXMLNode e, TReading& r) { Podcast(r)->SetGUID(e.Text()); }},
    {"podcast:locked",
     [](TXMLNode e, TReading& r) {
       TPodcastChannelExtra* podcast = Podcast(r);
       podcast->SetLocked(LowerCase(std::string(TrimControl(e.Text()))) == SimpleRSSConst::YesText);
       if (const TXMLNode owner = FindAttribute(e, "owner")) podcast->SetLockedOwner(owner.Text());
     }},
    {"podcast:funding", [](TXMLNode e, TReading& r) { ReadFunding(e, r.Channel()); }},
    {"podcast:person", [](TXMLNode e, TReading& r) { ReadPerson(e, Podcast(r)->Persons()); }},
};

constexpr TItemRow kItemRows[] = {
    {"itunes:author", [](TXMLNode e, TRSSItem* i) { i->iTunes()->SetAuthor(e.Text()); }},
    {"itunes:block", [](TXMLNode e, TRSSItem* i) { i->iTunes()->SetBlock(IsBlocked(e)); }},
    {"itunes:category",
     [](TXMLNode e, TRSSItem* i) { ReadiTunesCategory(e, i->iTunes()->Category()); }},
    {"itunes:explicit", [](TXMLNode e, TRSSItem* i) { i->iTunes()->SetExplict(IsExplicit(e)); }},
    {"itunes:keywords",
     [](TXMLNode e, TRSSItem* i) { CommaTextToKeyWords(e.Text(), i->iTunes()->KeyWords()); }},
    {"itunes:subtitle", [](TXMLNode e, TRSSItem* i) { i->iTunes()->SetSubtitle(e.Text()); }},
    {"itunes:summary", [](TXMLNode e, TRSSItem* i) { i->iTunes()->SetSummary(e.Text()); }},
    {"itunes:duration", [](TXMLNode e, TRSSItem* i) { ReadDuration(e, i->iTunes()->Duration()); }},
    {"itunes:image", [](TXMLNode e, TRSSItem* i) { i->iTunes()->SetImage(ImageAddress(e)); }},
    {"itunes:title", [](TXMLNode e, TRSSItem* i) { i->iTunes()->SetTitle(e.Text()); }},
    {"itunes:episode", [](TXMLNode e, TRSSItem* i) { i->iTunes()->SetEpisode(Number(e)); }},
    {"itunes:season", [](TXMLNode e, TRSSItem* i) { i->iTunes()->SetSeason(Number(e)); }},
    {"itunes:episodeType",
     [](TXMLNode e, TRSSItem* i) { i->iTunes()->SetEpisodeType(std::string(TrimControl(e.Text()))); }},
};

void ReadiTunesItem(TXMLNode element, TReading& reading) {
  static const std::vector<TItemRow> rows = RSSItemRows(kItemRows);
  ReadItem(element, reading, RSSItemTable(rows));
  TRSSItems* items = reading.SimpleRSS()->Items();
  ReadPodcastItem(element, items->Items(items->Count() - 1), reading);
}

}  // namespace

void TSimpleParseriTunes::Parse() {
  static const std::vector<TElementRow> rows = RSSChannelRows(ReadiTunesItem, kChannelRows);
  TReading reading(FSimpleRSS, Warnings(), FSimpleRSS->Strict());
  ReadRSSDocument(reading, rows);
}

}  // namespace simplerss
