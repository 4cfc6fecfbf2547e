// `kestrel-feed deals KEYWORDS...`: asks the price-comparison service for a watch's offers
// exactly as the tray program's deal list does and prints its rows.
#include <iostream>
#include <memory>
#include <vector>

#include "app/core/deal_source.h"
#include "cli/command.h"
#include "feed/http/curl_http_client.h"

namespace kestrel::cli {

namespace {

// A tab or line break inside a field would split the row; it prints as a blank.
std::string Field(std::string text) {
  for (char& c : text)
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  return text;
}

}  // namespace

void AddDealsCommand(CLI::App& app) {
  CLI::App* deals = app.add_subcommand(
      "deals",
      "Ask the price-comparison service for the offers of a watch and print them, one per line: "
      "title, price text and link, tab-separated");
  auto host = std::make_shared<std::string>(KESTREL_FEED_HOST);
  auto keywords = std::make_shared<std::vector<std::string>>();
  deals->add_option("--feed-host,--host", *host, "The service's address (as kestrel --feed-host)")
      ->capture_default_str();
  deals->add_option("KEYWORDS", *keywords, "The watch's words, joined by single blanks")
      ->required();
  deals->callback([host, keywords] {
    std::string watch;
    for (std::size_t i = 0; i < keywords->size(); ++i) watch += (i ? " " : "") + (*keywords)[i];
    simplerss::TCurlHTTPClient client;
    for (const TDealRow& row : FetchDeals(client, *host, watch).Rows)
      std::cout << Field(row.Caption) << '\t' << Field(row.Price) << '\t' << Field(row.Link)
                << '\n';
    std::cout << std::flush;
  });
}

}  // namespace kestrel::cli
