// The podcast namespace parts of a channel and of an item.
#include "feed/model/podcast.h"

namespace simplerss {

TPodcastChannelExtra::TPodcastChannelExtra()
    : FFundings(std::make_unique<TPodcastFundings>(this)),
      FPersons(std::make_unique<TPodcastPersons>(this)) {}

TPodcastChannelExtra::~TPodcastChannelExtra() = default;

TPodcastItemExtra::TPodcastItemExtra()
    : FTranscripts(std::make_unique<TPodcastTranscripts>(this)),
      FPersons(std::make_unique<TPodcastPersons>(this)),
      FFundings(std::make_unique<TPodcastFundings>(this)) {}

TPodcastItemExtra::~TPodcastItemExtra() = default;

}  // namespace simplerss
