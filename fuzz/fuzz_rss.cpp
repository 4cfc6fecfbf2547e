// Fuzz target: any bytes loaded as a feed, then written back with the RSS writer and reloaded.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_entries.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  const std::string_view data(reinterpret_cast<const char*>(bytes), size);
  kestrel::fuzz::WriteDocument(simplerss::xtRSS, data);
  return 0;
}
