// Large texts in huge pages where the system gives them.
#include <cstdint>

#include "feed/xml/large_text_p.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace simplerss::xml {

void ReserveLargeText(std::string& text, std::size_t bytes) {
  text.reserve(bytes);
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
  if (text.capacity() < 4 * kHugePage) return;
  // Only whole huge pages inside the buffer; the bytes before the first and after the last
  // stay in small pages.
  const auto begin = reinterpret_cast<std::uintptr_t>(text.data());
  const std::uintptr_t first = (begin + kHugePage - 1) & ~(kHugePage - 1);
  const std::uintptr_t last = (begin + text.capacity()) & ~(kHugePage - 1);
  // A refusal (no huge pages here) changes nothing, so its result is not looked at.
  if (last > first) (void)madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#endif
}

}  // namespace simplerss::xml
