// `kestrel-feed check [--strict] SOURCE...`: reads each source and prints one line for it: ok,
// ok with the number of warnings, or the failure. Useful to validate a folder of feeds.
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "cli/command.h"

namespace kestrel::cli {

namespace {

struct TCheckOptions {
  std::vector<std::string> Sources;
  bool Strict = false;
};

// A failure's message on one line: the lines of a parse error ("reason", "Line: n", the
// line's text) joined by "; ".
std::string OneLine(std::string message) {
  for (std::size_t at; (at = message.find('\n')) != std::string::npos;)
    message.replace(at, 1, "; ");
  return message;
}

// "ok", "ok with 1 warning", "ok with 3 warnings", or the failure's message.
std::string Verdict(const std::string& source, bool strict, bool& failed) {
  simplerss::TSimpleRSS rss;
  rss.SetStrict(strict);
  try {
    LoadSource(rss, source, std::cin);
  } catch (const std::exception& failure) {
    failed = true;
    return OneLine(failure.what());
  }
  const std::size_t warnings = rss.Warnings().size();
  if (warnings == 0) return "ok";
  return "ok with " + std::to_string(warnings) + (warnings == 1 ? " warning" : " warnings");
}

void Check(const TCheckOptions& options) {
  bool failed = false;
  for (const std::string& source : options.Sources)
    std::cout << ShownSource(source) << ": " << Verdict(source, options.Strict, failed) << '\n';
  std::cout.flush();
  if (failed) throw EReportedFailure();
}

}  // namespace

void AddCheckCommand(CLI::App& app) {
  CLI::App* check = app.add_subcommand(
      "check", "Read each feed and print one line for it: ok, ok with N warnings, or the error");
  auto options = std::make_shared<TCheckOptions>();
  check->add_option("SOURCE", options->Sources, "Files, http(s) addresses, or - for standard input")
      ->required();
  AddStrictFlag(*check, options->Strict);
  check->callback([options] { Check(*options); });
}

}  // namespace kestrel::cli
