// Helpers shared by the feed model tests.
#pragma once

#include <cmath>
#include <string>

#include "feed/model/date_time.h"

namespace simplerss::testing {

// The message of the exception of type E that f throws; "no exception" when it throws none.
template <class E, class F>
std::string MessageOf(F&& f) {
  try {
    f();
  } catch (const E& e) {
    return e.what();
  }
  return "no exception";
}

// True when value lies within a few seconds of the current local time.
inline bool IsAboutNow(TDateTime value) { return std::fabs(value - Now()) < 5.0 / 86400.0; }

}  // namespace simplerss::testing
