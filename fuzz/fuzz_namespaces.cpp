// Fuzz target: any bytes loaded as a feed, then written under other prefixes with the
// declarations moved, and read again to the same model.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_entries.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  const std::string_view data(reinterpret_cast<const char*>(bytes), size);
  kestrel::fuzz::RenameNamespaces(data);
  return 0;
}
