// Helpers shared by the feed model tests.
#pragma once

#include <cmath>

#include "feed/model/date_time.h"

namespace simplerss::testing {

// True when value lies within a few seconds of the current local time.
inline bool IsAboutNow(TDateTime value) { return std::fabs(value - Now()) < 5.0 / 86400.0; }

}  // namespace simplerss::testing
