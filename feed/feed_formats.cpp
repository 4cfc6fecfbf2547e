// The one table from format to name and parser class.
#include "feed/feed_formats.h"

#include <stdexcept>
#include <string>

namespace simplerss {

namespace {

template <class TParser>
std::unique_ptr<TSimpleParserBase> Make(TSimpleRSS* simpleRSS) {
  return std::make_unique<TParser>(simpleRSS);
}

struct TFormatRow {
  TFeedFormat Format;
  std::unique_ptr<TSimpleParserBase> (*Make)(TSimpleRSS*);
};

constexpr TFormatRow kRows[] = {
    {{xtRSS, "rss"}, Make<TSimpleParserRSS>},
    {{xtRDF, "rdf"}, Make<TSimpleParserRDF>},
    {{xtiTunes, "itunes"}, Make<TSimpleParseriTunes>},
    {{xtAtom, "atom"}, Make<TSimpleParserAtom>},
};

constexpr TFeedFormat kFormats[] = {kRows[0].Format, kRows[1].Format, kRows[2].Format,
                                    kRows[3].Format};

const TFormatRow& RowOf(TXMLType type) {
  for (const TFormatRow& row : kRows)
    if (row.Format.Type == type) return row;
  throw ERangeError("TXMLType " + std::to_string(type));
}

}  // namespace

std::span<const TFeedFormat> FeedFormats() { return kFormats; }

const TFeedFormat* FindFeedFormat(std::string_view name) {
  for (const TFeedFormat& format : kFormats)
    if (format.Name == name) return &format;
  return nullptr;
}

std::string_view FeedFormatName(TXMLType type) { return RowOf(type).Format.Name; }

std::unique_ptr<TSimpleParserBase> MakeParser(TXMLType type, TSimpleRSS* simpleRSS) {
  return RowOf(type).Make(simpleRSS);
}

}  // namespace simplerss
