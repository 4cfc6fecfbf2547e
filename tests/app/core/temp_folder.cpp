// Whole-file reads and writes of the proxy tests.
#include "temp_folder.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace kestrel::test {

// Reads and writes whole files in binary mode, so line breaks and NUL bytes pass unchanged. Both
// functions throw an error naming the path when the file cannot be opened.
std::string ReadBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::filesystem::path& file, std::string_view bytes) {
  std::ofstream out(file, std::ios::binary);
  out.write(bytes.data(), std::streamsize(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

}  // namespace kestrel::test
