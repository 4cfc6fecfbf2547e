// The iTunes podcast reader: the RSS reader with the iTunes and podcast namespace rows added
// to its channel table (after "docs") and to its item rows (after "link").
#include <algorithm>
#include <optional>

#include "feed/feed_component.h"
#include "feed/model/errors.h"
#include "feed/model/simple_rss_const.h"
#include "feed/model/text.h"
#include "feed/read/kept_texts_p.h"
#include "feed/read/rss_reader_p.h"
#include "feed/read/values_p.h"

namespace simplerss {

namespace {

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

// The nested itunes:category elements of a category, in document order.
std::vector<TElement> SubCategoryElements(TElement element) {
  std::vector<TElement> nested;
  xml::TChildElements children(element);
  while (children.Next())
    if (children.LocalName() == "category" && children.ReaderPrefix() == "itunes")
      nested.push_back(children.Current());
  return nested;
}

// Category := the text attribute; the first nested itunes:category gives SubCategory the same
// way. Both are read before either is stored: a category without its text is left out.
void ReadiTunesCategory(TElement element, TiTunesCategory* category, const TKeep& keep) {
  TText name = keep(RequiredAttributeValue(element, "text"));
  std::optional<TText> subCategory;
  if (const std::vector<TElement> nested = SubCategoryElements(element); !nested.empty())
    subCategory = keep(RequiredAttributeValue(nested.front(), "text"));
  category->SetCategory(std::move(name));
  if (subCategory) category->SetSubCategory(std::move(*subCategory));
}

// A channel category: appended to Categories with every nested subcategory; the first one is
// also the channel's Category with its first subcategory. All is read before anything is
// stored: a category or subcategory without its text leaves the whole category out.
void ReadChannelCategory(TElement element, TiTunesChannelExtra* extra) {
  std::string name = RequiredAttributeText(element, "text");
  std::vector<std::string> subCategories;
  for (const TElement nested : SubCategoryElements(element))
    subCategories.push_back(RequiredAttributeText(nested, "text"));
  if (extra->Categories()->Count() == 0) {
    extra->Category()->SetCategory(name);
    if (!subCategories.empty()) extra->Category()->SetSubCategory(subCategories.front());
  }
  TiTunesCategoryItem* category = extra->Categories()->Add();
  category->SetCategory(name);
  for (std::string& sub : subCategories) category->AddSubCategory(std::move(sub));
}

// An empty element, "yes" or "true" (any letter case) block; "no" and anything else do not.
bool IsBlocked(TElement element) {
  const std::string value = ToLowerAscii(std::string(TrimControl(element.Text())));
  return value.empty() || value == SimpleRSSConst::YesText || value == SimpleRSSConst::TrueText;
}

// "yes" and "true" say explicit; "no", "false", "clean", an empty element or anything else
// do not.
// Beside it, the state read leniently (ExplicitStateOf), with an unknown one.
template <class TExtra>
void ReadExplicit(TElement element, TExtra* extra) {
  const std::string value = element.Text();
  extra->SetExplict(value == SimpleRSSConst::YesText || value == SimpleRSSConst::TrueText);
  extra->SetExplicitState(ExplicitStateOf(value));
}

// The address in the href attribute, as podcasts write it, else in a url attribute, as some
// write it; the element's text without either.
TText ImageAddress(TElement element, const TKeep& keep) {
  const std::string_view names[] = {"href", "url"};
  TAttribute found[std::size(names)];
  element.FindAttributes(names, found);
  const TAttribute address = found[0] ? found[0] : found[1];
  return address ? keep.Value(address) : keep.Text(element);
}

// The href of the first itunes:link rel="image" among element and its namesakes, as older
// podcasts give their image; nothing when none has one.
std::optional<std::string> LinkedImage(TElement element) {
  for (TElement link = element; link; link = link.NextNamesake()) {
    const TAttribute rel = link.Attribute("rel");
    const TAttribute href = link.Attribute("href");
    if (rel && rel.Value() == "image" && href) return href.Text();
  }
  return std::nullopt;
}

// Seconds ("3725"), minutes and seconds ("62:05") or hours, minutes and seconds ("1:02:05"),
// the last part perhaps with a fraction (dropped); stored as hours, minutes and seconds. An
// empty element leaves the duration alone. Throws EConvertError "'<text>' is not a valid
// duration" for anything else.
void ReadDuration(TElement element, TiTunesDuration* duration) {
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
std::string PodcastAttribute(TElement element, std::string_view name) {
  TAttribute attribute = element.Attribute(name);
  if (!attribute && name == "url") attribute = element.Attribute("href");
  if (!attribute) throw RequiredFieldMissing("podcast:" + std::string(element.LocalName()), name);
  return attribute.Text();
}

// podcast:funding: the url attribute is required. The list is asked for only once the funding
// has been read, so a part made on first use is not made for nothing.
template <class TOwner>
void ReadFunding(TElement element, TOwner* owner) {
  std::string url = PodcastAttribute(element, "url");
  TPodcastFunding* funding = owner->Podcast()->Fundings()->Add();
  funding->SetURL(url);
  funding->SetText(element.Text());
}

// podcast:person: the name is the element's text; role, group, img and href are optional.
void ReadPerson(TElement element, TPodcastPersons* persons) {
  TPodcastPerson* person = persons->Add();
  person->SetName(element.Text());
  person->SetRole(AttributeText(element, "role"));
  person->SetGroup(AttributeText(element, "group"));
  person->SetImg(AttributeText(element, "img"));
  person->SetHref(AttributeText(element, "href"));
}

// podcast:transcript: url and type are required.
void ReadTranscript(TElement element, TRSSItem* item) {
  std::string url = PodcastAttribute(element, "url");
  std::string type = PodcastAttribute(element, "type");
  TPodcastTranscript* transcript = item->Podcast()->Transcripts()->Add();
  transcript->SetURL(url);
  transcript->SetTranscriptType(type);
  transcript->SetLanguage(AttributeText(element, "language"));
  transcript->SetRel(AttributeText(element, "rel"));
}

// podcast:chapters: url and type are required.
void ReadChapters(TElement element, TRSSItem* item) {
  std::string url = PodcastAttribute(element, "url");
  std::string type = PodcastAttribute(element, "type");
  TPodcastItemExtra* podcast = item->Podcast();
  podcast->SetChaptersURL(url);
  podcast->SetChaptersType(type);
}

// The podcast elements of an item, each in document order; each one that fails is left out
// on its own with the reading's warning. The item's part is made only when it has one.
constexpr TItemRow kPodcastItemRows[] = {
    {"podcast:transcript", ReadTranscript},
    {"podcast:chapters", ReadChapters},
    {"podcast:person", [](TElement e, TRSSItem* i) { ReadPerson(e, i->Podcast()->Persons()); }},
    {"podcast:funding", [](TElement e, TRSSItem* i) { ReadFunding(e, i); }},
    {"podcast:season",
     [](TElement e, TRSSItem* i) {
       const int season = Number(e);
       i->Podcast()->SetSeason(season);
       i->Podcast()->SetSeasonName(AttributeText(e, "name"));
     }},
    {"podcast:episode",
     [](TElement e, TRSSItem* i) {
       std::string episode(TrimControl(e.Text()));
       if (!IsDecimal(episode))
         throw EConvertError("'" + episode + "' is not a valid episode number");
       i->Podcast()->SetEpisode(episode);
       i->Podcast()->SetEpisodeDisplay(AttributeText(e, "display"));
     }},
};

constexpr TElementRow kChannelRows[] = {
    {"itunes:author", [](TElement e, TReading& r) { Extra(r)->SetAuthor(e.Text()); }},
    {"itunes:block", [](TElement e, TReading& r) { Extra(r)->SetBlock(IsBlocked(e)); }},
    {"itunes:category", [](TElement e, TReading& r) { ReadChannelCategory(e, Extra(r)); }},
    {"itunes:explicit", [](TElement e, TReading& r) { ReadExplicit(e, Extra(r)); }},
    {"itunes:keywords",
     [](TElement e, TReading& r) { CommaTextToKeyWords(e.Text(), Extra(r)->KeyWords()); }},
    // Both parts read first: an owner without its name or e-mail address is left out.
    {"itunes:owner",
     [](TElement e, TReading& r) {
       std::string name = RequiredChildText(e, "itunes:name");
       std::string email = RequiredChildText(e, "itunes:email");
       Extra(r)->Owner()->SetName(name);
       Extra(r)->Owner()->SetEmailAddress(email);
     }},
    {"itunes:subtitle", [](TElement e, TReading& r) { Extra(r)->SetSubtitle(e.Text()); }},
    {"itunes:summary", [](TElement e, TReading& r) { Extra(r)->SetSummary(e.Text()); }},
    {"itunes:image",
     [](TElement e, TReading& r) { Extra(r)->SetImage(ImageAddress(e, TKeep(nullptr))); }},
    // An itunes:image wins over it, wherever it stands.
    {"itunes:link",
     [](TElement e, TReading& r) {
       std::optional<std::string> image = LinkedImage(e);
       if (image && Extra(r)->Image().empty()) Extra(r)->SetImage(*image);
     },
     false, true},
    {"podcast:guid", [](TElement e, TReading& r) { Podcast(r)->SetGUID(e.Text()); }},
    {"podcast:locked",
     [](TElement e, TReading& r) {
       TPodcastChannelExtra* podcast = Podcast(r);
       podcast->SetLocked(ToLowerAscii(std::string(TrimControl(e.Text()))) ==
                          SimpleRSSConst::YesText);
       if (const TAttribute owner = e.Attribute("owner")) podcast->SetLockedOwner(owner.Text());
     }},
    {"podcast:funding", [](TElement e, TReading& r) { ReadFunding(e, r.Channel()); }},
    {"podcast:person", [](TElement e, TReading& r) { ReadPerson(e, Podcast(r)->Persons()); }},
};

constexpr TItemRow kItemRows[] = {
    {"itunes:author", [](TElement e, TRSSItem* i) { i->iTunes()->SetAuthor(TKeep(i).Text(e)); }},
    {"itunes:block", [](TElement e, TRSSItem* i) { i->iTunes()->SetBlock(IsBlocked(e)); }},
    {"itunes:category",
     [](TElement e, TRSSItem* i) { ReadiTunesCategory(e, i->iTunes()->Category(), TKeep(i)); }},
    {"itunes:explicit", [](TElement e, TRSSItem* i) { ReadExplicit(e, i->iTunes()); }},
    {"itunes:keywords",
     [](TElement e, TRSSItem* i) {
       const TKeep keep(i);
       const TText text = keep.Text(e);
       TiTunesKeywords* keywords = i->iTunes()->KeyWords();
       ForEachCommaKeyword(
           text, [&](std::string_view keyword) { keywords->Add()->SetValue(keep.Again(keyword)); });
     }},
    {"itunes:subtitle",
     [](TElement e, TRSSItem* i) { i->iTunes()->SetSubtitle(TKeep(i).Text(e)); }},
    {"itunes:summary", [](TElement e, TRSSItem* i) { i->iTunes()->SetSummary(TKeep(i).Text(e)); }},
    {"itunes:duration", [](TElement e, TRSSItem* i) { ReadDuration(e, i->iTunes()->Duration()); }},
    {"itunes:image",
     [](TElement e, TRSSItem* i) { i->iTunes()->SetImage(ImageAddress(e, TKeep(i))); }},
    {"itunes:link",
     [](TElement e, TRSSItem* i) {
       std::optional<std::string> image = LinkedImage(e);
       if (image && i->iTunes()->Image().empty()) i->iTunes()->SetImage(*image);
     }},
    {"itunes:title", [](TElement e, TRSSItem* i) { i->iTunes()->SetTitle(TKeep(i).Text(e)); }},
    {"itunes:episode", [](TElement e, TRSSItem* i) { i->iTunes()->SetEpisode(Number(e)); }},
    {"itunes:season", [](TElement e, TRSSItem* i) { i->iTunes()->SetSeason(Number(e)); }},
    {"itunes:episodeType",
     [](TElement e, TRSSItem* i) {
       const TKeep keep(i);
       if (const std::optional<std::string_view> text = e.TextView())
         i->iTunes()->SetEpisodeType(keep(TrimControl(*text)));
       else
         i->iTunes()->SetEpisodeType(keep(TrimControl(e.Text())));
     }},
};

void ReadiTunesItem(TElement element, TReading& reading) {
  static const std::vector<TItemRow> rows = RSSItemRows(kItemRows);
  ReadItem(element, reading, RSSItemTable(rows, kPodcastItemRows));
}

}  // namespace

void TSimpleParseriTunes::Parse() {
  static const std::vector<TElementRow> rows = RSSChannelRows(ReadiTunesItem, kChannelRows);
  TReading reading(FSimpleRSS, Warnings(), FSimpleRSS->Strict());
  ReadRSSDocument(reading, rows);
}

}  // namespace simplerss
