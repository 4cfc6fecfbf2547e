// Placeholder until this format's reader is written; fails loudly rather than doing nothing.
#include "feed/read/simple_rss.h"

namespace simplerss {

void TSimpleParserAtom::Parse() { throw ESimpleRSSException("Reading Atom is not supported yet"); }

}  // namespace simplerss
