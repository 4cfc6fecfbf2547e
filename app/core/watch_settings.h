// The background checks' setting in the program's settings file: how often every watch is
// checked, section "Watching", key "Interval" (whole minutes).
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string_view>

namespace kestrel {

inline constexpr std::string_view kWatchingSection = "Watching";
inline constexpr int kDefaultIntervalMinutes = 60;
inline constexpr int kLongestIntervalMinutes = 7 * 24 * 60;

// A stored interval that cannot be used; the caller goes on with kDefaultIntervalMinutes.
class ECheckIntervalError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The interval in minutes: kDefaultIntervalMinutes when the file or the key is missing.
// Throws ECheckIntervalError "The check interval '<text>' in "<file>" is not a whole number of
// minutes from 1 to 10080; every watch is checked every 60 minutes." for a value that is not
// a whole number or lies outside that range; EIniReadError when the file cannot be read.
int LoadCheckInterval(const std::filesystem::path& file);
// Writes "Interval" into section "Watching" of file, keeping everything else in it. Throws
// std::out_of_range as above (writing nothing), or EIniWriteError "Unable to write to <file>".
void SaveCheckInterval(const std::filesystem::path& file, int minutes);

}  // namespace kestrel
