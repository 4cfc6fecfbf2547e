// `kestrel-feed read SOURCE`: parses a feed and prints its model as JSON (model_json.h).
#include <iostream>
#include <memory>

#include "cli/command.h"
#include "cli/model_json.h"

namespace kestrel::cli {

void AddReadCommand(CLI::App& app) {
  CLI::App* read = app.add_subcommand("read", "Parse a feed document and print its model as JSON");
  auto source = std::make_shared<std::string>();
  read->add_option("SOURCE", *source, "A file, an http(s) address, or - for standard input")
      ->required();
  read->callback([source] {
    simplerss::TSimpleRSS rss;
    LoadSource(rss, *source, std::cin);
    WriteModelJson(std::cout, rss);
    std::cout.flush();
  });
}

}  // namespace kestrel::cli
