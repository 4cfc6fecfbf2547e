// Item parts several readers share: the full content (content:encoded, as HTML), every
// dc:creator as an author (the first also the item's Author when it has none), the Dublin
// Core terms dates (into PubDate), the link (resolved, the written text kept when it
// differs), every author (split into Authors; the first is also the item's Author, as
// written, or the name of one written as a person construct), and Media RSS (content files,
// thumbnails, description: the item's Description when it has none; each inside media:group
// too, and a media:content's own description when the item has none; every media:category an
// item category, its scheme the domain; a title alias (dc:title, media:title) the item's
// title when it has none).
#pragma once

#include <span>

#include "feed/model/item.h"
#include "feed/read/tables_p.h"

namespace simplerss {

void ReadEncodedContent(TElement element, TRSSItem* item);
void ReadCreators(TElement element, TRSSItem* item);
void ReadTermsDate(TElement element, TRSSItem* item);
void ReadItemLink(TElement element, TRSSItem* item);
// The comments page's address, resolved.
void ReadComments(TElement element, TRSSItem* item);
void ReadItemAuthor(TElement element, TRSSItem* item);
void ReadMediaContents(TElement element, TRSSItem* item);
void ReadMediaThumbnails(TElement element, TRSSItem* item);
void ReadMediaDescription(TElement element, TRSSItem* item);
void ReadMediaGroups(TElement element, TRSSItem* item);
void ReadMediaCategories(TElement element, TRSSItem* item);
void ReadTitleAlias(TElement element, TRSSItem* item);
// The comments feed's address (wfw:commentRss), resolved.
void ReadCommentsFeed(TElement element, TRSSItem* item);
// The place of georss:point: two numbers, latitude then longitude, separated by blanks; any
// other text throws EConvertError "georss:point: '<text>' is not a latitude and longitude"
// and stores nothing.
void ReadGeoPoint(TElement element, TRSSItem* item);

// The rows of the item parts above, for the RSS and RDF item tables (the dcterms dates only
// fill a date not read otherwise), with the Dublin Core stand-ins for core elements: dc:title
// and dc:description fill the title and description when the item has none, dc:author is
// read as dc:creator when the item has no author, each dc:contributor is a contributor;
// dc:rights is the item's rights, as plain text; wfw:commentRss the comments feed, georss:point
// the place.
std::span<const TItemRow> SharedItemRows();

}  // namespace simplerss
