// Fuzz target: any bytes loaded as a feed (a JSON Feed when they start with '{'), then written
// as a JSON Feed and read back.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_entries.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  const std::string_view data(reinterpret_cast<const char*>(bytes), size);
  kestrel::fuzz::LoadDocument(data);
  kestrel::fuzz::WriteJSONFeed(data);
  return 0;
}
