// The element-reading helpers and shared blocks of the feed readers (see element_readers_p.h).
#include "feed/read/element_readers_p.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

#include "feed/model/simple_rss_const.h"
#include "feed/read/reader_helpers.h"
#include "feed/read/feed_component.h"

namespace simplerss {

// Failures

ESimpleRSSException RequiredFieldMissing(std::string_view path) {
  std::string message(SimpleRSSConst::RequiredFieldMissing);
  message += path;
  return ESimpleRSSException(message);
}

ESimpleRSSException RequiredFieldMissing(std::string_view parent, std::string_view field) {
  std::string path(parent);
  path += SimpleRSSConst::FieldPathSeparator;
  path += field;
  return RequiredFieldMissing(path);
}

// Lookups

TXMLNode FindChild(TXMLNode element, std::string_view name) { return FindChildNode(element, name); }

TXMLNode FindAttribute(TXMLNode element, std::string_view name) {
  return FindAttributeNode(element, name);
}

TXMLNode GetChild(TXMLNode element, std::string_view name) {
  return element.ChildNodes().Nodes(name);
}

TXMLNode GetAttribute(TXMLNode element, std::string_view name) {
  return element.AttributeNodes().Nodes(name);
}

void RequireChildren(TXMLNode element, std::string_view parent,
                     std::initializer_list<std::string_view> names) {
  TXMLNode found[kMaxRows];
  const std::span<const std::string_view> wanted(names.begin(), names.size());
  if (wanted.size() > kMaxRows) throw std::logic_error("RequireChildren: too many names");
  FindChildNodes(element, wanted, found);
  for (std::size_t i = 0; i < wanted.size(); ++i)
    if (!found[i]) throw RequiredFieldMissing(parent, wanted[i]);
}

void RequireAttributes(TXMLNode element, std::string_view parent,
                       std::initializer_list<std::string_view> names) {
  for (std::string_view name : names)
    if (!FindAttributeNode(element, name)) throw RequiredFieldMissing(parent, name);
}

void FindRowChildren(TXMLNode element, std::span<const TItemRow> rows,
                     std::initializer_list<std::string_view> extra, std::span<TXMLNode> found) {
  std::string_view names[kMaxRows];
  if (rows.size() + extra.size() > kMaxRows || found.size() < rows.size() + extra.size())
    throw std::logic_error("FindRowChildren: too many rows");
  std::size_t count = 0;
  for (const TItemRow& row : rows) names[count++] = row.Name;
  for (std::string_view name : extra) names[count++] = name;
  FindChildNodes(element, std::span<const std::string_view>(names, count), found);
}

// Values

std::string NodeText(TXMLNode node) { return node.NodeValue().TakeString(); }

int NodeNumber(TXMLNode node) { return node.NodeValue().AsInteger(); }

std::string BodyText(TXMLNode element) {
  // The first child node of any kind, as ChildNodes().Nodes(0) gives it.
  if (!element.RawAttribute()) {
    if (const pugi::xml_node first = element.Raw().first_child()) return NodeText(TXMLNode(first));
  }
  return NodeText(element);
}

// Channel blocks

void ReadChannelCategory(TXMLNode element, TRSSChannel* channel) {
  TRSSChannelCategory* category = channel->Optional()->Categories()->Add();
  category->SetCategory(NodeText(element));
  if (TXMLNode domain = FindAttribute(element, "domain")) category->SetDomain(NodeText(domain));
}

void ReadLanguage(TXMLNode element, TRSSChannel* channel) {
  TRSSChannelOpt* optional = channel->Optional();
  optional->SetLanguage(StrToLanguage(NodeText(element)));
  optional->SetXLang(optional->Language() == langX ? NodeText(element) : std::string());
}

void ReadCloud(TXMLNode element, TRSSChannel* channel) {
  TRSSCloud* cloud = channel->Optional()->Cloud();
  cloud->SetInclude(element.AttributeNodes().Count() > 0);
  if (!cloud->Include()) return;
  cloud->SetDomain(NodeText(GetAttribute(element, "domain")));
  cloud->SetPort(NodeNumber(GetAttribute(element, "port")));
  cloud->SetPath(NodeText(GetAttribute(element, "path")));
  cloud->SetRegisterProcedure(NodeText(GetAttribute(element, "registerProcedure")));
  cloud->SetProtocol(NodeText(GetAttribute(element, "protocol")));
}

void ReadImage(TXMLNode element, TRSSChannel* channel) {
  RequireChildren(element, "image", {"url", "title", "link"});
  TRSSImage* image = channel->Optional()->Image();
  image->SetInclude(element.HasChildNodes());
  image->Required()->SetURL(NodeText(FindChild(element, "url")));
  image->Required()->SetTitle(NodeText(FindChild(element, "title")));
  image->Required()->SetLink(NodeText(FindChild(element, "link")));
  if (TXMLNode description = FindChild(element, "description"))
    image->Optional()->SetDescription(NodeText(description));
  if (TXMLNode width = FindChild(element, "width")) image->Optional()->SetWidth(NodeNumber(width));
  if (TXMLNode height = FindChild(element, "height"))
    image->Optional()->SetHeight(NodeNumber(height));
}

void ReadTextInput(TXMLNode element, TRSSChannel* channel) {
  RequireChildren(element, "textInput", {"title", "description", "name", "link"});
  TRSSTextInput* textInput = channel->Optional()->TextInput();
  textInput->SetInclude(element.HasChildNodes());
  textInput->SetTitle(NodeText(FindChild(element, "title")));
  textInput->SetDescription(NodeText(FindChild(element, "description")));
  textInput->SetLink(NodeText(FindChild(element, "link")));
  textInput->SetTextInputName(NodeText(FindChild(element, "name")));
}

// Item blocks

void ReadEnclosure(TXMLNode element, TRSSItem* item) {
  // Each attribute looked up once: the requirement check keeps what it found.
  const TXMLNode url = FindAttribute(element, "url");
  if (!url) throw RequiredFieldMissing("enclosure", "url");
  const TXMLNode length = FindAttribute(element, "length");
  if (!length) throw RequiredFieldMissing("enclosure", "length");
  const TXMLNode type = FindAttribute(element, "type");
  if (!type) throw RequiredFieldMissing("enclosure", "type");
  TRSSItemEnclosure* enclosure = item->Enclosure();
  enclosure->SetURL(NodeText(url));
  enclosure->SetLength(NodeNumber(length));
  enclosure->SetEnclosureType(NodeText(type));
  enclosure->SetInclude(true);
}

void ReadSource(TXMLNode element, TRSSItem* item) {
  const TXMLNode url = FindAttribute(element, "url");
  if (!url) throw RequiredFieldMissing("source", "url");
  TRSSItemSource* source = item->Source();
  source->SetInclude(true);
  source->SetTitle(NodeText(element));
  source->SetURL(NodeText(url));
}

void ReadGUID(TXMLNode element, TRSSItem* item, std::optional<bool> permaLinkWithoutAttribute) {
  TRSSItemGUID* guid = item->GUID();
  guid->SetInclude(true);
  guid->SetGUID(NodeText(element));
  if (TXMLNode permaLink = FindAttribute(element, "isPermaLink")) {
    // An empty attribute reads as null, which is simply not "true".
    TXMLValue value = permaLink.NodeValue();
    guid->SetIsPermaLink(!value.IsNull() && value.AsString() == SimpleRSSConst::TrueText);
  } else if (permaLinkWithoutAttribute) {
    guid->SetIsPermaLink(*permaLinkWithoutAttribute);
  }
}

void ReadItemCategories(TXMLNode itemElement, TRSSItem* item) {
  if (itemElement.RawAttribute()) return;
  for (pugi::xml_node raw = itemElement.Raw().first_child(); raw; raw = raw.next_sibling()) {
    if (raw.type() != pugi::node_element) continue;
    // LocalName() == "category" without measuring every child's name.
    const char* name = raw.name();
    const char* colon = std::strchr(name, ':');
    if (std::strcmp(colon != nullptr ? colon + 1 : name, "category") != 0) continue;
    const TXMLNode child(raw);
    TRSSItemCategory* category = item->Categories()->Add();
    category->SetTitle(NodeText(child));
    if (TXMLNode domain = FindAttribute(child, "domain")) category->SetDomain(NodeText(domain));
  }
}

// Channel element table

namespace {

TRSSChannelOpt* Opt(TSimpleRSS* simpleRSS) { return simpleRSS->Channel()->Optional(); }
TRSSChannelReq* Req(TSimpleRSS* simpleRSS) { return simpleRSS->Channel()->Required(); }

constexpr TElementRow kChannelRows[] = {
    {"category", [](TXMLNode e, TSimpleRSS* r) { ReadChannelCategory(e, r->Channel()); }},
    {"title", [](TXMLNode e, TSimpleRSS* r) { Req(r)->SetTitle(NodeText(e)); }},
    {"link", [](TXMLNode e, TSimpleRSS* r) { Req(r)->SetLink(NodeText(e)); }},
    {"description", [](TXMLNode e, TSimpleRSS* r) { Req(r)->SetDesc(NodeText(e)); }},
    {"language", [](TXMLNode e, TSimpleRSS* r) { ReadLanguage(e, r->Channel()); }},
    {"copyright", [](TXMLNode e, TSimpleRSS* r) { Opt(r)->SetCopyright(NodeText(e)); }},
    {"managingEditor", [](TXMLNode e, TSimpleRSS* r) { Opt(r)->SetManagingEditor(NodeText(e)); }},
    {"webMaster", [](TXMLNode e, TSimpleRSS* r) { Opt(r)->SetWebMaster(NodeText(e)); }},
    {"pubDate", [](TXMLNode e, TSimpleRSS* r) { Opt(r)->PubDate()->ParseRFC822(NodeText(e)); }},
    {"lastBuildDate",
     [](TXMLNode e, TSimpleRSS* r) { Opt(r)->LastBuildDate()->ParseRFC822(NodeText(e)); }},
    {"generator", [](TXMLNode e, TSimpleRSS* r) { Opt(r)->SetGenerator(NodeText(e)); }},
    {"docs", [](TXMLNode e, TSimpleRSS* r) { Opt(r)->SetDocs(NodeText(e)); }},
    {"cloud", [](TXMLNode e, TSimpleRSS* r) { ReadCloud(e, r->Channel()); }},
    {"ttl", [](TXMLNode e, TSimpleRSS* r) { Opt(r)->SetTTL(NodeNumber(e)); }},
    {"image", [](TXMLNode e, TSimpleRSS* r) { ReadImage(e, r->Channel()); }},
    {"rating", [](TXMLNode e, TSimpleRSS* r) { Opt(r)->SetRating(NodeText(e)); }},
    {"textInput", [](TXMLNode e, TSimpleRSS* r) { ReadTextInput(e, r->Channel()); }},
    {"skipHours", [](TXMLNode e, TSimpleRSS* r) { ReadSkipHours(e, r); }},
    {"skipDays", [](TXMLNode e, TSimpleRSS* r) { ReadSkipDays(e, r); }},
};

}  // namespace

std::span<const TElementRow> ChannelRows() { return kChannelRows; }

const TElementRow* FindRow(std::span<const TElementRow> rows, std::string_view name) {
  auto row = std::find_if(rows.begin(), rows.end(),
                          [name](const TElementRow& r) { return r.Name == name; });
  return row == rows.end() ? nullptr : &*row;
}

}  // namespace simplerss
