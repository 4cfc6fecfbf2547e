// The iTunes podcast writer (TSimpleParseriTunes::Generate): the RSS 2.0 document with the
// itunes namespace and the channel and item extension elements added through its hooks.
#include "feed/read/feed_component.h"
#include "feed/write/writer_support_p.h"

namespace simplerss {

namespace {

using writer::AddElement;
using writer::ChildByName;
using writer::WriteElement;

// "itunes:category" with its "text" attribute, and the sub-category inside it when there is one.
void WriteCategory(TXMLNode parent, const TiTunesCategory& category) {
  TXMLNode outer = ChildByName(parent, "itunes:category");
  writer::SetAttribute(outer, "text", category.Category());
  if (!category.SubCategory().empty())
    writer::SetAttribute(ChildByName(outer, "itunes:category"), "text", category.SubCategory());
}

void AddBlockWhenSet(TXMLNode parent, bool block) {
  if (block) AddElement(parent, "itunes:block");
}

// The channel writes explicit before keywords, the item after keywords and block.
void WriteChannelExtra(TXMLNode channel, const TiTunesChannelExtra& extra) {
  WriteElement(channel, "itunes:author", extra.Author());
  WriteElement(channel, "itunes:subtitle", extra.Subtitle());
  WriteElement(channel, "itunes:summary", extra.Summary());
  TXMLNode owner = ChildByName(channel, "itunes:owner");
  WriteElement(owner, "itunes:name", extra.Owner()->Name());
  WriteElement(owner, "itunes:email", extra.Owner()->EmailAddress());
  WriteElement(channel, "itunes:image", extra.Image());
  WriteCategory(channel, *extra.Category());
  AddBlockWhenSet(channel, extra.Block());
  WriteElement(channel, "itunes:explicit", extra.ExplictText());
  WriteElement(channel, "itunes:keywords", KeyWordsToStr(extra.KeyWords()));
}

void WriteItemExtra(TXMLNode itemNode, const TiTunesItemExtra& extra) {
  WriteElement(itemNode, "itunes:author", extra.Author());
  WriteElement(itemNode, "itunes:subtitle", extra.Subtitle());
  WriteElement(itemNode, "itunes:summary", extra.Summary());
  WriteCategory(itemNode, *extra.Category());
  WriteElement(itemNode, "itunes:duration", extra.Duration()->Duration());
  WriteElement(itemNode, "itunes:keywords", ItemKeyWordsToStr(extra.KeyWords()));
  AddBlockWhenSet(itemNode, extra.Block());
  WriteElement(itemNode, "itunes:explicit", extra.ExplictText());
}

}  // namespace

void TSimpleParseriTunes::Generate() {
  writer::TRSSDocumentHooks hooks;
  hooks.OnRoot = [](TXMLNode rss) { rss.DeclareNamespace("itunes", writer::ITunesNamespace); };
  hooks.OnChannel = [this](TXMLNode channel) {
    WriteChannelExtra(channel, *FSimpleRSS->Channel()->iTunes());
  };
  hooks.OnItem = [](TXMLNode itemNode, const TRSSItem& item) {
    WriteItemExtra(itemNode, *item.iTunes());
  };
  writer::GenerateRSSDocument(*FSimpleRSS, hooks);
}

}  // namespace simplerss
