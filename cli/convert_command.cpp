// `kestrel-feed convert --to rss|rdf|itunes|atom SOURCE [--indent]`: reads a feed as `read` does,
// writes its model with the chosen writer and prints the XML document.
#include <clocale>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "cli/command.h"

namespace kestrel::cli {

namespace {

struct TWriterEntry {
  const char* Name;
  std::unique_ptr<simplerss::TSimpleParserBase> (*Make)(simplerss::TSimpleRSS*);
};

template <class TParser>
std::unique_ptr<simplerss::TSimpleParserBase> Make(simplerss::TSimpleRSS* rss) {
  return std::make_unique<TParser>(rss);
}

// The formats --to accepts, each with its writer.
const TWriterEntry kWriters[] = {
    {"rss", Make<simplerss::TSimpleParserRSS>},
    {"rdf", Make<simplerss::TSimpleParserRDF>},
    {"itunes", Make<simplerss::TSimpleParseriTunes>},
    {"atom", Make<simplerss::TSimpleParserAtom>},
};

struct TConvertOptions {
  std::string Format;
  std::string Source;
  bool Indent = false;
  bool Strict = false;
};

void Convert(const TConvertOptions& options) {
  simplerss::TSimpleRSS rss;
  rss.SetStrict(options.Strict);
  LoadSource(rss, options.Source, std::cin);
  PrintWarnings(rss, std::cerr);
  // The generator comment names the day and month in the user's language.
  std::setlocale(LC_TIME, "");
  for (const TWriterEntry& entry : kWriters) {
    if (options.Format == entry.Name) entry.Make(&rss)->Generate();
  }
  std::string text = rss.XMLFile()->SaveToString(options.Indent);
  if (text.empty() || text.back() != '\n') text += '\n';
  std::cout << text << std::flush;
}

}  // namespace

void AddConvertCommand(CLI::App& app) {
  CLI::App* convert = app.add_subcommand(
      "convert", "Read a feed and print it as an RSS 2.0, RDF, iTunes podcast or Atom 1.0 document");
  auto options = std::make_shared<TConvertOptions>();
  std::vector<std::string> formats;
  for (const TWriterEntry& entry : kWriters) formats.emplace_back(entry.Name);
  convert->add_option("--to", options->Format, "Format to write: rss, rdf, itunes or atom")
      ->required()
      ->check(CLI::IsMember(formats));
  convert
      ->add_option("SOURCE", options->Source, "A file, an http(s) address, or - for standard input")
      ->required();
  convert->add_flag("--indent", options->Indent, "Break lines and indent nested elements");
  AddStrictFlag(*convert, options->Strict);
  convert->callback([options] { Convert(*options); });
}

}  // namespace kestrel::cli
