// Files the program writes and reads whole: replacement by an atomic rename (the INI file, the
// watch file, the autostart entry) and the decoding of a settings file's bytes.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrel {

// Replaces the file at path with bytes: they go to a temporary file in the same folder, which
// is flushed to disk and renamed over path, so readers see the old or the new file, never half
// of one. An existing file keeps its permission bits; a new one gets newFileMode. Throws
// std::system_error on any failure, leaving path and the folder as they were. A path that is a
// link stays one: the file it points to is replaced, in that file's folder.
void WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                         mode_t newFileMode);

// Renames path to "<path>.<why>-<UTC time as YYYYMMDD-HHMMSS>" (then "-2", "-3", ... when
// taken), never over another file, with each of its companions (path followed by a suffix of
// companions) that exists renamed beside it; returns the new name. Throws std::system_error
// when path itself cannot be renamed.
std::filesystem::path RenameAside(const std::filesystem::path& path, const std::string& why,
                                  const std::vector<std::string>& companions = {});

// The bytes of the file at path. Throws std::system_error (EISDIR for a folder).
std::string ReadWholeFile(const std::filesystem::path& path);

// The text of bytes that start with a UTF-16 byte-order mark (FF FE little-endian, FE FF
// big-endian; a text editor's "Unicode" save), as UTF-8 without the mark; a surrogate without
// its pair and an odd last byte become U+FFFD. nullopt for bytes without such a mark.
std::optional<std::string> DecodeUtf16(std::string_view bytes);

// Decodes file bytes to UTF-8: UTF-16 after its byte-order mark (DecodeUtf16); otherwise a
// leading UTF-8 byte-order mark is dropped and bytes that are not valid UTF-8 are read as
// Windows-1252 (the five bytes that code page leaves undefined become
// the control characters of the same number, as Windows does).
std::string DecodeSettingsText(std::string_view bytes);

// bytes as they are when valid UTF-8, else read as Windows-1252 (as DecodeSettingsText, without
// the byte-order mark's removal).
std::string Utf8OrWindows1252(std::string_view bytes);

}  // namespace kestrel
