// A stream buffer that cannot seek, as a pipe's: for the loads that must read such a stream
// from where it stands to its end.
#pragma once

#include <ios>
#include <sstream>

namespace kestrel::testing {

class TUnseekableBuffer : public std::stringbuf {
 public:
  using std::stringbuf::stringbuf;

 protected:
  pos_type seekoff(off_type, std::ios_base::seekdir, std::ios_base::openmode) override {
    return pos_type(off_type(-1));
  }
  pos_type seekpos(pos_type, std::ios_base::openmode) override { return pos_type(off_type(-1)); }
};

}  // namespace kestrel::testing
