// `kestrel-feed read [--strict] [--limit N] SOURCE`: parses a feed and prints its model as JSON
// (model_json.h), each warning also on standard error.
#include <iostream>
#include <memory>

#include "cli/command.h"
#include "cli/model_json.h"

namespace kestrel::cli {

void AddReadCommand(CLI::App& app) {
  CLI::App* read = app.add_subcommand("read", "Parse a feed document and print its model as JSON");
  struct TOptions {
    std::string Source;
    bool Strict = false;
    std::size_t Limit = 0;
  };
  auto options = std::make_shared<TOptions>();
  read->add_option("SOURCE", options->Source, "A file, an http(s) address, or - for standard input")
      ->required();
  AddStrictFlag(*read, options->Strict);
  AddLimitOption(*read, options->Limit);
  read->callback([options] {
    simplerss::TSimpleRSS rss;
    rss.SetStrict(options->Strict);
    LimitItems(rss, options->Limit);
    LoadSource(rss, options->Source, std::cin);
    PrintWarnings(rss, std::cerr);
    WriteModelJson(std::cout, rss);
    std::cout.flush();
  });
}

}  // namespace kestrel::cli
