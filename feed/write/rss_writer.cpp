// The RSS 2.0 writer (TSimpleParserRSS::Generate) and the document routine that the iTunes
// writer extends through hooks.
#include <string>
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
// (Text) or by its own routine (Write).
struct TChannelRow {
  const char* Name;
  bool (*When)(const TRSSChannel&);
  std::string (*Text)(const TRSSChannel&);
  void (*Write)(writer::TNode channel, const TRSSChannelOpt&);
};

const TRSSChannelOpt& Opt(const TRSSChannel& channel) { return *channel.Optional(); }

const TChannelRow ChannelRows[] = {
    // Required by RSS, so written even when blank; as stored, never as placeholders.
    {"title", nullptr,
     [](const TRSSChannel& c) { return std::string(c.Required()->StoredTitle()); }, nullptr},
    {"link", nullptr, [](const TRSSChannel& c) { return std::string(c.Required()->StoredLink()); },
     nullptr},
    {"description", nullptr,
     [](const TRSSChannel& c) { return std::string(c.Required()->StoredDesc()); }, nullptr},
    // Only a language the feed stated: the model's default is no statement.
    {"language", [](const TRSSChannel& c) { return Opt(c).IncludeLanguage(); },
     [](const TRSSChannel& c) { return writer::LanguageText(Opt(c)); }, nullptr},
    {"copyright", [](const TRSSChannel& c) { return Opt(c).IncludeCopyright(); },
     [](const TRSSChannel& c) { return std::string(Opt(c).Copyright()); }, nullptr},
    {"managingEditor", [](const TRSSChannel& c) { return Opt(c).IncludeManagingEditor(); },
     [](const TRSSChannel& c) { return std::string(Opt(c).ManagingEditor()); }, nullptr},
    {"webMaster", [](const TRSSChannel& c) { return Opt(c).IncludeWebMaster(); },
     [](const TRSSChannel& c) { return std::string(Opt(c).WebMaster()); }, nullptr},
    {"pubDate", [](const TRSSChannel& c) { return Opt(c).PubDate()->IncludeDate(); },
     [](const TRSSChannel& c) { return RFC822Text(*Opt(c).PubDate()); }, nullptr},
    {"lastBuildDate", [](const TRSSChannel& c) { return Opt(c).LastBuildDate()->IncludeDate(); },
     [](const TRSSChannel& c) { return RFC822Text(*Opt(c).LastBuildDate()); }, nullptr},
    {"category", nullptr, nullptr,
     [](writer::TNode channel, const TRSSChannelOpt& o) {
       AddCategories(channel, *o.Categories(),
                     [](const TRSSChannelCategory& c) { return c.Category(); });
     }},
    {"docs", nullptr, [](const TRSSChannel& c) { return std::string(Opt(c).Docs()); }, nullptr},
    {"cloud", [](const TRSSChannel& c) { return Opt(c).Cloud()->Include(); }, nullptr, WriteCloud},
    {"ttl", [](const TRSSChannel& c) { return Opt(c).IncludeTTL(); },
     [](const TRSSChannel& c) { return std::to_string(Opt(c).TTL()); }, nullptr},
    {"image", [](const TRSSChannel& c) { return Opt(c).Image()->Include(); }, nullptr, AddImage},
    {"skipHours", [](const TRSSChannel& c) { return Opt(c).SkipHours()->Any(); }, nullptr,
     WriteSkipHours},
    {"skipDays", [](const TRSSChannel& c) { return Opt(c).SkipDays()->Any(); }, nullptr,
     WriteSkipDays},
    {"textInput", [](const TRSSChannel& c) { return Opt(c).TextInput()->Include(); }, nullptr,
     WriteTextInput},
    {"generator", [](const TRSSChannel& c) { return Opt(c).IncludeGenerator(); },
     [](const TRSSChannel& c) { return std::string(Opt(c).Generator()); }, nullptr},
    {"rating", [](const TRSSChannel& c) { return Opt(c).IncludeRating(); },
     [](const TRSSChannel& c) { return std::string(Opt(c).Rating()); }, nullptr},
};

void WriteChannelRows(writer::TNode channel, const TRSSChannel& model) {
  for (const TChannelRow& row : ChannelRows) {
    if (row.When && !row.When(model)) continue;
    if (row.Text)
      WriteElement(channel, row.Name, row.Text(model));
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
  const char* Name;
  bool (*When)(const TRSSItem&);
  std::string (*Text)(const TRSSItem&);
  void (*Write)(writer::TNode itemNode, const TRSSItem&);
};

const TItemRow ItemRows[] = {
    {"title", [](const TRSSItem& i) { return i.IncludeTitle(); },
     [](const TRSSItem& i) { return std::string(i.Title()); }, nullptr},
    {"link", [](const TRSSItem& i) { return i.IncludeLink(); },
     [](const TRSSItem& i) { return std::string(i.Link()); }, nullptr},
    // Plain text whatever the content type.
    {"description", [](const TRSSItem& i) { return i.IncludeDescription(); },
     [](const TRSSItem& i) { return std::string(i.Description()); }, nullptr},
    // RSS has one author text: the name, or the address when there is no name. IncludeAuthor
    // is never set, so a filled author counts as included.
    {"author",
     [](const TRSSItem& i) {
       return i.IncludeAuthor() || !i.Author()->Name().empty() || !i.Author()->EMail().empty();
     },
     [](const TRSSItem& i) {
       return std::string(i.Author()->Name().empty() ? i.Author()->EMail() : i.Author()->Name());
     },
     nullptr},
    {"category", nullptr, nullptr,
     [](writer::TNode itemNode, const TRSSItem& i) {
       AddCategories(itemNode, *i.Categories(),
                     [](const TRSSItemCategory& c) { return c.Title(); });
     }},
    {"comments", [](const TRSSItem& i) { return i.IncludeComments(); },
     [](const TRSSItem& i) { return std::string(i.Comments()); }, nullptr},
    {"enclosure", [](const TRSSItem& i) { return i.Enclosure()->Include(); }, nullptr,
     AddEnclosure},
    {"guid", [](const TRSSItem& i) { return i.GUID()->Include(); }, nullptr, AddGUID},
    {"pubDate", [](const TRSSItem& i) { return i.PubDate()->IncludeDate(); },
     [](const TRSSItem& i) { return RFC822Text(*i.PubDate()); }, nullptr},
    {"source", [](const TRSSItem& i) { return i.Source()->Include(); }, nullptr, AddSource},
};

void WriteItemRows(writer::TNode itemNode, const TRSSItem& item) {
  for (const TItemRow& row : ItemRows) {
    if (row.When && !row.When(item)) continue;
    if (row.Text)
      WriteElement(itemNode, row.Name, row.Text(item));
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
  if (AnyItemParts(written, kContent)) rss.DeclareNamespace("content", ContentNamespace);
  if (AnyItemParts(written, kCreators)) rss.DeclareNamespace("dc", DublinCoreNamespace);
  if (AnyItemParts(written, kMedia)) rss.DeclareNamespace("media", MediaRSSNamespace);
  AppendGeneratorComment(simpleRSS, rss);
  AppendComment(rss, LicenceSentence);
  AppendComment(rss, LicenceAddress);

  writer::TNode channel = rss.AddChild("channel");
  WriteChannelRows(channel, *simpleRSS.Channel());
  if (hooks.OnChannel) hooks.OnChannel(channel);
  TItemRoom room(document, written.size());
  for (const TRSSItem* item : written) {
    writer::TNode itemNode = AddElement(channel, "item");
    WriteItemRows(itemNode, *item);
    AddItemParts(itemNode, *item, true);
    if (hooks.OnItem) hooks.OnItem(itemNode, *item);
    room.AfterItem();
  }
  FinishDocument(simpleRSS, document);
}

void TSimpleParserRSS::Generate() { writer::GenerateRSSDocument(*FSimpleRSS, {}); }

}  // namespace simplerss
