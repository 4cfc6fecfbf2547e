// Reading and writing the main window's place.
#include "app/core/window_settings.h"

#include <array>
#include <charconv>
#include <string>

#include "app/core/ini_file.h"

namespace kestrel {

namespace {

constexpr std::string_view kWindowSection = "Window";
constexpr std::array<std::string_view, 4> kKeys = {"Left", "Top", "Width", "Height"};

// Listed in the order of kKeys, because loading and saving pair the two arrays by index;
// reordering one alone would swap values between keys.
std::array<int*, 4> Fields(TWindowGeometry& geometry) {
  return {&geometry.Left, &geometry.Top, &geometry.Width, &geometry.Height};
}

}  // namespace

std::optional<TWindowGeometry> LoadWindowGeometry(const std::filesystem::path& file) {
  const TIniFile ini(file);
  TWindowGeometry geometry;
  const std::array<int*, 4> fields = Fields(geometry);
  for (std::size_t i = 0; i < kKeys.size(); ++i) {
    const std::string text = ini.ReadString(kWindowSection, kKeys[i], "");
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, *fields[i]);
    // The number must fill the whole text: "800px" stops at the p, and a value too large for int
    // gives an error. One bad key discards the whole geometry, not just its field.
    if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
  }
  const auto within = [](int value, int lowest) {
    return value >= lowest && value <= kLargestCoordinate;
  };
  // A place may be negative but a size may not: Left -1920 passes, Width 0 fails.
  if (!within(geometry.Left, -kLargestCoordinate) || !within(geometry.Top, -kLargestCoordinate) ||
      !within(geometry.Width, 1) || !within(geometry.Height, 1))
    return std::nullopt;
  return geometry;
}

void SaveWindowGeometry(const std::filesystem::path& file, const TWindowGeometry& geometry) {
  TIniFile ini(file);
  // Fields hands out pointers to non-const int, so it cannot take the const argument itself.
  TWindowGeometry copy = geometry;
  const std::array<int*, 4> fields = Fields(copy);
  for (std::size_t i = 0; i < kKeys.size(); ++i)
    ini.WriteString(kWindowSection, kKeys[i], std::to_string(*fields[i]));
  ini.UpdateFile();
}

}  // namespace kestrel
