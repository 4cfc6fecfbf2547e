// The RSS reading routine that the RSS and iTunes readers share: one walk over the channel
// driven by element tables, which the iTunes reader extends with its own rows.
#pragma once

#include <span>
#include <vector>

#include "feed/read/tables_p.h"

namespace simplerss {

// The RSS channel table: the shared channel rows with {"item", readItem} after "category" and
// afterDocs inserted after "docs" (an anchor that is missing throws, see InsertAfter).
std::vector<TElementRow> RSSChannelRows(void (*readItem)(TElement, TReading&),
                                        std::span<const TElementRow> afterDocs = {});
// The RSS item rows, with afterLink inserted after "link": title, link, content, body,
// fullitem, xhtml:body, content:encoded (these four also the content), description (each
// storing its markup as the description, so the last found wins), summary (the summary, and
// the description when none), tags (a category for each of its comma-separated texts),
// author, comments, dc:date, enclosure, guid, pubDate, source, then the shared item rows
// (SharedItemRows).
std::vector<TItemRow> RSSItemRows(std::span<const TItemRow> afterLink = {});
// An RSS item: title or description required; every rows run on each child of their name.
TItemTable RSSItemTable(std::span<const TItemRow> rows, std::span<const TItemRow> every = {});

// Reads the component's document: the channel, or, without one, the root when it holds a
// title, a dc:title or an item (else RequiredFieldMissing("title")); a missing title, link or
// description (named alone; dc:title and dc:description stand in for theirs) is a warning
// (TReading::Lenient). Then runs the row that names each channel
// child, in document order.
void ReadRSSDocument(TReading& reading, std::span<const TElementRow> channelRows);

}  // namespace simplerss
