// The walk the readers' tables drive: names indexed and matched, the item walk and the
// shared channel rows.
#include <algorithm>
#include <optional>
#include <utility>

#include "feed/feed_component.h"
#include "feed/model/text.h"
#include "feed/read/blocks_p.h"
#include "feed/read/reader_helpers.h"
#include "feed/read/tables_p.h"
#include "feed/read/values_p.h"

namespace simplerss {

namespace {

// A name split at its first colon: prefix (empty without one) and local name.
struct TName {
  explicit TName(std::string_view name) {
    const std::size_t colon = name.find(':');
    if (colon == std::string_view::npos) {
      Local = name;
    } else {
      Prefix = name.substr(0, colon);
      Local = name.substr(colon + 1);
    }
  }
  std::string_view Prefix;
  std::string_view Local;
};

}  // namespace

// Names ----------------------------------------------------------------------------------------

// A child's local name leads to the few wanted names that can match it through a small hash
// table, not a comparison with every one.
TChildNames::TChildNames(std::span<const std::string_view> names, std::size_t firstEvery)
    : FSize(names.size()), FFirstEvery(std::min(firstEvery, names.size())) {
  if (names.size() >= kNone) throw std::logic_error("FindChildren: too many names");
  if (names.size() > kRoom) {
    FHeapNames.resize(names.size());
    FHeapNext.resize(names.size());
    FNames = FHeapNames.data();
    FNext = FHeapNext.data();
  }
  std::fill(std::begin(FHeads), std::end(FHeads), kNone);
  // Chained from the last, so each chain runs in the order of names.
  for (std::size_t i = names.size(); i-- > 0;) {
    const TName name(names[i]);
    FNames[i] = {name.Prefix, name.Local};
    if (names[i].empty()) continue;
    if (i < FFirstEvery) ++FWanted;
    std::uint16_t& head = FHeads[Bucket(name.Local)];
    FNext[i] = head;
    head = static_cast<std::uint16_t>(i);
  }
}

std::size_t TChildNames::Bucket(std::string_view local) {
  if (local.empty()) return 0;
  return (local.size() * 31 + static_cast<unsigned char>(local.front()) * 7 +
          static_cast<unsigned char>(local.back())) %
         kBuckets;
}

namespace {

// The names of one FindChildren call not yet answered.
class TWantedNames {
 public:
  explicit TWantedNames(const TChildNames& names) : FNames(names), FMissing(names.Wanted()) {
    if (names.Size() > kRoom) {
      FHeapDone.resize(names.Size());
      FDone = FHeapDone.data();
    } else {
      std::fill(FRoomDone, FRoomDone + names.Size(), 0);
    }
  }

  // Names not yet answered.
  std::size_t Missing() const { return FMissing; }
  // Calls answer(i, prefix) for each unanswered name i whose local name is local; one for
  // which it returns true is answered, unless it is one of the names every child is wanted of.
  template <class TAnswer>
  void Match(std::string_view local, TAnswer&& answer) {
    FNames.ForEachLocal(local, [&](std::size_t i, std::string_view prefix) {
      if (FDone[i] || !answer(i, prefix) || FNames.IsEvery(i)) return;
      FDone[i] = 1;
      --FMissing;
    });
  }

 private:
  static constexpr std::size_t kRoom = kMaxItemRows + 4 + kMaxEveryRows;

  const TChildNames& FNames;
  std::size_t FMissing;
  unsigned char FRoomDone[kRoom];
  unsigned char* FDone = FRoomDone;
  std::vector<unsigned char> FHeapDone;
};

}  // namespace

void FindChildren(TElement element, const TChildNames& names, std::span<TElement> found,
                  bool remember, std::vector<TNamedChild>* every) {
  if (found.size() < names.Size()) throw std::logic_error("FindChildren: too few handles");
  std::fill(found.begin(), found.begin() + static_cast<std::ptrdiff_t>(names.Size()), TElement());
  TWantedNames wanted(names);
  xml::TChildElements children(element, remember);
  const bool walkAll = every != nullptr && names.Size() > names.FirstEvery();
  while ((walkAll || wanted.Missing() > 0) && children.Next()) {
    wanted.Match(children.LocalName(), [&](std::size_t i, std::string_view wantedPrefix) {
      if (children.ReaderPrefix() != wantedPrefix) return false;
      if (names.IsEvery(i)) {
        if (every != nullptr) every->push_back({i, children.Current()});
      } else {
        found[i] = children.Current();
      }
      return true;
    });
  }
}

void FindChildren(TElement element, std::span<const std::string_view> names,
                  std::span<TElement> found) {
  FindChildren(element, TChildNames(names), found);
}

bool FindChildrenBefore(TElement element, std::span<const std::string_view> names,
                        std::span<TElement> found, std::span<const std::string_view> stops) {
  if (found.size() < names.size()) throw std::logic_error("FindChildren: too few handles");
  std::fill(found.begin(), found.begin() + static_cast<std::ptrdiff_t>(names.size()), TElement());
  const auto named = [](xml::TChildElements& child, std::string_view name) {
    const TName split(name);
    return split.Local == child.LocalName() && child.ReaderPrefix() == split.Prefix;
  };
  xml::TChildElements children(element);
  while (children.Next()) {
    for (const std::string_view stop : stops)
      if (named(children, stop)) return true;
    for (std::size_t i = 0; i < names.size(); ++i)
      if (!found[i] && !names[i].empty() && named(children, names[i]))
        found[i] = children.Current();
  }
  return false;
}

TElement FindChild(TElement element, std::string_view name) {
  TElement found;
  FindChildren(element, std::span<const std::string_view>(&name, 1),
               std::span<TElement>(&found, 1));
  return found;
}

// Item walk ------------------------------------------------------------------------------------

namespace {

void ReadItemCategory(TElement element, TRSSItem* item) {
  TCategoryText text = CategoryText(element, TKeep(item));
  TRSSItemCategory* category = item->Categories()->Add();
  category->SetTitle(std::move(text.Name));
  if (text.Domain) category->SetDomain(std::move(*text.Domain));
}

// Whether a row found a child standing in for the required title or description (dc:title,
// dc:description, media:title). Asked only of items that have neither.
bool HasStandIn(const TItemTable& table, const TElement* found) {
  for (std::size_t i = 0; i < table.Rows.size(); ++i) {
    const std::string_view name = table.Rows[i].Name;
    if (found[i] && (name == "dc:title" || name == "dc:description" || name == "media:title"))
      return true;
  }
  return false;
}

}  // namespace

void ReadItem(TElement element, TReading& reading, const TItemTable& table) {
  TRSSItems* items = reading.SimpleRSS()->Items();
  TRSSItem* item = items->Add();
  reading.At(table.Element, items->Count());
  const std::size_t rows = table.Rows.size();
  if (rows > kMaxItemRows || table.Every.size() > kMaxEveryRows)
    throw std::logic_error("ReadItem: too many rows");
  // Every lookup of the item in one pass over its children: the rows, then the two of which
  // one is required, then the categories and the Every rows', every one in document order.
  TElement found[kMaxItemRows + 4 + kMaxEveryRows];
  std::vector<TNamedChild>& every = reading.EveryChild();
  every.clear();
  FindChildren(element, reading.ItemNames(table),
               std::span<TElement>(found, rows + 4 + table.Every.size()), true, &every);
  // An item with neither (only a link, say) is read on, with a warning.
  if (!found[rows] && !found[rows + 1] && !HasStandIn(table, found))
    reading.Lenient(RequiredFieldMissing(table.Element, table.Required[0]));
  for (std::size_t i = 0; i < rows; ++i) {
    if (!found[i]) continue;
    reading.Optional([&] { table.Rows[i].Action(found[i], item); });
  }
  // An item category for each of the item's own category children and each dc:subject.
  const std::size_t ownCategory = rows + 2;
  const std::size_t subject = rows + 3;
  for (const TNamedChild& child : every) {
    if (child.Name == ownCategory)
      reading.Optional([&] { ReadItemCategory(child.Element, item); });
    else if (child.Name == subject)
      item->Categories()->Add()->SetTitle(TKeep(item).Text(child.Element));
  }
  for (const TNamedChild& child : every) {
    if (child.Name <= subject) continue;
    reading.Optional([&] { table.Every[child.Name - subject - 1].Action(child.Element, item); });
  }
  // An item that gave no date holds none: not the moment it was read.
  if (!std::as_const(*item).PubDate()->IncludeDate()) item->ResetPubDate(0.0);
  reading.ItemRead(element, *item);
}

// Channel rows ---------------------------------------------------------------------------------

namespace {

TRSSChannelOpt* Opt(TReading& r) { return r.Channel()->Optional(); }
TRSSChannelReq* Req(TReading& r) { return r.Channel()->Required(); }

constexpr TElementRow kChannelRows[] = {
    {"category", [](TElement e, TReading& r) { ReadChannelCategory(e, r.Channel()); }},
    {"title", [](TElement e, TReading& r) { Req(r)->SetTitle(e.Text()); }},
    {"link", [](TElement e, TReading& r) { StoreChannelLink(ReadAddress(e), r); }},
    {"description",
     [](TElement e, TReading& r) {
       Req(r)->SetDesc(ReadMarkup(e));
       r.Channel()->Details()->SetDescriptionGiven(true);
     }},
    {"language", [](TElement e, TReading& r) { ReadLanguage(e, r.Channel()); }},
    {"copyright", [](TElement e, TReading& r) { Opt(r)->SetCopyright(e.Text()); }},
    // The texts as written, and split as author texts are.
    {"managingEditor",
     [](TElement e, TReading& r) {
       Opt(r)->SetManagingEditor(e.Text());
       ReadPerson(e, r.Channel()->Details()->ManagingEditor(), TKeep(nullptr));
     }},
    {"webMaster",
     [](TElement e, TReading& r) {
       Opt(r)->SetWebMaster(e.Text());
       ReadPerson(e, r.Channel()->Details()->WebMaster(), TKeep(nullptr));
     }},
    {"pubDate", [](TElement e, TReading& r) { ReadRFC822Date(e, Opt(r)->PubDate()); }},
    {"lastBuildDate", [](TElement e, TReading& r) { ReadRFC822Date(e, Opt(r)->LastBuildDate()); }},
    {"dc:date", [](TElement e, TReading& r) { ReadW3CDate(e, Opt(r)->PubDate()); }},
    {"generator", [](TElement e, TReading& r) { Opt(r)->SetGenerator(e.Text()); }},
    {"docs", [](TElement e, TReading& r) { Opt(r)->SetDocs(ReadAddress(e).Resolved); }},
    {"cloud", [](TElement e, TReading& r) { ReadCloud(e, r.Channel()); }},
    {"ttl", [](TElement e, TReading& r) { Opt(r)->SetTTL(Number(e)); }},
    {"image", [](TElement e, TReading& r) { ReadImage(e, r); }},
    {"rating", [](TElement e, TReading& r) { Opt(r)->SetRating(e.Text()); }},
    {"textInput", [](TElement e, TReading& r) { ReadTextInput(e, r.Channel()); }},
    {"skipHours", [](TElement e, TReading& r) { ReadSkipHours(e, r.Channel()); }},
    {"skipDays", [](TElement e, TReading& r) { ReadSkipDays(e, r.Channel()); }},
    {"dc:creator",
     [](TElement e, TReading& r) { ReadPerson(e, r.Channel()->Authors()->Add(), TKeep(nullptr)); }},
    {"author",
     [](TElement e, TReading& r) { ReadPerson(e, r.Channel()->Authors()->Add(), TKeep(nullptr)); }},
    // Dublin Core in place of the core elements, where those are missing.
    {"dc:title",
     [](TElement e, TReading& r) {
       if (TrimBlanks(Req(r)->StoredTitle()).empty()) Req(r)->SetTitle(e.Text());
     }},
    {"dc:description",
     [](TElement e, TReading& r) {
       if (TrimBlanks(Req(r)->StoredDesc()).empty()) Req(r)->SetDesc(ReadMarkup(e));
       r.Channel()->Details()->SetDescriptionGiven(true);
     }},
    {"dcterms:issued",
     [](TElement e, TReading& r) {
       if (!Opt(r)->PubDate()->IncludeDate()) ReadW3CDate(e, Opt(r)->PubDate());
     }},
    {"media:category",
     [](TElement e, TReading& r) {
       TRSSChannelCategory* category = Opt(r)->Categories()->Add();
       category->SetCategory(TrimmedText(e));
       if (const TAttribute scheme = e.Attribute("scheme")) category->SetDomain(scheme.Text());
     }},
    {"dc:publisher",
     [](TElement e, TReading& r) {
       r.Channel()->SetPublisher(e.Text());
       ReadPerson(e, r.Channel()->Details()->Publisher(), TKeep(nullptr));
     }},
    {"dc:contributor",
     [](TElement e, TReading& r) {
       ReadPerson(e, r.Channel()->Details()->Contributors()->Add(), TKeep(nullptr));
     }},
    {"dc:rights",
     [](TElement e, TReading& r) {
       if (!Opt(r)->IncludeCopyright()) Opt(r)->SetCopyright(e.Text());
     }},
    {"dc:subject", [](TElement e, TReading& r) { ReadChannelCategory(e, r.Channel()); }},
    {"dcterms:modified",
     [](TElement e, TReading& r) {
       if (!Opt(r)->PubDate()->IncludeDate()) ReadW3CDate(e, Opt(r)->PubDate());
     }},
};

const TElementRow* FindRow(std::span<const TElementRow> rows, xml::TChildElements& children) {
  for (const TElementRow& row : rows) {
    const TName name(row.Name);
    if (name.Local == children.LocalName() && children.ReaderPrefix() == name.Prefix) return &row;
  }
  return nullptr;
}

}  // namespace

std::span<const TElementRow> ChannelRows() { return kChannelRows; }

void ReadChildren(TElement parent, TReading& reading, std::span<const TElementRow> rows) {
  std::vector<const TElementRow*> namesakesRead;  // rows that read their namesakes, run once
  xml::TChildElements children(parent, true);
  while (!reading.Stopped() && children.Next()) {
    // Naming the child may warn (an unbound prefix): the warning is the channel's.
    reading.AtChannel();
    const TElementRow* row = FindRow(rows, children);
    if (row == nullptr) continue;
    const TElement child = children.Current();
    // What a fault in the document cuts short is not read: an item without its end, a
    // channel element that may have lost part of its text.
    if (!child.Complete()) continue;
    if (row->ReadsItem) {
      row->Action(child, reading);
      continue;
    }
    if (row->Namesakes) {
      if (std::find(namesakesRead.begin(), namesakesRead.end(), row) != namesakesRead.end())
        continue;
      namesakesRead.push_back(row);
    }
    reading.Optional([&] { row->Action(child, reading); });
  }
}

}  // namespace simplerss
