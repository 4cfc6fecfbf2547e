// The RSS 2.0 writer (TSimpleParserRSS::Generate) and the document routine that the iTunes
// writer extends through hooks.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "feed/feed_component.h"
#include "feed/model/simple_rss_const.h"
#include "feed/write/writer_support_p.h"

namespace simplerss {

namespace {

using writer::AddElement;
using writer::WriteElement;

// Elements with a category text and an optional domain attribute, for channel and item.
template <class TCategories, class TText>
void AddCategories(writer::TNode parent, const TCategories& categories, TText text) {
  // Channel and item categories are different types whose text sits under different names, so the
  // caller passes a function that fetches it: Category() for a channel, Title() for an item. With
  // no categories the loop adds nothing, which is why both category rows can leave When null.
  for (std::size_t i = 0; i < categories.Count(); ++i) {
    const auto& category = *categories.Items(i);
    writer::TNode element = AddElement(parent, "category");
    // The domain depends on its include flag and not on its text, so a category without one gets
    // no attribute instead of an empty one.
    if (category.IncludeDomain()) writer::SetAttribute(element, "domain", category.Domain());
    writer::SetText(element, text(category));
  }
}

// Channel rows -------------------------------------------------------------------------------

void WriteCloud(writer::TNode channel, const TRSSChannelOpt& optional) {
  // All five attributes are written without a test, blank ones included. Whether there is a cloud
  // at all is settled by the row's When before this runs.
  const TRSSCloud& cloud = *optional.Cloud();
  writer::TNode element = AddElement(channel, "cloud");
  writer::SetAttribute(element, "domain", cloud.Domain());
  writer::SetAttribute(element, "port", std::to_string(cloud.Port()));
  writer::SetAttribute(element, "path", cloud.Path());
  writer::SetAttribute(element, "registerProcedure", cloud.RegisterProcedure());
  writer::SetAttribute(element, "protocol", cloud.Protocol());
}

// The children come in two groups. The address, title and link go out even when blank, while
// description, height and width each wait for their own include flag, so an unset size is left out
// and does not appear as a number.
void AddImage(writer::TNode channel, const TRSSChannelOpt& optional) {
  const TRSSImage& image = *optional.Image();
  writer::TNode element = AddElement(channel, "image");
  WriteElement(element, "url", image.Required()->StoredURL());
  WriteElement(element, "title", image.Required()->StoredTitle());
  WriteElement(element, "link", image.Required()->StoredLink());
  const TRSSImageOpt& extra = *image.Optional();
  if (extra.IncludeDescription()) WriteElement(element, "description", extra.Description());
  if (extra.IncludeHeight()) WriteElement(element, "height", std::to_string(extra.Height()));
  if (extra.IncludeWidth()) WriteElement(element, "width", std::to_string(extra.Width()));
}

// The skipHours element is added before a single hour is looked at, so the test for a set hour has
// to come before the call. The row does that with Any(); a new caller needs the same check to
// avoid an empty element.
void WriteSkipHours(writer::TNode channel, const TRSSChannelOpt& optional) {
  const TRSSChannelSkipHours& hours = *optional.SkipHours();
  writer::TNode element = AddElement(channel, "skipHours");
  // Hour 0 closes the list: 1, 2, ..., 23, 0.
  for (int step = 1; step <= 24; ++step) {
    // The remainder turns steps 1 to 23 into the same hours and step 24 into hour 0. The result
    // stays within 0 to 23 and serves as index both for the model's flags and for the table of
    // texts.
    const int hour = step % 24;
    if (hours.Hour(hour))
      writer::SetText(AddElement(element, "hour"), SimpleRSSConst::HourValues[hour]);
  }
}

// As with the hours, the element is added unconditionally and the row's Any() has to be asked
// first.
void WriteSkipDays(writer::TNode channel, const TRSSChannelOpt& optional) {
  const TRSSChannelSkipDays& days = *optional.SkipDays();
  writer::TNode element = AddElement(channel, "skipDays");
  for (int day = 0; day < 7; ++day) {
    // One index from 0 to 6 selects the model's flag and the name in DayValues, so both must keep
    // the same order of days.
    if (days.Day(day)) writer::SetText(AddElement(element, "day"), SimpleRSSConst::DayValues[day]);
  }
}

// All four children are written even when their text is empty; the row's When decides whether the
// text input appears at all.
void WriteTextInput(writer::TNode channel, const TRSSChannelOpt& optional) {
  const TRSSTextInput& input = *optional.TextInput();
  writer::TNode element = AddElement(channel, "textInput");
  WriteElement(element, "title", input.Title());
  WriteElement(element, "description", input.Description());
  WriteElement(element, "name", input.TextInputName());
  WriteElement(element, "link", input.Link());
}

// One row of "channel": written when When holds (always when null), either as a text element
// (Text: the model's own text, or one made into scratch) or by its own routine (Write).
struct TChannelRow {
  // Used for text elements alone. A Write routine names its own element, so for such a row a
  // change here does not change the output.
  std::string_view Name;
  // The row functions are plain function pointers, so the lambdas in the table can capture nothing
  // and must get everything from their parameters.
  bool (*When)(const TRSSChannel&);
  // The returned view may point into scratch, so it is good only until the next row makes a text.
  std::string_view (*Text)(const TRSSChannel&, std::string& scratch);
  // Called when Text is null, without a further test: a row needs one of the two, and if both were
  // set Text would win.
  void (*Write)(writer::TNode channel, const TRSSChannelOpt&);
};

const TRSSChannelOpt& Opt(const TRSSChannel& channel) { return *channel.Optional(); }

// The managing editor or the webmaster: the text as written when there is one, else the
// person as RSS writes one, "address (name)" (the address alone without a name). RSS asks for
// an address: a person with a name alone is not written.
struct TPersonRow {
  // The include flag of the text as written. When it is set, Text goes out even if it is empty,
  // and Person is not consulted.
  bool Written;
  std::string_view Text;
  // A reference into the model, not a copy, so a row must not outlive the channel it was made
  // from. The table functions make one, use it and drop it within a single expression.
  const TRSSPerson& Person;
};

// Brings together two places in the model: the written text from the channel's optional part and
// the structured person from its details. It is called once by When and again by Text, so both
// judge the same data.
TPersonRow ManagingEditorOf(const TRSSChannel& c) {
  return {Opt(c).IncludeManagingEditor(), Opt(c).ManagingEditor(), *c.Details()->ManagingEditor()};
}

TPersonRow WebMasterOf(const TRSSChannel& c) {
  return {Opt(c).IncludeWebMaster(), Opt(c).WebMaster(), *c.Details()->WebMaster()};
}

// Has to agree with PersonText: it lets a row through when there is a written text or at least an
// address, so PersonText never has to make a text from a name alone.
bool HasPerson(const TPersonRow& row) { return row.Written || !row.Person.EMail().empty(); }

std::string_view PersonText(const TPersonRow& row, std::string& scratch) {
  if (row.Written) return row.Text;
  const TRSSPerson& person = row.Person;
  // This assigns and does not append because scratch still holds the text of an earlier row. An
  // address A and the name Ann give "A (Ann)"; without a name the text stays "A".
  scratch.assign(person.EMail());
  if (!person.Name().empty()) scratch.append(" (").append(person.Name()).append(")");
  return scratch;
}

// A text a row makes, kept in the row's scratch while it is written.
std::string_view Made(std::string& scratch, std::string text) {
  // The made string is a temporary of the row function, and a view of it would dangle once that
  // function returns. Moving it into scratch, which belongs to the caller, keeps the characters
  // alive until they are written.
  scratch = std::move(text);
  return scratch;
}

// The row functions' parameters, named once so that each row stays on a line or two.
using TChannelRef = const TRSSChannel&;
using TScratch = std::string&;

// The order of the rows is the order of the elements in the channel. A row with a prefixed name
// also needs its namespace on the root: dc:publisher relies on GenerateRSSDocument declaring dc
// under the same condition, a publisher that is not empty, so the two tests must change together.
const TChannelRow ChannelRows[] = {
    // Required by RSS, so written even when blank; as stored, never as placeholders.
    {"title", nullptr,
     [](TChannelRef c, TScratch) -> std::string_view { return c.Required()->StoredTitle(); },
     nullptr},
    {"link", nullptr,
     [](TChannelRef c, TScratch) -> std::string_view { return c.Required()->StoredLink(); },
     nullptr},
    {"description", nullptr,
     [](TChannelRef c, TScratch) -> std::string_view { return c.Required()->StoredDesc(); },
     nullptr},
    // Only a language the feed stated: the model's default is no statement.
    {"language", [](TChannelRef c) { return Opt(c).IncludeLanguage(); },
     [](TChannelRef c, TScratch s) { return Made(s, writer::LanguageText(Opt(c))); }, nullptr},
    {"copyright", [](TChannelRef c) { return Opt(c).IncludeCopyright(); },
     [](TChannelRef c, TScratch) -> std::string_view { return Opt(c).Copyright(); }, nullptr},
    {"managingEditor", [](TChannelRef c) { return HasPerson(ManagingEditorOf(c)); },
     [](TChannelRef c, TScratch s) { return PersonText(ManagingEditorOf(c), s); }, nullptr},
    {"webMaster", [](TChannelRef c) { return HasPerson(WebMasterOf(c)); },
     [](TChannelRef c, TScratch s) { return PersonText(WebMasterOf(c), s); }, nullptr},
    {"pubDate", [](TChannelRef c) { return Opt(c).PubDate()->IncludeDate(); },
     [](TChannelRef c, TScratch s) { return Made(s, RFC822Text(*Opt(c).PubDate())); }, nullptr},
    {"lastBuildDate", [](TChannelRef c) { return Opt(c).LastBuildDate()->IncludeDate(); },
     [](TChannelRef c, TScratch s) { return Made(s, RFC822Text(*Opt(c).LastBuildDate())); },
     nullptr},
    {"category", nullptr, nullptr,
     [](writer::TNode channel, const TRSSChannelOpt& o) {
       AddCategories(channel, *o.Categories(),
                     [](const TRSSChannelCategory& c) -> std::string_view { return c.Category(); });
     }},
    {"docs", nullptr, [](TChannelRef c, TScratch) -> std::string_view { return Opt(c).Docs(); },
     nullptr},
    {"cloud", [](TChannelRef c) { return Opt(c).Cloud()->Include(); }, nullptr, WriteCloud},
    {"ttl", [](TChannelRef c) { return Opt(c).IncludeTTL(); },
     [](TChannelRef c, TScratch s) { return Made(s, std::to_string(Opt(c).TTL())); }, nullptr},
    {"image", [](TChannelRef c) { return Opt(c).Image()->Include(); }, nullptr, AddImage},
    {"skipHours", [](TChannelRef c) { return Opt(c).SkipHours()->Any(); }, nullptr, WriteSkipHours},
    {"skipDays", [](TChannelRef c) { return Opt(c).SkipDays()->Any(); }, nullptr, WriteSkipDays},
    {"textInput", [](TChannelRef c) { return Opt(c).TextInput()->Include(); }, nullptr,
     WriteTextInput},
    {"generator", [](TChannelRef c) { return Opt(c).IncludeGenerator(); },
     [](TChannelRef c, TScratch) -> std::string_view { return Opt(c).Generator(); }, nullptr},
    {"rating", [](TChannelRef c) { return Opt(c).IncludeRating(); },
     [](TChannelRef c, TScratch) -> std::string_view { return Opt(c).Rating(); }, nullptr},
    {"dc:publisher", [](TChannelRef c) { return !c.Publisher().empty(); },
     [](TChannelRef c, TScratch) -> std::string_view { return c.Publisher(); }, nullptr},
};

void WriteChannelRows(writer::TNode channel, const TRSSChannel& model) {
  // One string serves all rows. This works because each text is handed to WriteElement before the
  // next row can overwrite it; collecting the views first and writing them later would leave them
  // pointing at changed text.
  std::string scratch;
  for (const TChannelRow& row : ChannelRows) {
    // The null test must come first, since a null When means the row is unconditional and cannot
    // be called.
    if (row.When && !row.When(model)) continue;
    if (row.Text)
      WriteElement(channel, row.Name, row.Text(model, scratch));
    else
      row.Write(channel, *model.Optional());
  }
}

// Item rows ----------------------------------------------------------------------------------

// The enclosure, then every further one the item has (repeated enclosure elements, as
// podcasts write them); a further one without a length or type goes out without it.
void AddEnclosure(writer::TNode itemNode, const TRSSItem& item) {
  // The first element comes from the item's own enclosure and carries all three attributes
  // whatever their values, so a length of 0 is written as "0".
  const TRSSItemEnclosure& enclosure = *item.Enclosure();
  writer::TNode element = AddElement(itemNode, "enclosure");
  writer::SetAttribute(element, "url", enclosure.URL());
  writer::SetAttribute(element, "length", std::to_string(enclosure.Length()));
  writer::SetAttribute(element, "type", enclosure.EnclosureType());
  if (!item.HasParts() || !item.Parts()->HasEnclosures()) return;
  const TRSSFiles& files = *item.Parts()->Enclosures();
  // Starts at 1 because entry 0 of the list stands for the enclosure just written. With three
  // files, the element above is followed by those at 1 and 2; with one or none the loop does not
  // run.
  for (std::size_t i = 1; i < files.Count(); ++i) {
    const TRSSFile& file = *files.Items(i);
    writer::TNode further = AddElement(itemNode, "enclosure");
    writer::SetAttribute(further, "url", file.URL());
    // The test asks whether a length is present, not whether it differs from zero, so a stated
    // length of 0 still goes out.
    if (file.Length()) writer::SetAttribute(further, "length", std::to_string(*file.Length()));
    if (!file.Type().empty()) writer::SetAttribute(further, "type", file.Type());
  }
}

// RSS takes a guid without isPermaLink as a permanent link, so a false value has to be stated. The
// attribute is written in both cases, which leaves nothing to that default.
void AddGUID(writer::TNode itemNode, const TRSSItem& item) {
  const TRSSItemGUID& guid = *item.GUID();
  writer::TNode element = AddElement(itemNode, "guid");
  writer::SetAttribute(element, "isPermaLink",
                       guid.IsPermaLink() ? SimpleRSSConst::TrueText : SimpleRSSConst::FalseText);
  writer::SetText(element, guid.GUID());
}

// The source's address goes into the attribute and its title becomes the element's text.
void AddSource(writer::TNode itemNode, const TRSSItem& item) {
  writer::TNode element = AddElement(itemNode, "source");
  writer::SetAttribute(element, "url", item.Source()->URL());
  writer::SetText(element, item.Source()->Title());
}

// The item counterpart of TChannelRow, with the same rules for null members. Its Write receives
// the whole item, because enclosures also need the item's parts.
struct TItemRow {
  std::string_view Name;
  bool (*When)(const TRSSItem&);
  std::string_view (*Text)(const TRSSItem&, std::string& scratch);
  void (*Write)(writer::TNode itemNode, const TRSSItem&);
};

using TItemRef = const TRSSItem&;

// Row order is element order here too. The dc:rights row depends on the dc namespace, which
// GenerateRSSDocument declares after making the same test over the written items; a new prefixed
// row needs a matching declaration there.
const TItemRow ItemRows[] = {
    {"title", [](TItemRef i) { return i.IncludeTitle(); },
     [](TItemRef i, TScratch) -> std::string_view { return i.Title(); }, nullptr},
    {"link", [](TItemRef i) { return i.IncludeLink(); },
     [](TItemRef i, TScratch) -> std::string_view { return i.Link(); }, nullptr},
    // Plain text whatever the content type.
    {"description", [](TItemRef i) { return i.IncludeDescription(); },
     [](TItemRef i, TScratch) -> std::string_view { return i.Description(); }, nullptr},
    // RSS has one author text: the name, or the address when there is no name. IncludeAuthor
    // is never set, so a filled author counts as included.
    {"author",
     [](TItemRef i) {
       return i.IncludeAuthor() || !i.Author()->Name().empty() || !i.Author()->EMail().empty();
     },
     [](TItemRef i, TScratch) -> std::string_view {
       // The name wins when both are filled, and the address is then not written, unlike the
       // channel's editor and webmaster, whose text is built around the address. An author with
       // nothing but a URL produces no element.
       if (i.Author()->Name().empty()) return i.Author()->EMail();
       return i.Author()->Name();
     },
     nullptr},
    {"category", nullptr, nullptr,
     [](writer::TNode itemNode, TItemRef i) {
       AddCategories(itemNode, *i.Categories(),
                     [](const TRSSItemCategory& c) -> std::string_view { return c.Title(); });
     }},
    {"comments", [](TItemRef i) { return i.IncludeComments(); },
     [](TItemRef i, TScratch) -> std::string_view { return i.Comments(); }, nullptr},
    {"enclosure", [](TItemRef i) { return i.Enclosure()->Include(); }, nullptr, AddEnclosure},
    {"guid", [](TItemRef i) { return i.GUID()->Include(); }, nullptr, AddGUID},
    {"pubDate", [](TItemRef i) { return i.PubDate()->IncludeDate(); },
     [](TItemRef i, TScratch s) { return Made(s, RFC822Text(*i.PubDate())); }, nullptr},
    {"source", [](TItemRef i) { return i.Source()->Include(); }, nullptr, AddSource},
    {"dc:rights", [](TItemRef i) { return i.HasDetails() && i.Details()->Rights()->Include(); },
     [](TItemRef i, TScratch) -> std::string_view { return i.Details()->Rights()->Value(); },
     nullptr},
    {"wfw:commentRss", [](TItemRef i) { return i.HasDetails() && i.Details()->HasCommentsFeed(); },
     [](TItemRef i, TScratch) -> std::string_view { return i.Details()->CommentsFeed(); }, nullptr},
    {"georss:point", [](TItemRef i) { return i.HasDetails() && i.Details()->Point().has_value(); },
     [](TItemRef i, TScratch s) { return Made(s, writer::GeoPointText(*i.Details()->Point())); },
     nullptr},
};

// Walks the table as WriteChannelRows does, but borrows scratch from the caller so that its
// storage is reused from item to item. What it holds on entry does not matter, since Made replaces
// it.
void WriteItemRows(writer::TNode itemNode, const TRSSItem& item, std::string& scratch) {
  for (const TItemRow& row : ItemRows) {
    if (row.When && !row.When(item)) continue;
    if (row.Text)
      WriteElement(itemNode, row.Name, row.Text(item, scratch));
    else
      row.Write(itemNode, item);
  }
}

}  // namespace

// Builds the whole document in one pass from the root down. The items are filtered before the
// channel is written because the root's namespaces depend on what they contain. Each hook may be
// unset and is tested before its call, and it runs at a fixed point: OnRoot before the namespaces
// declared here, OnChannel after the channel's rows and before the first item, OnItem after an
// item's rows and parts.
void writer::GenerateRSSDocument(TSimpleRSS& simpleRSS, const TRSSDocumentHooks& hooks) {
  xml::TXMLBuilder document;
  StartDocument(simpleRSS, document);
  writer::TNode rss = document.AddChild("rss");
  writer::SetAttribute(rss, "version", RSSVersion);
  if (hooks.OnRoot) hooks.OnRoot(rss);
  // Pointers into the model, which keeps ownership. The namespace tests, the item count and the
  // writing loop all use this one list, so an item that is left out cannot cause a declaration.
  std::vector<const TRSSItem*> written;
  const TRSSItems& items = *simpleRSS.Items();
  for (std::size_t i = 0; i < items.Count(); ++i)
    if (IsWrittenItem(*items.Items(i))) written.push_back(items.Items(i));
  // The namespaces of the item parts, declared on the root when some item uses them.
  const unsigned parts = ItemPartKinds(written, kContent | kCreators | kMedia);
  // The kinds found in the items come back as bits of one number, so each namespace is decided by
  // masking out its own bit.
  if (parts & kContent) rss.DeclareNamespace("content", ContentNamespace);
  // Dublin Core also for the publisher and the items' rights.
  const bool rights = std::any_of(written.begin(), written.end(), [](const TRSSItem* item) {
    // HasDetails is asked before Details, and the whole test mirrors the When of the dc:rights
    // row, so the prefix and its declaration appear together.
    return item->HasDetails() && item->Details()->Rights()->Include();
  });
  // Any one of the three users is enough. A channel without a publisher whose items name no
  // creators still gets dc when a single written item has rights; an undeclared prefix would make
  // the output invalid for namespace-aware XML parsers.
  if ((parts & kCreators) || rights || !simpleRSS.Channel()->Publisher().empty())
    rss.DeclareNamespace("dc", DublinCoreNamespace);
  if (parts & kMedia) rss.DeclareNamespace("media", MediaRSSNamespace);
  DeclareDetailNamespaces(rss, written);
  AppendGeneratorComment(simpleRSS, rss);
  AppendComment(rss, LicenceSentence);
  AppendComment(rss, LicenceAddress);

  writer::TNode channel = rss.AddChild("channel");
  WriteChannelRows(channel, *simpleRSS.Channel());
  if (hooks.OnChannel) hooks.OnChannel(channel);
  // Created once the channel's own elements are in place and given the number of items to come. It
  // is told after each item, with the hook's additions already made.
  TItemRoom room(document, written.size());
  std::string scratch;  // made texts (dates) of the item rows, one allocation for all items
  for (const TRSSItem* item : written) {
    // Each item is filled in a fixed order: the table's rows, then its parts, then whatever the
    // hook adds, so elements from an extending writer come last.
    writer::TNode itemNode = AddElement(channel, "item");
    WriteItemRows(itemNode, *item, scratch);
    AddItemParts(itemNode, *item, true);
    if (hooks.OnItem) hooks.OnItem(itemNode, *item);
    room.AfterItem();
  }
  // The builder is local to this function, so the document is finished here, after the last node
  // has been added.
  FinishDocument(simpleRSS, document);
}

// Plain RSS passes an empty set of hooks, so the three hook calls are skipped and the shared
// routine's own output is the whole document.
void TSimpleParserRSS::Generate() { writer::GenerateRSSDocument(*FSimpleRSS, {}); }

}  // namespace simplerss
