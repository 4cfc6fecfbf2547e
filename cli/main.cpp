// kestrel-feed: the command-line tool over the feed library. Each subcommand lives in its own
// file and is listed once in kCommands.
#include <csignal>
#include <exception>
#include <iostream>
#include <string>

#include "cli/command.h"

namespace {

using TAddCommand = void (*)(CLI::App&);

// Every subcommand, in the order --help lists them.
constexpr TAddCommand kCommands[] = {
    kestrel::cli::AddReadCommand,
    kestrel::cli::AddConvertCommand,
    kestrel::cli::AddCheckCommand,
    kestrel::cli::AddDealsCommand,
};

constexpr int kFailure = 1;
constexpr int kUsageError = 2;

}  // namespace

int main(int argc, char** argv) {
  // A reader that went away makes a write fail, so the tool reports it and exits with 1 as
  // for a full disk, instead of dying of SIGPIPE.
  std::signal(SIGPIPE, SIG_IGN);
  CLI::App app("Reads and converts RSS, RDF, Atom, iTunes podcast feeds and JSON Feed.",
               "kestrel-feed");
  app.set_version_flag("--version", std::string("kestrel-feed ") + KESTREL_VERSION);
  app.require_subcommand(1);
  app.footer(
      "Exit status: 0 on success; 1 when loading or parsing fails (for check: when any source "
      "failed) or the output cannot be written, with the message on standard error after "
      "\"kestrel-feed: \"; 2 for a usage error.");
  for (TAddCommand add : kCommands) add(app);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // Help is a "success" parse error; everything else is a usage error.
    return app.exit(e) == 0 ? 0 : kUsageError;
  } catch (const kestrel::cli::EReportedFailure&) {
    std::cout.flush();
    return kFailure;
  } catch (const std::exception& e) {
    std::cerr << "kestrel-feed: " << e.what() << std::endl;
    return kFailure;
  }
  // Output that did not arrive (a full disk, a closed pipe) is a failure, not a success.
  if (!std::cout.flush()) {
    std::cerr << "kestrel-feed: Cannot write to standard output" << std::endl;
    return kFailure;
  }
  return 0;
}
