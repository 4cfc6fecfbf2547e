// TSimpleParserAtom::Generate: Atom is read only, so generating just gives the component a
// fresh, empty document; channel and items stay as they are.
#include "feed/read/feed_component.h"

namespace simplerss {

void TSimpleParserAtom::Generate() { FSimpleRSS->ClearXML(); }

}  // namespace simplerss
