// TIniFile: a settings file with the rules of the Windows INI routines.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kestrel {

// A file that could not be written: "Unable to write to <path>".
class EIniWriteError : public std::runtime_error {
 public:
  explicit EIniWriteError(const std::filesystem::path& path);
  // "Unable to write to <path>: <reason>".
  EIniWriteError(const std::filesystem::path& path, const std::string& reason);
};

// A file that exists but could not be read: "Unable to read <path>".
class EIniReadError : public std::runtime_error {
 public:
  explicit EIniReadError(const std::filesystem::path& path);
};

// The file is read once, at construction; writes change the copy in memory and UpdateFile()
// writes it back. Reading rules, as on Windows:
// - section and key names compare case-insensitively (ASCII letters); blanks around names are
//   ignored; the first matching section, and in it the first matching key, counts;
// - a value loses its surrounding blanks, then one pair of enclosing quotation marks (both
//   '"' or both '\''), then everything past 2047 characters (characters, not bytes);
// - lines starting with ';' are comments; lines before the first section, lines without '='
//   and comments are never keys; a section line is '[' up to the last ']' on the line.
// Writing keeps every other line exactly as it was: a key written again is replaced on its own
// line (keeping the file's spelling of its name), a missing key goes after the last key of its
// section, a missing section goes at the end of the file. The file is written as UTF-8 without
// a byte-order mark, with CR LF line ends; files with LF line ends read the same.
class TIniFile {
 public:
  // A missing file reads as empty (and is created by UpdateFile). Throws EIniReadError when
  // the file exists but cannot be read (no permission, a folder).
  explicit TIniFile(std::filesystem::path path);

  const std::filesystem::path& FileName() const { return FPath; }
  // False when the file did not exist at construction.
  bool FileFound() const { return FFileFound; }

  // The value of key in section, or defaultValue when the section or the key is missing.
  // A key present with nothing after "=" gives the empty text, not the default.
  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view defaultValue) const;
  bool SectionExists(std::string_view section) const;
  bool ValueExists(std::string_view section, std::string_view key) const;

  // Sets key in section in memory. The value is stored as given; a value that holds a line
  // break cannot be stored in an INI line and throws std::invalid_argument naming the key.
  void WriteString(std::string_view section, std::string_view key, std::string_view value);

  // Writes the whole file atomically (WriteFileAtomically; a new file is private to the user,
  // mode 0600, since it may hold credentials). Throws EIniWriteError on failure.
  void UpdateFile() const;

  // The bytes UpdateFile() writes.
  std::string Text() const;

 private:
  struct TLine {
    std::string Text;     // the line as read, without its line end
    std::string Section;  // for a section header: its name; else empty
    std::string Key;      // for a key line: its name, trimmed; else empty
    bool IsSection = false;
    bool IsKey = false;
  };
  static TLine ParseLine(std::string text);
  // Index of the header line of section, or npos.
  std::size_t FindSection(std::string_view section) const;
  // Index of the key line in the section whose header is at sectionLine, or npos.
  std::size_t FindKey(std::size_t sectionLine, std::string_view key) const;

  std::filesystem::path FPath;
  bool FFileFound = false;
  std::vector<TLine> FLines;
};

}  // namespace kestrel
