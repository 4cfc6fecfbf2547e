// The RSS 2.0 writer (TSimpleParserRSS::Generate) and the document routine that the iTunes
// writer extends through hooks.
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
  for (std::size_t i = 0; i < categories.Count(); ++i) {
    const auto& category = *categories.Items(i);
    writer::TNode element = AddElement(parent, "category");
    if (category.IncludeDomain()) writer::SetAttribute(element, "domain", category.Domain());
    writer::SetText(element, text(category));
  }
}

// Channel rows -------------------------------------------------------------------------------

void WriteCloud(writer::TNode channel, const TRSSChannelOpt& optional) {
  const TRSSCloud& cloud = *optional.Cloud();
  writer::TNode element = AddElement(channel, "cloud");
  writer::SetAttribute(element, "domain", cloud.Domain());
  writer::SetAttribute(element, "port", std::to_string(cloud.Port()));
  writer::SetAttribute(element, "path", cloud.Path());
  writer::SetAttribute(element, "registerProcedure", cloud.RegisterProcedure());
  writer::SetAttribute(element, "protocol", cloud.Protocol());
}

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

void WriteSkipHours(writer::TNode channel, const TRSSChannelOpt& optional) {
  const TRSSChannelSkipHours& hours = *optional.SkipHours();
  writer::TNode element = AddElement(channel, "skipHours");
  // Hour 0 closes the list: 1, 2, ..., 23, 0.
  for (int step = 1; step <= 24; ++step) {
    const int hour = step % 24;
    if (hours.Hour(hour))
      writer::SetText(AddElement(element, "hour"), SimpleRSSConst::HourValues[hour]);
  }
}

void WriteSkipDays(writer::TNode channel, const TRSSChannelOpt& optional) {
  const TRSSChannelSkipDays& days = *optional.SkipDays();
  writer::TNode element = AddElement(channel, "skipDays");
  for (int day = 0; day < 7; ++day) {
    if (days.Day(day)) writer::SetText(AddElement(element, "day"), SimpleRSSConst::DayValues[day]);
  }
}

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
  std::string_view Name;
  bool (*When)(const TRSSChannel&);
  std::string_view (*Text)(const TRSSChannel&, std::string& scratch);
  void (*Write)(writer::TNode channel, const TRSSChannelOpt&);
};

const TRSSChannelOpt& Opt(const TRSSChannel& channel) { return *channel.Optional(); }

// A text a row makes, kept in the row's scratch while it is written.
std::string_view Made(std::string& scratch, std::string text) {
  scratch = std::move(text);
  return scratch;
}

// Short names for the row functions' parameters, so each row stays on a line or two.
using TC = const TRSSChannel&;
using TS = std::string&;

const TChannelRow ChannelRows[] = {
    // Required by RSS, so written even when blank; as stored, never as placeholders.
    {"title", nullptr, [](TC c, TS) -> std::string_view { return c.Required()->StoredTitle(); },
     nullptr},
    {"link", nullptr, [](TC c, TS) -> std::string_view { return c.Required()->StoredLink(); },
     nullptr},
    {"description", nullptr,
     [](TC c, TS) -> std::string_view { return c.Required()->StoredDesc(); }, nullptr},
    // Only a language the feed stated: the model's default is no statement.
    {"language", [](TC c) { return Opt(c).IncludeLanguage(); },
     [](TC c, TS s) { return Made(s, writer::LanguageText(Opt(c))); }, nullptr},
    {"copyright", [](TC c) { return Opt(c).IncludeCopyright(); },
     [](TC c, TS) -> std::string_view { return Opt(c).Copyright(); }, nullptr},
    {"managingEditor", [](TC c) { return Opt(c).IncludeManagingEditor(); },
     [](TC c, TS) -> std::string_view { return Opt(c).ManagingEditor(); }, nullptr},
    {"webMaster", [](TC c) { return Opt(c).IncludeWebMaster(); },
     [](TC c, TS) -> std::string_view { return Opt(c).WebMaster(); }, nullptr},
    {"pubDate", [](TC c) { return Opt(c).PubDate()->IncludeDate(); },
     [](TC c, TS s) { return Made(s, RFC822Text(*Opt(c).PubDate())); }, nullptr},
    {"lastBuildDate", [](TC c) { return Opt(c).LastBuildDate()->IncludeDate(); },
     [](TC c, TS s) { return Made(s, RFC822Text(*Opt(c).LastBuildDate())); }, nullptr},
    {"category", nullptr, nullptr,
     [](writer::TNode channel, const TRSSChannelOpt& o) {
       AddCategories(channel, *o.Categories(),
                     [](const TRSSChannelCategory& c) -> std::string_view { return c.Category(); });
     }},
    {"docs", nullptr, [](TC c, TS) -> std::string_view { return Opt(c).Docs(); }, nullptr},
    {"cloud", [](TC c) { return Opt(c).Cloud()->Include(); }, nullptr, WriteCloud},
    {"ttl", [](TC c) { return Opt(c).IncludeTTL(); },
     [](TC c, TS s) { return Made(s, std::to_string(Opt(c).TTL())); }, nullptr},
    {"image", [](TC c) { return Opt(c).Image()->Include(); }, nullptr, AddImage},
    {"skipHours", [](TC c) { return Opt(c).SkipHours()->Any(); }, nullptr, WriteSkipHours},
    {"skipDays", [](TC c) { return Opt(c).SkipDays()->Any(); }, nullptr, WriteSkipDays},
    {"textInput", [](TC c) { return Opt(c).TextInput()->Include(); }, nullptr, WriteTextInput},
    {"generator", [](TC c) { return Opt(c).IncludeGenerator(); },
     [](TC c, TS) -> std::string_view { return Opt(c).Generator(); }, nullptr},
    {"rating", [](TC c) { return Opt(c).IncludeRating(); },
     [](TC c, TS) -> std::string_view { return Opt(c).Rating(); }, nullptr},
};

void WriteChannelRows(writer::TNode channel, const TRSSChannel& model) {
  std::string scratch;
  for (const TChannelRow& row : ChannelRows) {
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
  const TRSSItemEnclosure& enclosure = *item.Enclosure();
  writer::TNode element = AddElement(itemNode, "enclosure");
  writer::SetAttribute(element, "url", enclosure.URL());
  writer::SetAttribute(element, "length", std::to_string(enclosure.Length()));
  writer::SetAttribute(element, "type", enclosure.EnclosureType());
  if (!item.HasParts() || !item.Parts()->HasEnclosures()) return;
  const TRSSFiles& files = *item.Parts()->Enclosures();
  for (std::size_t i = 1; i < files.Count(); ++i) {
    const TRSSFile& file = *files.Items(i);
    writer::TNode further = AddElement(itemNode, "enclosure");
    writer::SetAttribute(further, "url", file.URL());
    if (file.Length()) writer::SetAttribute(further, "length", std::to_string(*file.Length()));
    if (!file.Type().empty()) writer::SetAttribute(further, "type", file.Type());
  }
}

void AddGUID(writer::TNode itemNode, const TRSSItem& item) {
  const TRSSItemGUID& guid = *item.GUID();
  writer::TNode element = AddElement(itemNode, "guid");
  writer::SetAttribute(element, "isPermaLink",
                       guid.IsPermaLink() ? SimpleRSSConst::TrueText : SimpleRSSConst::FalseText);
  writer::SetText(element, guid.GUID());
}

void AddSource(writer::TNode itemNode, const TRSSItem& item) {
  writer::TNode element = AddElement(itemNode, "source");
  writer::SetAttribute(element, "url", item.Source()->URL());
  writer::SetText(element, item.Source()->Title());
}

struct TItemRow {
  std::string_view Name;
  bool (*When)(const TRSSItem&);
  std::string_view (*Text)(const TRSSItem&, std::string& scratch);
  void (*Write)(writer::TNode itemNode, const TRSSItem&);
};

using TI = const TRSSItem&;

const TItemRow ItemRows[] = {
    {"title", [](TI i) { return i.IncludeTitle(); },
     [](TI i, TS) -> std::string_view { return i.Title(); }, nullptr},
    {"link", [](TI i) { return i.IncludeLink(); },
     [](TI i, TS) -> std::string_view { return i.Link(); }, nullptr},
    // Plain text whatever the content type.
    {"description", [](TI i) { return i.IncludeDescription(); },
     [](TI i, TS) -> std::string_view { return i.Description(); }, nullptr},
    // RSS has one author text: the name, or the address when there is no name. IncludeAuthor
    // is never set, so a filled author counts as included.
    {"author",
     [](TI i) {
       return i.IncludeAuthor() || !i.Author()->Name().empty() || !i.Author()->EMail().empty();
     },
     [](TI i, TS) -> std::string_view {
       if (i.Author()->Name().empty()) return i.Author()->EMail();
       return i.Author()->Name();
     },
     nullptr},
    {"category", nullptr, nullptr,
     [](writer::TNode itemNode, TI i) {
       AddCategories(itemNode, *i.Categories(),
                     [](const TRSSItemCategory& c) -> std::string_view { return c.Title(); });
     }},
    {"comments", [](TI i) { return i.IncludeComments(); },
     [](TI i, TS) -> std::string_view { return i.Comments(); }, nullptr},
    {"enclosure", [](TI i) { return i.Enclosure()->Include(); }, nullptr, AddEnclosure},
    {"guid", [](TI i) { return i.GUID()->Include(); }, nullptr, AddGUID},
    {"pubDate", [](TI i) { return i.PubDate()->IncludeDate(); },
     [](TI i, TS s) { return Made(s, RFC822Text(*i.PubDate())); }, nullptr},
    {"source", [](TI i) { return i.Source()->Include(); }, nullptr, AddSource},
};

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

void writer::GenerateRSSDocument(TSimpleRSS& simpleRSS, const TRSSDocumentHooks& hooks) {
  xml::TXMLBuilder document;
  StartDocument(simpleRSS, document);
  writer::TNode rss = document.AddChild("rss");
  writer::SetAttribute(rss, "version", RSSVersion);
  if (hooks.OnRoot) hooks.OnRoot(rss);
  std::vector<const TRSSItem*> written;
  const TRSSItems& items = *simpleRSS.Items();
  for (std::size_t i = 0; i < items.Count(); ++i)
    if (IsWrittenItem(*items.Items(i))) written.push_back(items.Items(i));
  // The namespaces of the item parts, declared on the root when some item uses them.
  const unsigned parts = ItemPartKinds(written, kContent | kCreators | kMedia);
  if (parts & kContent) rss.DeclareNamespace("content", ContentNamespace);
  if (parts & kCreators) rss.DeclareNamespace("dc", DublinCoreNamespace);
  if (parts & kMedia) rss.DeclareNamespace("media", MediaRSSNamespace);
  AppendGeneratorComment(simpleRSS, rss);
  AppendComment(rss, LicenceSentence);
  AppendComment(rss, LicenceAddress);

  writer::TNode channel = rss.AddChild("channel");
  WriteChannelRows(channel, *simpleRSS.Channel());
  if (hooks.OnChannel) hooks.OnChannel(channel);
  TItemRoom room(document, written.size());
  std::string scratch;  // made texts (dates) of the item rows, one allocation for all items
  for (const TRSSItem* item : written) {
    writer::TNode itemNode = AddElement(channel, "item");
    WriteItemRows(itemNode, *item, scratch);
    AddItemParts(itemNode, *item, true);
    if (hooks.OnItem) hooks.OnItem(itemNode, *item);
    room.AfterItem();
  }
  FinishDocument(simpleRSS, document);
}

void TSimpleParserRSS::Generate() { writer::GenerateRSSDocument(*FSimpleRSS, {}); }

}  // namespace simplerss
