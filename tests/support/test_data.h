// Files read and written whole: the fixtures of tests/data, for tests that hand their bytes to a
// parser as they are (byte-order marks, NUL bytes and invalid sequences included), and the
// files a test makes or checks.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace kestrel::testing {

// The bytes of tests/data/<name>. A file that cannot be opened fails the running test, which
// goes on with "".
std::string TestDataBytes(const std::string& name);

// The bytes of the file at path; "" when it cannot be read (the comparison that follows fails).
std::string ReadBytes(const std::filesystem::path& path);
// Replaces the file at path by bytes. Throws std::runtime_error "cannot write <path>".
void WriteBytes(const std::filesystem::path& path, std::string_view bytes);

}  // namespace kestrel::testing
