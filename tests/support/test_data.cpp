/*
 * Moves whole files between disk and strings in binary mode, so no byte is translated; fixtures
 * are looked up under the folder compiled in as KESTREL_TEST_DATA.
 */
#include "tests/support/test_data.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace kestrel::testing {

std::string TestDataBytes(const std::string& name) {
  const std::filesystem::path path = std::filesystem::path(KESTREL_TEST_DATA) / name;
  // EXPECT rather than ASSERT, which cannot be used in a function that returns a value.
  EXPECT_TRUE(std::filesystem::is_regular_file(path)) << name;
  return ReadBytes(path);
}

std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

void WriteBytes(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace kestrel::testing
