// Element-reading helpers private to the four readers: node texts and numbers, the required-
// field failure, and the blocks (image, text input, cloud, enclosure, source, categories,
// language, guid) that several formats read the same way. Not part of the public API.
#pragma once

#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "feed/model/channel.h"
#include "feed/model/errors.h"
#include "feed/model/item.h"
#include "feed/xml/xml_document.h"

namespace simplerss {

class TSimpleRSS;

// Failures -----------------------------------------------------------------------------------

// ESimpleRSSException "Required Field Missing. Field: <path>"; path is written as the reader
// names it ("title", "item -> title").
ESimpleRSSException RequiredFieldMissing(std::string_view path);
// The same with the path "<parent> -> <field>".
ESimpleRSSException RequiredFieldMissing(std::string_view parent, std::string_view field);

// Lookups (FindNode / Nodes[name] of the XML layer) -------------------------------------------

// The first child whose full or local name is name (namespace rule of TXMLNodeList::FindNode);
// a false handle when none. Never changes the document.
TXMLNode FindChild(TXMLNode element, std::string_view name);
// The first attribute whose full or local name is name; a false handle when none.
TXMLNode FindAttribute(TXMLNode element, std::string_view name);
// FindChild, or a new empty child element of that name appended to element.
TXMLNode GetChild(TXMLNode element, std::string_view name);
// FindAttribute, or a new empty attribute of that name added to element.
TXMLNode GetAttribute(TXMLNode element, std::string_view name);

// Throws RequiredFieldMissing(parent, name) for the first of names, in the given order, that
// FindChild does not find. Reads nothing.
void RequireChildren(TXMLNode element, std::string_view parent,
                     std::initializer_list<std::string_view> names);
// The same over the element's attributes.
void RequireAttributes(TXMLNode element, std::string_view parent,
                       std::initializer_list<std::string_view> names);

struct TItemRow;
// Most names a reader looks up among one element's children in one pass.
inline constexpr std::size_t kMaxRows = 32;
// found[i] := FindChild(element, name of rows[i]) for each row, then the same for each of
// extra (found[rows.size() + j]), all in one pass over the children. Throws std::logic_error
// when the names are more than kMaxRows or found is too small.
void FindRowChildren(TXMLNode element, std::span<const TItemRow> rows,
                     std::initializer_list<std::string_view> extra, std::span<TXMLNode> found);

// Values -------------------------------------------------------------------------------------

// The node's value as text. Throws EVariantTypeCastError for a null value (an empty element
// or attribute, anything just created by GetChild/GetAttribute) and EXMLDocError "Element
// does not contain a single text node" for an element holding markup or several nodes.
std::string NodeText(TXMLNode node);
// The node's value as a 32-bit integer. Throws EVariantTypeCastError for a null value and
// EConvertError for a text that is not a whole number.
int NodeNumber(TXMLNode node);
// The value of the element's first child node as text (a text or CDATA child's text; for a
// child element, that element's text by NodeText's rules); without children the element's
// own value, which is null and throws EVariantTypeCastError. So "a<b>x</b>" gives "a".
std::string BodyText(TXMLNode element);

// Blocks shared by several readers ------------------------------------------------------------

// Appends a channel category: Category := text of element; Domain := text of its "domain"
// attribute when found. Throws on an empty element or empty domain (conversion error).
void ReadChannelCategory(TXMLNode element, TRSSChannel* channel);
// Language := StrToLanguage(text); XLang := the text when the code is outside the table
// (langX), else empty. Throws the conversion error for an empty element.
void ReadLanguage(TXMLNode element, TRSSChannel* channel);
// Cloud.Include := whether element has attributes. With attributes, reads domain, port
// (number), path, registerProcedure, protocol in this order, each got by name: a missing one
// is created empty and fails with the conversion error (values read before it stay).
void ReadCloud(TXMLNode element, TRSSChannel* channel);
// Requires image -> url, title, link (in this order); Image.Include := element has children;
// URL, Title, Link := their texts; Description, Width, Height := text/number when found.
void ReadImage(TXMLNode element, TRSSChannel* channel);
// Requires textInput -> title, description, name, link (in this order); Include := element has
// children; Title, Description, Link, TextInputName := texts of title, description, link, name.
void ReadTextInput(TXMLNode element, TRSSChannel* channel);

// Requires enclosure -> url, length, type among the attributes (in this order); then URL,
// Length (number), EnclosureType := their values and Include := true. Nothing is stored when
// one is missing.
void ReadEnclosure(TXMLNode element, TRSSItem* item);
// Requires source -> url among the attributes; then Source.Include := true, Title := text of
// the element, URL := text of the attribute.
void ReadSource(TXMLNode element, TRSSItem* item);
// GUID.Include := true (before anything is read); GUID := text of the element. IsPermaLink :=
// whether an "isPermaLink" attribute, when found, is exactly "true" (an empty value counts as
// not equal); without the attribute it becomes permaLinkWithoutAttribute, or stays as it is
// when that is empty.
void ReadGUID(TXMLNode element, TRSSItem* item, std::optional<bool> permaLinkWithoutAttribute);
// Appends an item category for every child of itemElement whose local name is "category"
// (any prefix), in document order: Title := its text, Domain := its "domain" attribute's text
// when found. Stops at the first child that fails to convert; earlier ones stay.
void ReadItemCategories(TXMLNode itemElement, TRSSItem* item);

// Channel element table ----------------------------------------------------------------------

// One row of a reader's element table: the full node name it matches and what it does.
struct TElementRow {
  std::string_view Name;
  void (*Action)(TXMLNode element, TSimpleRSS* simpleRSS);
};

// One step of a reader's item table: the child it looks for (FindChild) and what it stores.
struct TItemRow {
  std::string_view Name;
  void (*Action)(TXMLNode element, TRSSItem* item);
};

// The channel-level rows RSS, RDF and Atom read alike, in this order: category, title, link,
// description, language, copyright, managingEditor, webMaster, pubDate, lastBuildDate,
// generator, docs, cloud, ttl, image, rating, textInput, skipHours, skipDays. Texts go through
// the channel's setters; pubDate and lastBuildDate through ParseRFC822; ttl as a number.
std::span<const TElementRow> ChannelRows();
// The first row of rows whose Name equals name exactly (case-sensitive); null when none.
const TElementRow* FindRow(std::span<const TElementRow> rows, std::string_view name);

}  // namespace simplerss
