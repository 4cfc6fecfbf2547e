// The item parts the RSS, RDF and Atom readers share, and their rows.
#include "feed/model/item_parts.h"

#include <charconv>
#include <cmath>
#include <string_view>
#include <system_error>

#include "feed/model/errors.h"
#include "feed/model/text.h"
#include "feed/read/addresses_p.h"
#include "feed/read/blocks_p.h"
#include "feed/read/item_parts_p.h"
#include "feed/read/values_p.h"

namespace simplerss {

// The value is kept as markup and labelled "html", and the content is marked as included before
// ShareDescription is given it.
void ReadEncodedContent(TElement element, TRSSItem* item) {
  TRSSText* content = item->Parts()->Content();
  content->SetValue(TKeep(item).Markup(element));
  content->SetType(TText::Literal("html"));
  content->SetInclude(true);
  item->ShareDescription(content);
}

// Each namesake adds one entry to Authors. The item's single author is filled only while it has
// neither name nor e-mail address, so one set by another element survives.
void ReadCreators(TElement element, TRSSItem* item) {
  ForEachNamesake(element, [&](TElement node) {
    TRSSPerson* person = item->Parts()->Authors()->Add();
    const TKeep keep(item);
    // The item's one author takes the first creator's text, as an RSS author's.
    TRSSAuthor* author = item->Author();
    // Tested afresh for each node, before anything is stored from it: with creators "Ann" and
    // "Bob", "Ann" becomes the author and "Bob" then finds the name taken. If the first creator's
    // text is empty, the next one gets its chance.
    const bool first = author->Name().empty() && author->EMail().empty();
    if (ReadPersonParts(node, person, keep)) {
      if (first) author->SetName(keep.Text(node));
      return;
    }
    const TText whole = keep.Text(node);
    // The whole text is split for the person entry but stays intact, because the author below
    // takes it unsplit.
    SplitKeptPerson(whole, person, keep);
    if (first) author->SetName(keep.Again(whole));
  });
}

// Three rows of the shared table lead here, and a date that is already included is never
// overwritten.
void ReadTermsDate(TElement element, TRSSItem* item) {
  if (!item->PubDate()->IncludeDate()) ReadW3CDate(element, item->PubDate());
}

void ReadItemLink(TElement element, TRSSItem* item) {
  TKeptAddress address = TKeep(item).Address(element);
  // An empty Written leaves the item's written link as it was; only the resolved address is stored
  // in every case.
  if (!address.Written.empty()) item->Parts()->SetWrittenLink(std::move(address.Written));
  item->SetLink(std::move(address.Resolved));
}

void ReadComments(TElement element, TRSSItem* item) {
  item->SetComments(TKeep(item).Address(element).Resolved);
}

// Unlike ReadCreators, the first element replaces the author's name even when one is already set;
// later namesakes only add to Authors.
void ReadItemAuthor(TElement element, TRSSItem* item) {
  ForEachNamesake(element, [&](TElement node) {
    TRSSPerson* person = item->Parts()->Authors()->Add();
    const TKeep keep(item);
    // Some publishers write an RSS author as a person construct (name, title, department...):
    // its name is the author, not the texts of all its children run together.
    TText text;
    // Plain text without child elements goes straight to the split below. A person construct
    // without a name gives its e-mail address instead.
    if (node.HasChildElement() && ReadPersonParts(node, person, keep)) {
      text = keep.Again(person->Name().empty() ? person->EMail() : person->Name());
    } else {
      text = keep.Text(node);
      SplitKeptPerson(text, person, keep);
    }
    // The item's one author is the first.
    if (node == element) item->Author()->SetName(std::move(text));
  });
}

namespace {

// A Media RSS file: the url attribute (none: nothing read), type, medium and fileSize.
void ReadMediaFile(TElement element, TRSSFiles* files, const TKeep& keep) {
  // The order here must match the structured binding below, which names the found attributes by
  // position.
  const std::string_view names[] = {"url", "type", "medium", "fileSize"};
  TAttribute found[std::size(names)];
  element.FindAttributes(names, found);
  const auto& [url, type, medium, size] = found;
  // Returning before Add keeps an entry without an address out of the list.
  if (!url) return;
  TRSSFile* file = files->Add();
  TKeptAddress address = keep.Address(url);
  file->SetURL(std::move(address.Resolved));
  file->SetWrittenURL(std::move(address.Written));
  if (type) file->SetType(keep.Value(type));
  if (medium) file->SetMedium(keep.Value(medium));
  if (size) {
    // A size that ByteCount cannot read leaves the length unset and the file is still kept.
    if (const std::optional<std::int64_t> bytes = ByteCount(size.Value())) file->SetLength(*bytes);
  }
}

}  // namespace

void ReadMediaContents(TElement element, TRSSItem* item) {
  ForEachNamesake(element, [&](TElement node) {
    ReadMediaFile(node, item->Parts()->MediaContents(), TKeep(item));
    // A file may carry its own description; the first one found describes the item.
    if (!node.HasChildElement() || !item->Parts()->MediaDescription().empty()) return;
    // The emptiness test above runs for every file, so an empty description does not stop a later
    // file from supplying one.
    if (const TElement description = FindChild(node, "media:description"))
      ReadMediaDescription(description, item);
  });
}

void ReadMediaThumbnails(TElement element, TRSSItem* item) {
  ForEachNamesake(element, [&](TElement node) {
    ReadMediaFile(node, item->Parts()->MediaThumbnails(), TKeep(item));
  });
}

// Replaces any media description already stored, so callers that must not override one test for it
// first. The item's own description is only filled when it has none.
void ReadMediaDescription(TElement element, TRSSItem* item) {
  const TKeep keep(item);
  TText text = keep.Text(element);
  // The second copy has to be taken here, before text is moved away below.
  if (!item->IncludeDescription()) item->SetDescription(keep.Again(text));
  item->Parts()->SetMediaDescription(std::move(text));
}

void ReadMediaGroups(TElement element, TRSSItem* item) {
  ForEachNamesake(element, [&](TElement group) {
    const std::string_view names[] = {"media:content", "media:thumbnail", "media:description"};
    TElement found[std::size(names)];
    FindChildren(group, names, found);
    // Files are read before the group's own description, so a description inside a media:content
    // wins over the group's. Only the first child of each name is looked up, since the two file
    // readers walk the namesakes themselves.
    if (found[0]) ReadMediaContents(found[0], item);
    if (found[1]) ReadMediaThumbnails(found[1], item);
    if (found[2] && item->Parts()->MediaDescription().empty()) ReadMediaDescription(found[2], item);
  });
}

void ReadMediaCategories(TElement element, TRSSItem* item) {
  ForEachNamesake(element, [&](TElement node) {
    const TKeep keep(item);
    TText name = keep.Trimmed(node);
    // Checked before Add, so a blank category leaves no untitled entry behind.
    if (name.empty()) return;
    TRSSItemCategory* category = item->Categories()->Add();
    category->SetTitle(std::move(name));
    if (const TAttribute scheme = node.Attribute("scheme")) category->SetDomain(keep.Value(scheme));
  });
}

void ReadTitleAlias(TElement element, TRSSItem* item) {
  // A title the item already has stays, whichever alias comes later.
  if (!item->IncludeTitle()) item->SetTitle(TKeep(item).Text(element));
}

void ReadCommentsFeed(TElement element, TRSSItem* item) {
  item->Details()->SetCommentsFeed(ReadAddress(element).Resolved);
}

// For "45.256 -71.92" the first pass reads 45.256 and trims the rest to "-71.92"; the second reads
// that and leaves nothing. The views point into text, which must outlive them.
void ReadGeoPoint(TElement element, TRSSItem* item) {
  const std::string text = element.Text();
  std::string_view rest = TrimBlanks(text);
  double numbers[2];
  for (double& number : numbers) {
    const std::from_chars_result read =
        std::from_chars(rest.data(), rest.data() + rest.size(), number);
    // from_chars accepts "inf" and "nan", and a NaN would slip through the range comparisons
    // below, so non-finite values are refused here. A comma between the numbers also fails, as the
    // second pass would start on it.
    if (read.ec != std::errc() || !std::isfinite(number))
      throw EConvertError("georss:point: '" + text + "' is not a latitude and longitude");
    rest = TrimBlanks(rest.substr(static_cast<std::size_t>(read.ptr - rest.data())));
  }
  // Leftover text, such as a third number, is refused. The limits themselves are valid: 90 and 180
  // pass, 90.5 as latitude does not.
  if (!rest.empty() || std::abs(numbers[0]) > 90 || std::abs(numbers[1]) > 180)
    throw EConvertError("georss:point: '" + text + "' is not a latitude and longitude");
  // Reached only after every check, so a bad text leaves an earlier point untouched.
  item->Details()->SetPoint(TGeoPoint{numbers[0], numbers[1]});
}

namespace {

constexpr TItemRow kSharedItemRows[] = {
    // Dublin Core and Media RSS in place of the core elements, where those are missing.
    {"dc:title", ReadTitleAlias},
    {"dc:description",
     [](TElement e, TRSSItem* item) {
       // Read as markup, whereas ReadMediaDescription fills the same field from plain text.
       if (!item->IncludeDescription()) item->SetDescription(TKeep(item).Markup(e));
     }},
    {"media:title", ReadTitleAlias},
    {"dc:creator", ReadCreators},
    // dc:author is no Dublin Core term, but publishers write it for the creator.
    {"dc:author",
     [](TElement e, TRSSItem* item) {
       // Tested once, before ReadCreators walks the namesakes, so several dc:author elements are
       // all added when no author was there.
       if (!item->Parts()->HasAuthors()) ReadCreators(e, item);
     }},
    {"dc:contributor",
     [](TElement e, TRSSItem* item) {
       ForEachNamesake(e, [&](TElement node) {
         ReadPerson(node, item->Parts()->Contributors()->Add(), TKeep(item));
       });
     }},
    {"dc:rights",
     [](TElement e, TRSSItem* item) {
       TRSSText* rights = item->Details()->Rights();
       rights->SetValue(e.Text());
       rights->SetInclude(true);
     }},
    {"wfw:commentRss", ReadCommentsFeed},
    {"georss:point", ReadGeoPoint},
    {"dcterms:modified", ReadTermsDate},
    {"dcterms:created", ReadTermsDate},
    {"dcterms:issued", ReadTermsDate},
    {"media:content", ReadMediaContents},
    {"media:thumbnail", ReadMediaThumbnails},
    {"media:description", ReadMediaDescription},
    {"media:group", ReadMediaGroups},
    {"media:category", ReadMediaCategories},
};

}  // namespace

// The span refers to a table with static storage, so callers may hold it for the life of the
// program.
std::span<const TItemRow> SharedItemRows() { return kSharedItemRows; }

}  // namespace simplerss
