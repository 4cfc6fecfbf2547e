// The RSS reading routine that the RSS and iTunes readers share: one walk over the channel
// driven by element tables, which the iTunes reader extends with its own rows.
#pragma once

#include <span>
#include <vector>

#include "feed/read/element_readers_p.h"

namespace simplerss {

// The RSS channel table: the shared channel rows with {"item", readItem} after "category" and
// afterDocs inserted after "docs".
std::vector<TElementRow> RSSChannelRows(void (*readItem)(TXMLNode, TSimpleRSS*),
                                        std::span<const TElementRow> afterDocs = {});
// The RSS item steps after the title-or-description check, with afterLink inserted after
// "link": title, link, content, content:encoded, description, author, comments, dc:date,
// enclosure, guid, pubDate, source.
std::vector<TItemRow> RSSItemRows(std::span<const TItemRow> afterLink = {});

// Appends an item, requires a title or description ("Required Field Missing. Field: item ->
// title"), runs each row whose child is found (first match only), then reads the categories.
void ReadRSSItem(TXMLNode itemElement, TSimpleRSS* simpleRSS, std::span<const TItemRow> rows);
// Reads the component's document: requires channel -> title, link, description (named alone),
// ends quietly when the channel holds neither item nor category, then runs the row whose name
// equals each channel child's full name, in document order.
void ReadRSSDocument(TSimpleRSS* simpleRSS, std::span<const TElementRow> channelRows);

}  // namespace simplerss
