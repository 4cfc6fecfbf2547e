// The JSON form of a feed component's model that `kestrel-feed read` prints; a unit of its own
// so tests can compare a model with a golden file in-process.
//
// Layout: {"XMLType", "Version", "Channel", "Items", "Warnings"}; Warnings lists the last load's
// warnings (TSimpleRSS::Warnings()) as texts, newest last. Keys are the model's property names, in
// the model's published order, nested as the model nests them, each value read through the
// public getter (so the channel's placeholders such as "Title Required" show). Read-only
// include flags follow the published properties of their object under their own names
// (IncludeCopyright, IncludeTitle, ...). Enumerations print their enumerator name ("xtRSS",
// "langEN_US", "ctText"); collections print as arrays in model order. Special forms:
// - a date is {"DateTime": "YYYY-MM-DDThh:mm:ss", "TimeZone": ..., "IncludeDate": ...,
//   "UnixTime": ..., "ZoneOffset": ...}, with "DateTime" and "UnixTime" null while IncludeDate
//   is false: such a date holds the moment its object was made, which no document decides and
//   no two runs share. UnixTime is the instant in seconds since 1970-01-01 UTC, ZoneOffset the
//   zone's minutes east of UTC, null for a zone text not understood (UnixTime then takes UTC);
// - the channel's and each item's "Podcast" part prints as null when it has none (the part is
//   made on first use), and so does each item's "Details"; the channel's "Details" always
//   prints (its placeholders read empty). In them a text with its kind is {"Value", "Type",
//   "Language", "Base"}, null when the feed gave none; a person split from a text (managing
//   editor, webmaster, publisher) is {"Name", "Email", "URI"}, null when the feed named none;
//   an item's "SourceFeed" is null when the item holds none;
// - an item's GUID prints as null while GUID.Include is false, for the same reason (a fresh
//   item holds a newly generated identifier);
// - "Extras" of the channel and of an item (feed_extras.h) print only when the model holds them
//   (a JSON Feed with expired, user_comment, date_modified beside date_published or extensions),
//   each extension as {"Key", "Value"} with the value as its JSON text; a person's "Avatar"
//   and a file's "Duration" print only when given;
// - skip hours print as the sorted list of hour numbers set, skip days as the list of day
//   names set, Monday first; keywords as a list of strings; a duration as its Duration text.
#pragma once

#include <ostream>
#include <string>

#include "feed/feed_component.h"

namespace kestrel::cli {

// Writes the model of rss to out in the layout above, indented by two blanks, with a final line
// break. Texts are copied byte for byte from the model, so they may hold invalid UTF-8; such bytes
// are written as U+FFFD, so the text is always valid UTF-8 JSON. The JSON is written as it is
// made, a part at a time: a model of many items never exists a second time as a JSON tree.
void WriteModelJson(std::ostream& out, const simplerss::TSimpleRSS& rss);
// WriteModelJson's text as a string.
std::string ModelJsonText(const simplerss::TSimpleRSS& rss);

}  // namespace kestrel::cli
