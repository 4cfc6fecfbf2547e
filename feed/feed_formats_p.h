// What the feed component asks the format table beyond the public lookups: which format a
// document is.
#pragma once

#include "feed/feed_formats.h"
#include "feed/xml/element_p.h"

namespace simplerss {

// The row of the format whose document has the root element root: RDF for a root written
// "rdf:RDF", iTunes for "rss" declaring the iTunes or podcast namespace (or an itunes
// attribute) on itself or its channel, RSS for any other "rss", Atom for "feed", letter case
// aside. A prefixed root is known too when its prefix is bound to the format's namespace:
// "x:RDF" to RDF's, "x:rss" to an RSS 2.0 name, "x:feed" to Atom 1.0's or 0.3's. nullptr for
// any other root and a false handle.
const TFeedFormat* RecogniseFeedFormat(xml::TElement root);

}  // namespace simplerss
