// Placeholder until this format's writer is written; fails loudly rather than doing nothing.
#include "feed/read/simple_rss.h"

namespace simplerss {

void TSimpleParseriTunes::Generate() { throw ESimpleRSSException("Writing iTunes is not supported yet"); }

}  // namespace simplerss
