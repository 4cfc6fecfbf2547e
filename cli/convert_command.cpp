// `kestrel-feed convert --to rss|rdf|itunes|atom|json SOURCE [--indent] [--limit N]`: reads a
// feed as `read` does, writes its model with the chosen writer and prints the document (XML, or the
// JSON Feed, which is always indented).
#include <clocale>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "cli/command.h"
#include "feed/feed_formats.h"

namespace kestrel::cli {

namespace {

struct TConvertOptions {
  std::string Format;
  std::string Source;
  bool Indent = false;
  bool Strict = false;
  std::size_t Limit = 0;
};

void Convert(const TConvertOptions& options) {
  simplerss::TSimpleRSS rss;
  rss.SetStrict(options.Strict);
  LimitItems(rss, options.Limit);
  LoadSource(rss, options.Source, std::cin);
  PrintWarnings(rss, std::cerr);
  // The generator comment names the day and month in the user's language.
  std::setlocale(LC_TIME, "");
  const simplerss::TFeedFormat* format = simplerss::FindFeedFormat(options.Format);
  if (format) simplerss::MakeParser(format->Type, &rss)->Generate();
  if (format && format->Type == simplerss::xtJSONFeed) {
    std::string text = rss.JSONDocument();
    if (text.empty() || text.back() != '\n') text += '\n';
    std::cout << text << std::flush;
    return;
  }
  // Straight from the written text to the output, without a copy; an indented save ends with a
  // line break, a raw one with the root's end tag.
  rss.XMLFile()->SaveToStream(std::cout, options.Indent);
  if (!options.Indent) std::cout << '\n';
  std::cout << std::flush;
}

}  // namespace

void AddConvertCommand(CLI::App& app) {
  CLI::App* convert = app.add_subcommand(
      "convert",
      "Read a feed and print it as an RSS 2.0, RDF, iTunes podcast, Atom 1.0 or JSON Feed 1.1 "
      "document");
  auto options = std::make_shared<TConvertOptions>();
  std::vector<std::string> formats;
  for (const simplerss::TFeedFormat& format : simplerss::FeedFormats())
    formats.emplace_back(format.Name);
  convert->add_option("--to", options->Format, "Format to write: rss, rdf, itunes, atom or json")
      ->required()
      ->check(CLI::IsMember(formats));
  convert
      ->add_option("SOURCE", options->Source, "A file, an http(s) address, or - for standard input")
      ->required();
  convert->add_flag("--indent", options->Indent, "Break lines and indent nested elements");
  AddStrictFlag(*convert, options->Strict);
  AddLimitOption(*convert, options->Limit);
  convert->callback([options] { Convert(*options); });
}

}  // namespace kestrel::cli
