// Fuzz target: a document of internal entities built from the bytes, loaded and compared with
// the same document expanded by hand.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_entries.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  const std::string_view data(reinterpret_cast<const char*>(bytes), size);
  kestrel::fuzz::ExpandEntities(data);
  return 0;
}
