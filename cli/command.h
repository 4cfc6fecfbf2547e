// What the subcommands of kestrel-feed share: how each one registers itself, and how a SOURCE
// argument (file, http(s) address or "-") is loaded into a feed component.
#pragma once

#include <CLI/CLI.hpp>
#include <iosfwd>
#include <string>

#include "feed/feed_component.h"

namespace kestrel::cli {

// Each subcommand adds itself to the tool with one of these, listed in main.cpp. The callback
// it installs prints its result on standard output and throws on failure; main prints the
// exception's message after "kestrel-feed: " and exits with 1.
void AddReadCommand(CLI::App& app);
void AddConvertCommand(CLI::App& app);
void AddCheckCommand(CLI::App& app);
void AddDealsCommand(CLI::App& app);

// Thrown by a subcommand that has already reported its failure on its own: main exits with 1
// and prints nothing more.
struct EReportedFailure {};

// Loads source into rss: "-" reads all of input; an address whose scheme is http or https, in
// any letter case ("HTTPS://host/feed", simplerss::HasHttpScheme), is fetched with a libcurl
// client (redirections followed; a permanent one is reported on standard error as
// "kestrel-feed: warning: <source> has moved permanently to <url>", both without user name and
// password); anything else is a file path ("./http:x" for a file of that name). A file that
// cannot be read throws std::runtime_error 'Cannot open file "<path>". <reason>', standard input
// that cannot be read 'Cannot read standard input. <reason>'; fetch, load and parse failures
// are the library's exceptions (EHTTPStatusError, EHTTPConnectError, ...), passed on.
void LoadSource(simplerss::TSimpleRSS& rss, const std::string& source, std::istream& input);

// source as the tool's output shows it: an http(s) address without the user name and password
// it may carry (simplerss::ShownAddress); a file path or "-" as given, since a path is no
// address even when it starts with "//".
std::string ShownSource(const std::string& source);

// Adds --strict to command: the first warning of a load fails it (TSimpleRSS::SetStrict).
void AddStrictFlag(CLI::App& command, bool& strict);
// Prints each warning of rss's last load on err as "kestrel-feed: warning: <warning>".
void PrintWarnings(const simplerss::TSimpleRSS& rss, std::ostream& err);

}  // namespace kestrel::cli
