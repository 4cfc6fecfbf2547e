// Placeholder until this format's writer is written; fails loudly rather than doing nothing.
#include "feed/read/simple_rss.h"

namespace simplerss {

void TSimpleParserAtom::Generate() { throw ESimpleRSSException("Writing Atom is not supported yet"); }

}  // namespace simplerss
