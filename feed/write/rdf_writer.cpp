// Placeholder until this format's writer is written; fails loudly rather than doing nothing.
#include "feed/read/simple_rss.h"

namespace simplerss {

void TSimpleParserRDF::Generate() { throw ESimpleRSSException("Writing RDF is not supported yet"); }

}  // namespace simplerss
