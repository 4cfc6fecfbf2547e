// Room for a text of many megabytes that is written once from start to end (a written
// document, its saved copy). Internal to the library.
#pragma once

#include <cstddef>
#include <string>

namespace simplerss::xml {

// text.reserve(bytes), and when that gives a large buffer, the kernel is asked to back it with
// huge pages: written into fresh memory, such a text otherwise spends a large part of its
// writing in page faults, one for each 4 KiB. Only a hint: where the system has no huge pages
// for the process, the text is as reserve leaves it.
void ReserveLargeText(std::string& text, std::size_t bytes);

}  // namespace simplerss::xml
