// Loading a feed from bytes in memory: a seekable stream buffer over bytes owned elsewhere, and
// the bare JSON parse a JSON Feed read is set against. Used by kestrel-bench and
// kestrel-parse-loop alike, so both time the same load and the same floor.
#pragma once

#include <streambuf>
#include <string_view>

#include "feed/feed_component.h"

namespace kestrel::bench {

// A read-only, seekable stream buffer over bytes owned elsewhere, so loading from memory
// costs no copy of the document before the library's own.
class TMemoryBuffer : public std::streambuf {
 public:
  explicit TMemoryBuffer(std::string_view bytes);

 protected:
  pos_type seekoff(off_type offset, std::ios_base::seekdir dir,
                   std::ios_base::openmode which) override;
  pos_type seekpos(pos_type position, std::ios_base::openmode which) override;
};

// rss.LoadFromStream over bytes; the load's and the reader's errors pass through.
void LoadFeed(simplerss::TSimpleRSS& rss, std::string_view bytes);

// As the JSON Feed reader parses: a fresh simdjson DOM parser over a copy of bytes with the
// parser's padding (the copy is part of the floor, as it is of a load). Throws
// std::runtime_error with simdjson's message for bytes that are not JSON.
void ParseBareJSON(std::string_view bytes);

}  // namespace kestrel::bench
