// Loading the fixtures of tests/data into a feed component, for the reader tests.
#pragma once

#include <fstream>
#include <stdexcept>
#include <string>

#include "feed/simple_rss.h"

namespace simplerss::testing {

inline std::string DataPath(const std::string& name) {
  return std::string(KESTREL_TEST_DATA) + "/" + name;
}

// Loads tests/data/<name> with LoadFromStream; the component's failures pass through.
inline void LoadFixture(TSimpleRSS& rss, const std::string& name) {
  std::ifstream file(DataPath(name), std::ios::binary);
  if (!file) throw std::runtime_error("cannot open fixture " + name);
  rss.LoadFromStream(file);
}

// The message of the exception that loading name throws; "" when it loads.
inline std::string LoadFailure(TSimpleRSS& rss, const std::string& name) {
  try {
    LoadFixture(rss, name);
  } catch (const std::exception& error) {
    return error.what();
  }
  return "";
}

}  // namespace simplerss::testing
