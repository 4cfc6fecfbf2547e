// Where the main window was and how large, kept in the program's settings file (section
// "Window", keys "Left", "Top", "Width", "Height", in pixels) so it opens there again.
#pragma once

#include <filesystem>
#include <optional>

namespace kestrel {

struct TWindowGeometry {
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;

  bool operator==(const TWindowGeometry&) const = default;
};

// The kept geometry; nullopt when the file, the section or a key is missing, or when a value
// is not a whole number or the size is not positive (the window then opens where it always
// did). Throws EIniReadError when the file exists but cannot be read.
std::optional<TWindowGeometry> LoadWindowGeometry(const std::filesystem::path& file);
// Writes the four keys, keeping everything else in the file. Throws EIniWriteError.
void SaveWindowGeometry(const std::filesystem::path& file, const TWindowGeometry& geometry);

}  // namespace kestrel
