// The channel's details, made on first use.
#include "feed/model/channel_details.h"

#include "feed/model/channel.h"

namespace simplerss {

// The list is made here and has no setter, so Contributors() is never null.
TRSSChannelDetails::TRSSChannelDetails() : FContributors(std::make_unique<TRSSPeople>(this)) {}

TRSSChannelDetails::~TRSSChannelDetails() = default;

// Reading through a const channel leaves FDetails unset, so HasDetails() stays false.
const TRSSChannelDetails* TRSSChannel::Details() const {
  return PartOrEmpty<TRSSChannelDetails>(FDetails);
}
// Even a mere read through a mutable channel turns HasDetails() true.
TRSSChannelDetails* TRSSChannel::Details() { return PartMadeOnUse<TRSSChannelDetails>(FDetails); }

}  // namespace simplerss
