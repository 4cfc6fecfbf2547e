// Reading and writing the check interval.
#include "app/core/watch_settings.h"

#include <stdexcept>
#include <string>

#include "app/core/ini_file.h"
#include "feed/model/text.h"

namespace kestrel {

namespace {

constexpr std::string_view kInterval = "Interval";

// Returns minutes unchanged when in range: 1 and 10080 (7 * 24 * 60) pass, 0 and 10081 throw.
int Checked(int minutes) {
  if (minutes < 1 || minutes > kLongestIntervalMinutes)
    throw std::out_of_range("The check interval must be 1 to " +
                            std::to_string(kLongestIntervalMinutes) + " minutes, not " +
                            std::to_string(minutes) + ".");
  return minutes;
}

}  // namespace

int LoadCheckInterval(const std::filesystem::path& file) {
  const TIniFile ini(file);
  // A missing key yields the default as text, "60", which then passes the same parsing and range
  // test as a stored value.
  const std::string text =
      ini.ReadString(kWatchingSection, kInterval, std::to_string(kDefaultIntervalMinutes));
  // The fallback 0 lies below the range, so text that is no number is refused by the test that
  // refuses a stored "0".
  const int minutes = simplerss::StrToIntDef(text, 0);
  if (minutes < 1 || minutes > kLongestIntervalMinutes)
    throw ECheckIntervalError(
        "The check interval '" + text + "' in \"" + file.string() +
        "\" is not a whole number of minutes from 1 to " + std::to_string(kLongestIntervalMinutes) +
        "; every watch is checked every " + std::to_string(kDefaultIntervalMinutes) + " minutes.");
  return minutes;
}

void SaveCheckInterval(const std::filesystem::path& file, int minutes) {
  // Runs before the file is opened, so a bad value leaves it untouched.
  Checked(minutes);
  TIniFile ini(file);
  ini.WriteString(kWatchingSection, kInterval, std::to_string(minutes));
  ini.UpdateFile();
}

}  // namespace kestrel
