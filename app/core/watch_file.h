// The watch list file "watch.dat": one watch per line. Its byte format, and reading and
// writing the file.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kestrel {

// A file that could not be read or written. what() is the whole message, e.g.
// "Cannot open file "/x/watch.dat". Permission denied".
class EFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The watches held by the bytes of a watch file. A NUL byte ends the text (the rest is
// ignored); lines end at CR LF, at a lone CR or at a lone LF; an empty line is an empty watch;
// text after the last line break is the last watch; a break at the very end adds nothing.
// Each line is decoded on its own: as UTF-8 when its bytes are valid UTF-8, else as
// Windows-1252, so a file whose lines were written by both kinds of program reads whole and is
// written back all in UTF-8 with no line encoded twice. A leading UTF-8 byte-order mark is
// dropped. Bytes that start with a UTF-16 byte-order mark are UTF-16 (DecodeUtf16), decoded
// before all this: a zero code unit ends their text, not the zero bytes of each character.
// Empty input gives an empty list.
std::vector<std::string> ParseWatchText(std::string_view bytes);

// The bytes of a watch file: every watch followed by CR LF, the last one too; the empty text
// for an empty list. Watches are written as given (UTF-8).
std::string FormatWatchText(const std::vector<std::string>& watches);

// Reads the file at path with ParseWatchText. Throws EFileError
// "Cannot open file "<path>". <reason>" when it cannot be read (missing, a folder, no right).
std::vector<std::string> ReadWatchFile(const std::filesystem::path& path);

// Replaces the file at path by FormatWatchText(watches), through a temporary file in the same
// folder and a rename, so the old file stays whole until the new one is complete. Throws
// EFileError "Cannot create file "<path>". <reason>", leaving the old file as it was.
void WriteWatchFile(const std::filesystem::path& path, const std::vector<std::string>& watches);

}  // namespace kestrel
