// The in-memory stream buffer, feed load and bare JSON parse of memory_stream.h.
#include "bench/memory_stream.h"

#include <simdjson.h>

#include <istream>
#include <stdexcept>
#include <string>

namespace kestrel::bench {

// The get area is the caller's own bytes, so they must outlive this buffer; with no underflow
// override, reading past the last one gives end of file.
TMemoryBuffer::TMemoryBuffer(std::string_view bytes) {
  // streambuf's get area is char*, though nothing here writes through it.
  char* begin = const_cast<char*>(bytes.data());
  setg(begin, begin, begin + bytes.size());
}

TMemoryBuffer::pos_type TMemoryBuffer::seekoff(off_type offset, std::ios_base::seekdir dir,
                                               std::ios_base::openmode which) {
  if (!(which & std::ios_base::in)) return pos_type(off_type(-1));
  char* base = dir == std::ios_base::beg ? eback() : dir == std::ios_base::cur ? gptr() : egptr();
  char* target = base + offset;
  // The end itself is a valid target, so a caller can seek there to learn the size: over 10 bytes,
  // -3 from the end returns 7, while +1 fails and leaves the position unmoved.
  if (target < eback() || target > egptr()) return pos_type(off_type(-1));
  setg(eback(), target, egptr());
  return pos_type(target - eback());
}

TMemoryBuffer::pos_type TMemoryBuffer::seekpos(pos_type position, std::ios_base::openmode which) {
  return seekoff(off_type(position), std::ios_base::beg, which);
}

void ParseBareJSON(std::string_view bytes) {
  std::string text;
  // The false passed to parse below stops simdjson making its own padded copy, so the spare
  // capacity past the text must be reserved here.
  text.reserve(bytes.size() + simdjson::SIMDJSON_PADDING);
  text.assign(bytes);
  simdjson::dom::parser parser;
  simdjson::dom::element root;
  if (const auto error = parser.parse(text.data(), text.size(), false).get(root))
    throw std::runtime_error(simdjson::error_message(error));
}

void LoadFeed(simplerss::TSimpleRSS& rss, std::string_view bytes) {
  TMemoryBuffer buffer(bytes);
  std::istream stream(&buffer);
  rss.LoadFromStream(stream);
}

}  // namespace kestrel::bench
