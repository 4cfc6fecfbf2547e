// An item's details and its source feed, made on first use.
#include "feed/model/item_details.h"

namespace simplerss {

TRSSSourceFeed::TRSSSourceFeed()
    : FLinks(std::make_unique<TRSSLinks>(this)), FAuthors(std::make_unique<TRSSPeople>(this)) {}

TRSSSourceFeed::~TRSSSourceFeed() = default;

TRSSItemDetails::TRSSItemDetails() = default;

TRSSItemDetails::~TRSSItemDetails() = default;

const TRSSSourceFeed* TRSSItemDetails::SourceFeed() const {
  return PartOrEmpty<TRSSSourceFeed>(FSourceFeed);
}
TRSSSourceFeed* TRSSItemDetails::SourceFeed() { return PartMadeOnUse<TRSSSourceFeed>(FSourceFeed); }

}  // namespace simplerss
