// TIniFile: the INI reader and writer with the Windows rules.
#include "app/core/ini_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "app/core/file_io.h"
#include "feed/model/text.h"

namespace kestrel {

namespace {

// Windows reads at most this many characters of a value.
constexpr std::size_t kMaxValueLength = 2047;
constexpr std::string_view kBlanks = " \t\r\n\v\f";

std::string_view Trim(std::string_view text) { return simplerss::TrimBlanks(text, kBlanks); }

// The value part of a key line, with the Windows rules applied.
std::string ValueOf(std::string_view line) {
  // Cuts at the first "=", so "a=b=c" has the value "b=c". The line must hold an "=", which
  // ParseLine has checked for key lines.
  std::string_view value = Trim(line.substr(line.find('=') + 1));
  // The size check keeps a lone quote as a value. Only one matching pair is removed, and blanks
  // inside it stay because trimming came before.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  return simplerss::Utf8Substr(value, 0, kMaxValueLength);
}

// Reads the whole file; false when it does not exist.
bool ReadFileBytes(const std::filesystem::path& path, std::string& bytes) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // A missing file counts as an empty one. Other failures throw, so a file that exists but
    // cannot be read is not mistaken for one without settings.
    if (errno == ENOENT || errno == ENOTDIR) return false;
    throw EIniReadError(path);
  }
  char buffer[16384];
  for (;;) {
    const ssize_t count = read(fd, buffer, sizeof buffer);
    if (count == 0) break;
    if (count < 0) {
      if (errno == EINTR) continue;
      close(fd);
      throw EIniReadError(path);
    }
    bytes.append(buffer, std::size_t(count));
  }
  close(fd);
  return true;
}

bool HasLineBreak(std::string_view text) { return text.find_first_of("\r\n") != text.npos; }

}  // namespace

EIniWriteError::EIniWriteError(const std::filesystem::path& path)
    : std::runtime_error("Unable to write to " + path.string()) {}

EIniWriteError::EIniWriteError(const std::filesystem::path& path, const std::string& reason)
    : std::runtime_error("Unable to write to " + path.string() + ": " + reason) {}

EIniReadError::EIniReadError(const std::filesystem::path& path)
    : std::runtime_error("Unable to read " + path.string()) {}

// ---- TIniFile

TIniFile::TIniFile(std::filesystem::path path) : FPath(std::move(path)) {
  std::string bytes;
  FFileFound = ReadFileBytes(FPath, bytes);
  const std::string text = DecodeSettingsText(bytes);
  std::size_t start = 0;
  // A last line without a break still counts, while a break at the very end adds no empty line:
  // "a\n" gives one line, since start then equals the size.
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    // Text() ends lines with "\r\n" itself, so a kept "\r" would be doubled on writing.
    if (line.ends_with('\r')) line.pop_back();
    FLines.push_back(ParseLine(std::move(line)));
    start = end + 1;
  }
}

// Classifies a line but keeps its full text. Comments, blank lines and lines that fit no rule get
// neither flag; lookups pass over them and Text() writes them back unchanged.
TIniFile::TLine TIniFile::ParseLine(std::string text) {
  TLine line;
  const std::string_view content = Trim(text);
  if (content.starts_with('[')) {
    // The last "]" closes the name, so "[a]b]" is the section "a]b". A line that starts with "["
    // but has no "]" is neither section nor key, even when it holds an "=".
    const auto close = content.rfind(']');
    if (close != std::string_view::npos) {
      line.IsSection = true;
      line.Section = Trim(content.substr(1, close - 1));
    }
  } else if (!content.empty() && content.front() != ';') {
    const auto equals = content.find('=');
    if (equals != std::string_view::npos) {
      line.IsKey = true;
      line.Key = Trim(content.substr(0, equals));
    }
  }
  line.Text = std::move(text);
  return line;
}

// Gives the index of the first matching header. When a name occurs twice, reads and writes both
// use the first section.
std::size_t TIniFile::FindSection(std::string_view section) const {
  const std::string_view name = Trim(section);
  for (std::size_t i = 0; i < FLines.size(); ++i) {
    if (FLines[i].IsSection && simplerss::EqualsIgnoreCase(FLines[i].Section, name)) return i;
  }
  return std::string::npos;
}

std::size_t TIniFile::FindKey(std::size_t sectionLine, std::string_view key) const {
  const std::string_view name = Trim(key);
  // Stops at the next header, so a key of the same name in a later section is not found. Of
  // duplicate keys the first counts.
  for (std::size_t i = sectionLine + 1; i < FLines.size() && !FLines[i].IsSection; ++i) {
    if (FLines[i].IsKey && simplerss::EqualsIgnoreCase(FLines[i].Key, name)) return i;
  }
  return std::string::npos;
}

std::string TIniFile::ReadString(std::string_view section, std::string_view key,
                                 std::string_view defaultValue) const {
  const std::size_t sectionLine = FindSection(section);
  if (sectionLine == std::string::npos) return std::string(defaultValue);
  const std::size_t keyLine = FindKey(sectionLine, key);
  if (keyLine == std::string::npos) return std::string(defaultValue);
  // The value is worked out from the raw line on each read, so quotes and blanks in the file
  // survive until that key is written.
  return ValueOf(FLines[keyLine].Text);
}

bool TIniFile::SectionExists(std::string_view section) const {
  return FindSection(section) != std::string::npos;
}

bool TIniFile::ValueExists(std::string_view section, std::string_view key) const {
  const std::size_t sectionLine = FindSection(section);
  return sectionLine != std::string::npos && FindKey(sectionLine, key) != std::string::npos;
}

void TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  // A line break would turn one entry into several lines when the file is next read. Checked
  // before FLines is touched, so a refused write changes nothing.
  if (HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value)) {
    throw std::invalid_argument("The value of '" + std::string(key) +
                                "' cannot be stored: it holds a line break");
  }
  const std::string keyText = std::string(Trim(key));
  const std::size_t sectionLine = FindSection(section);
  if (sectionLine == std::string::npos) {
    // New lines go through ParseLine like those from the file, so later lookups find them the same
    // way.
    FLines.push_back(ParseLine("[" + std::string(Trim(section)) + "]"));
    FLines.push_back(ParseLine(keyText + "=" + std::string(value)));
    return;
  }
  const std::size_t keyLine = FindKey(sectionLine, key);
  if (keyLine != std::string::npos) {
    // Keeps the key's spelling from the file but not the blanks around it: writing 81 under "port"
    // turns "Port = 80" into "Port=81".
    FLines[keyLine] = ParseLine(FLines[keyLine].Key + "=" + std::string(value));
    return;
  }
  // After the section's last key, so comments and blank lines that lead into the next
  // section stay with it.
  std::size_t last = sectionLine;
  for (std::size_t i = sectionLine + 1; i < FLines.size() && !FLines[i].IsSection; ++i) {
    if (FLines[i].IsKey) last = i;
  }
  // With no key in the section, last is still the header's index, and the new line goes directly
  // below the header.
  FLines.insert(FLines.begin() + std::ptrdiff_t(last + 1),
                ParseLine(keyText + "=" + std::string(value)));
}

// Ends each line with "\r\n", the last one included, whatever line breaks the file had when it was
// read.
std::string TIniFile::Text() const {
  std::string text;
  for (const TLine& line : FLines) {
    text += line.Text;
    text += "\r\n";
  }
  return text;
}

void TIniFile::UpdateFile() const {
  try {
    // 0600 applies only when the file is new; an existing one keeps its permission bits.
    WriteFileAtomically(FPath, Text(), 0600);
  } catch (const std::system_error&) {
    // Callers get one error type that names the settings file, where the system error may name a
    // step or the temporary file.
    throw EIniWriteError(FPath);
  }
}

}  // namespace kestrel
