// The iTunes podcast writer (TSimpleParseriTunes::Generate): the RSS 2.0 document with the
// itunes namespace and the channel and item extension elements added through its hooks.
// Elements whose value the model does not hold (an empty text, no category, no duration) are
// left out, so that nothing comes back from the document that the model did not have.
#include "feed/feed_component.h"
#include "feed/write/writer_support_p.h"

namespace simplerss {

namespace {

using writer::AddElement;
using writer::ChildByName;
using writer::WriteElement;

void WriteWhenSet(TXMLNode parent, std::string_view name, const std::string& text) {
  if (!text.empty()) WriteElement(parent, name, text);
}

// "itunes:category" with its "text" attribute, and the sub-category inside it when there is
// one; nothing without a category.
void WriteCategory(TXMLNode parent, const TiTunesCategory& category) {
  if (category.Category().empty()) return;
  TXMLNode outer = ChildByName(parent, "itunes:category");
  writer::SetAttribute(outer, "text", category.Category());
  if (!category.SubCategory().empty())
    writer::SetAttribute(ChildByName(outer, "itunes:category"), "text", category.SubCategory());
}

void AddBlockWhenSet(TXMLNode parent, bool block) {
  if (block) AddElement(parent, "itunes:block");
}

// The channel writes explicit before keywords, the item after keywords and block. Explicit is
// always written: "no" is a value, and the directory asks every podcast for it.
void WriteChannelExtra(TXMLNode channel, const TiTunesChannelExtra& extra) {
  WriteWhenSet(channel, "itunes:author", extra.Author());
  WriteWhenSet(channel, "itunes:subtitle", extra.Subtitle());
  WriteWhenSet(channel, "itunes:summary", extra.Summary());
  const TiTunesOwner& owner = *extra.Owner();
  if (!owner.Name().empty() || !owner.EmailAddress().empty()) {
    TXMLNode element = ChildByName(channel, "itunes:owner");
    WriteWhenSet(element, "itunes:name", owner.Name());
    WriteWhenSet(element, "itunes:email", owner.EmailAddress());
  }
  // The artwork's address in the attribute the directory reads.
  if (!extra.Image().empty())
    writer::SetAttribute(ChildByName(channel, "itunes:image"), "href", extra.Image());
  WriteCategory(channel, *extra.Category());
  AddBlockWhenSet(channel, extra.Block());
  WriteElement(channel, "itunes:explicit", extra.ExplictText());
  WriteWhenSet(channel, "itunes:keywords", KeyWordsToStr(extra.KeyWords()));
}

bool HasDuration(const TiTunesDuration& duration) {
  return duration.Hour() != 0 || duration.Minute() != 0 || duration.Second() != 0;
}

void WriteItemExtra(TXMLNode itemNode, const TiTunesItemExtra& extra) {
  WriteWhenSet(itemNode, "itunes:author", extra.Author());
  WriteWhenSet(itemNode, "itunes:subtitle", extra.Subtitle());
  WriteWhenSet(itemNode, "itunes:summary", extra.Summary());
  WriteCategory(itemNode, *extra.Category());
  if (HasDuration(*extra.Duration()))
    WriteElement(itemNode, "itunes:duration", extra.Duration()->Duration());
  WriteWhenSet(itemNode, "itunes:keywords", ItemKeyWordsToStr(extra.KeyWords()));
  AddBlockWhenSet(itemNode, extra.Block());
  WriteElement(itemNode, "itunes:explicit", extra.ExplictText());
}

}  // namespace

void TSimpleParseriTunes::Generate() {
  writer::TRSSDocumentHooks hooks;
  hooks.OnRoot = [](TXMLNode rss) { rss.DeclareNamespace("itunes", ITunesNamespace); };
  hooks.OnChannel = [this](TXMLNode channel) {
    WriteChannelExtra(channel, *FSimpleRSS->Channel()->iTunes());
  };
  hooks.OnItem = [](TXMLNode itemNode, const TRSSItem& item) {
    WriteItemExtra(itemNode, *item.iTunes());
  };
  writer::GenerateRSSDocument(*FSimpleRSS, hooks);
}

}  // namespace simplerss
