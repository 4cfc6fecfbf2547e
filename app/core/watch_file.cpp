// Reading and writing "watch.dat".
#include "app/core/watch_file.h"

#include <system_error>

#include "app/core/file_io.h"

namespace kestrel {

namespace {

constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

std::vector<std::string> ParseWatchText(std::string_view bytes) {
  // UTF-16 is decoded whole first: its zero bytes end nothing, and its lines then are UTF-8.
  const std::optional<std::string> utf16 = DecodeUtf16(bytes);
  if (utf16) bytes = *utf16;
  bytes = bytes.substr(0, bytes.find('\0'));
  if (bytes.starts_with(kUtf8ByteOrderMark)) bytes.remove_prefix(kUtf8ByteOrderMark.size());
  // Split before decoding: CR and LF are the same byte in both encodings and in no other
  // character of either, so each line can be decoded on its own.
  std::vector<std::string> watches;
  std::size_t start = 0;
  while (start < bytes.size()) {
    const std::size_t end = bytes.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      watches.push_back(Utf8OrWindows1252(bytes.substr(start)));
      break;
    }
    watches.push_back(Utf8OrWindows1252(bytes.substr(start, end - start)));
    const bool crlf = bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n';
    start = end + (crlf ? 2 : 1);
  }
  return watches;
}

std::string FormatWatchText(const std::vector<std::string>& watches) {
  std::string text;
  for (const std::string& watch : watches) {
    text += watch;
    // Ending the last watch too lets an empty one survive: "a" and "" become "a\r\n\r\n", which
    // parses back as two watches.
    text += "\r\n";
  }
  return text;
}

std::vector<std::string> ReadWatchFile(const std::filesystem::path& path) {
  try {
    return ParseWatchText(ReadWholeFile(path));
  } catch (const std::system_error& error) {
    throw EFileError("Cannot open file \"" + path.string() + "\". " + error.code().message());
  }
}

void WriteWatchFile(const std::filesystem::path& path, const std::vector<std::string>& watches) {
  try {
    WriteFileAtomically(path, FormatWatchText(watches), 0600);
  } catch (const std::system_error& error) {
    throw EFileError("Cannot create file \"" + path.string() + "\". " + error.code().message());
  }
}

}  // namespace kestrel
