// The RDF Site Summary (RSS 1.0) writer (TSimpleParserRDF::Generate): channel with about
// address, title, link and description, the item sequence, image and text input descriptions,
// and the dates as Dublin Core dc:date.
#include <algorithm>
#include <string_view>
#include <vector>

#include "feed/feed_component.h"
#include "feed/write/writer_support_p.h"

namespace simplerss {

namespace {

using writer::AddElement;
using writer::WriteElement;

// <name rdf:resource="resource"/> under element: a pointer to a description beside the channel.
void AddReference(writer::TNode element, std::string_view name, std::string_view resource) {
  writer::SetAttribute(AddElement(element, name), "rdf:resource", resource);
}

// <name rdf:about="about"> under the root, for the caller to fill: a description of about.
writer::TNode AddDescription(writer::TNode root, std::string_view name, std::string_view about) {
  writer::TNode element = AddElement(root, name);
  writer::SetAttribute(element, "rdf:about", about);
  return element;
}

// The item's address in RDF: the rdf:about it was read with, else its link.
std::string_view About(const TRSSItem& item) {
  if (item.HasParts() && !item.Parts()->About().empty()) return item.Parts()->About();
  return item.Link();
}

// The channel's references to the image, the items and the text input described beside it.
void WriteChannel(writer::TNode channel, const TRSSChannel& model,
                  const std::vector<const TRSSItem*>& items) {
  writer::SetAttribute(channel, "rdf:about", model.AboutURL());
  // Required by RSS 1.0, so written even when blank; as stored, never as placeholders.
  WriteElement(channel, "title", model.Required()->StoredTitle());
  WriteElement(channel, "link", model.Required()->StoredLink());
  WriteElement(channel, "description", model.Required()->StoredDesc());
  const TRSSChannelOpt& optional = *model.Optional();
  if (optional.PubDate()->IncludeDate())
    WriteElement(channel, "dc:date", W3CText(*optional.PubDate()));
  if (optional.Image()->Include())
    AddReference(channel, "image", optional.Image()->Required()->StoredURL());
  writer::TNode sequence = AddElement(AddElement(channel, "items"), "rdf:Seq");
  for (const TRSSItem* item : items) AddReference(sequence, "rdf:li", About(*item));
  if (optional.TextInput()->Include())
    AddReference(channel, "textInput", optional.TextInput()->Link());
}

void AddImage(writer::TNode root, const TRSSImageReq& image) {
  writer::TNode element = AddDescription(root, "image", image.StoredURL());
  WriteElement(element, "url", image.StoredURL());
  WriteElement(element, "title", image.StoredTitle());
  WriteElement(element, "link", image.StoredLink());
}

// RSS 1.0 requires an item's title and link, so they are written even when empty (an empty
// text reads back as none); the description is optional and left out when there is none.
void AddItem(writer::TNode root, const TRSSItem& item) {
  writer::TNode element = AddDescription(root, "item", About(item));
  WriteElement(element, "title", item.Title());
  WriteElement(element, "link", item.Link());
  if (item.IncludeDescription()) WriteElement(element, "description", item.Description());
  if (item.PubDate()->IncludeDate()) WriteElement(element, "dc:date", W3CText(*item.PubDate()));
  writer::AddItemParts(element, item);
}

void AddTextInput(writer::TNode root, const TRSSTextInput& input) {
  writer::TNode element = AddDescription(root, "textInput", input.Link());
  WriteElement(element, "title", input.Title());
  WriteElement(element, "description", input.Description());
  WriteElement(element, "name", input.TextInputName());
  WriteElement(element, "link", input.Link());
}

}  // namespace

void TSimpleParserRDF::Generate() {
  xml::TXMLBuilder document;
  writer::StartDocument(*FSimpleRSS, document);
  writer::TNode root = document.AddChild("rdf:RDF");
  root.DeclareNamespace("rdf", RDFNamespace);
  root.DeclareNamespace("", RSS1Namespace);

  // The sequence inside the channel and the item descriptions list the same items.
  std::vector<const TRSSItem*> items;
  const TRSSItems& all = *FSimpleRSS->Items();
  for (std::size_t i = 0; i < all.Count(); ++i) {
    if (writer::IsWrittenItem(*all.Items(i))) items.push_back(all.Items(i));
  }

  const TRSSChannel& channel = *FSimpleRSS->Channel();
  const bool dated = channel.Optional()->PubDate()->IncludeDate() ||
                     std::any_of(items.begin(), items.end(), [](const TRSSItem* item) {
                       return item->PubDate()->IncludeDate();
                     });
  const unsigned parts =
      writer::ItemPartKinds(items, writer::kAllCreators | writer::kContent | writer::kMedia);
  if (dated || (parts & writer::kAllCreators)) root.DeclareNamespace("dc", DublinCoreNamespace);
  if (parts & writer::kContent) root.DeclareNamespace("content", ContentNamespace);
  if (parts & writer::kMedia) root.DeclareNamespace("media", MediaRSSNamespace);
  writer::AppendGeneratorComment(*FSimpleRSS, root);
  WriteChannel(AddElement(root, "channel"), channel, items);
  const TRSSChannelOpt& optional = *channel.Optional();
  if (optional.Image()->Include()) AddImage(root, *optional.Image()->Required());
  writer::TItemRoom room(document, items.size());
  for (const TRSSItem* item : items) {
    AddItem(root, *item);
    room.AfterItem();
  }
  if (optional.TextInput()->Include()) AddTextInput(root, *optional.TextInput());
  writer::FinishDocument(*FSimpleRSS, document);
}

}  // namespace simplerss
