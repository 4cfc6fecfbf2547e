// The fuzzers' entry functions: load any bytes as a feed, then write what was read.
#include "fuzz/fuzz_entries.h"

#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

#include "cli/model_json.h"
#include "feed/simple_rss.h"

namespace kestrel::fuzz {

namespace {

using namespace simplerss;

// Reads data into rss. False when the library refused the input with one of the errors that
// bad input is documented to give; those refusals are the expected answer, not faults.
bool Load(TSimpleRSS& rss, std::string_view data) {
  std::istringstream stream{std::string(data)};
  try {
    rss.LoadFromStream(stream);
    return true;
  } catch (const ESimpleRSSException&) {
  } catch (const EDOMParseError&) {
  } catch (const EVariantTypeCastError&) {
  } catch (const EConvertError&) {
  } catch (const EXMLDocError& error) {
    // The only node error a reader can meet on a loaded document; any other one (an index
    // out of bounds, an inactive document) means a reader walked off its own checks.
    if (std::string_view(error.what()) != "Element does not contain a single text node") throw;
  }
  return false;
}

std::unique_ptr<TSimpleParserBase> MakeWriter(TWriter writer, TSimpleRSS* rss) {
  switch (writer) {
    case TWriter::wRSS:
      return std::make_unique<TSimpleParserRSS>(rss);
    case TWriter::wRDF:
      return std::make_unique<TSimpleParserRDF>(rss);
    case TWriter::wiTunes:
      return std::make_unique<TSimpleParseriTunes>(rss);
  }
  throw std::logic_error("unknown writer");
}

}  // namespace

void LoadDocument(std::string_view data) {
  TSimpleRSS rss;
  if (!Load(rss, data)) return;
  // Every getter the JSON form reads, on whatever the reader stored.
  const std::string json = cli::ModelJsonText(rss);
  if (json.empty()) throw std::logic_error("empty JSON for a model that was read");
}

void WriteDocument(TWriter writer, std::string_view data) {
  TSimpleRSS rss;
  if (!Load(rss, data)) return;
  MakeWriter(writer, &rss)->Generate();
  const std::string written = rss.XMLFile()->SaveToString();
  TXMLDocument reloaded;
  try {
    reloaded.LoadFromString(written);
  } catch (const EDOMParseError& error) {
    throw std::logic_error(std::string("written document does not load: ") + error.what() + "\n" +
                           written);
  }
  if (!reloaded.DocumentElement()) throw std::logic_error("written document has no root");
}

}  // namespace kestrel::fuzz
