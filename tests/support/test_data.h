// The fixtures of tests/data read whole, for tests that hand their bytes to a parser as they
// are (byte-order marks, NUL bytes and invalid sequences included).
#pragma once

#include <string>

namespace kestrel::testing {

// The bytes of tests/data/<name>. A file that cannot be opened fails the running test, which
// goes on with "".
std::string TestDataBytes(const std::string& name);

}  // namespace kestrel::testing
