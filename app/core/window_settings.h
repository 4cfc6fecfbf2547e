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

// The largest coordinate and size read back: more than any desktop spans, and far enough from
// the int range that the window's sums of place and size cannot overflow.
inline constexpr int kLargestCoordinate = 1 << 20;

// The kept geometry; nullopt when the file, the section or a key is missing, or when a value
// is not a whole number, the size is not positive, or a value lies beyond kLargestCoordinate
// either way (the window then opens where it always did). Throws EIniReadError when the file
// exists but cannot be read.
std::optional<TWindowGeometry> LoadWindowGeometry(const std::filesystem::path& file);
// Writes the four keys, keeping everything else in the file. Throws EIniWriteError.
void SaveWindowGeometry(const std::filesystem::path& file, const TWindowGeometry& geometry);

}  // namespace kestrel
