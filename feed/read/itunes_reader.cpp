// Placeholder until this format's reader is written; fails loudly rather than doing nothing.
#include "feed/read/simple_rss.h"

namespace simplerss {

void TSimpleParseriTunes::Parse() { throw ESimpleRSSException("Reading iTunes is not supported yet"); }

}  // namespace simplerss
