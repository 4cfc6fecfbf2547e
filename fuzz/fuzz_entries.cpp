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
// bad input is documented to give; those refusals are the expected answer, not faults. A
// lenient read refuses only what defines a feed (ESimpleRSSException) and what is no XML
// (EDOMParseError): every other problem must have become a warning.
bool Load(TSimpleRSS& rss, std::string_view data) {
  std::istringstream stream{std::string(data)};
  try {
    rss.LoadFromStream(stream);
    return true;
  } catch (const ESimpleRSSException&) {
  } catch (const EDOMParseError&) {
  } catch (const EVariantTypeCastError&) {
    if (!rss.Strict()) throw;
  } catch (const EConvertError&) {
    if (!rss.Strict()) throw;
  } catch (const EXMLDocError& error) {
    // The only node error a reader can meet on a loaded document; any other one (an index
    // out of bounds, an inactive document) means a reader walked off its own checks.
    if (!rss.Strict() ||
        std::string_view(error.what()) != "Element does not contain a single text node")
      throw;
  }
  return false;
}

// Every text the model holds is valid UTF-8, whatever the document's bytes were.
void ExpectValidTexts(const TSimpleRSS& rss) {
  const TRSSChannelReq* channel = rss.Channel()->Required();
  for (const std::string& text : {channel->Title(), channel->Link(), channel->Desc()})
    if (!IsValidUtf8(text)) throw std::logic_error("invalid UTF-8 in the channel: " + text);
  for (const TRSSItem* item : *rss.Items()) {
    for (const std::string& text :
         {item->Title(), item->Link(), item->Description(), item->Author()->Name()})
      if (!IsValidUtf8(text)) throw std::logic_error("invalid UTF-8 in an item: " + text);
  }
  for (const std::string& warning : rss.Warnings())
    if (!IsValidUtf8(warning)) throw std::logic_error("invalid UTF-8 in a warning: " + warning);
}

}  // namespace

void LoadDocument(std::string_view data) {
  TSimpleRSS lenient;
  const bool read = Load(lenient, data);
  TSimpleRSS strict;
  strict.SetStrict(true);
  const bool readStrictly = Load(strict, data);
  if (!read) {
    if (readStrictly) throw std::logic_error("a strict read accepted what a lenient one refused");
    return;
  }
  ExpectValidTexts(lenient);
  // Every getter the JSON form reads, on whatever the reader stored.
  const std::string json = cli::ModelJsonText(lenient);
  if (json.empty()) throw std::logic_error("empty JSON for a model that was read");
  // Strict and lenient differ exactly by the warnings.
  if (!lenient.Warnings().empty()) {
    if (readStrictly) throw std::logic_error("a strict read passed over a warning");
  } else if (!readStrictly) {
    throw std::logic_error("a strict read refused a document read without warnings");
  } else if (cli::ModelJsonText(strict) != json) {
    throw std::logic_error("strict and lenient reads of a document without warnings differ");
  }
}

void WriteDocument(TXMLType writer, std::string_view data) {
  TSimpleRSS rss;
  if (!Load(rss, data)) return;
  MakeParser(writer, &rss)->Generate();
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

// The JSON Feed text the writer makes of rss, read back strictly into a fresh component.
std::string WrittenAndReadBack(TSimpleRSS& rss, TSimpleRSS& copy) {
  MakeParser(xtJSONFeed, &rss)->Generate();
  std::string written = rss.JSONDocument();
  copy.SetStrict(true);
  try {
    copy.LoadFromMemory(written);
  } catch (const ESimpleRSSError& error) {
    throw std::logic_error(std::string("written JSON Feed does not read: ") + error.what() + "\n" +
                           written);
  }
  return written;
}

void WriteJSONFeed(std::string_view data) {
  TSimpleRSS rss;
  if (!Load(rss, data)) return;
  TSimpleRSS first;
  WrittenAndReadBack(rss, first);
  // From the second writing on the text stays the same. (The first may differ in what the model
  // itself normalises on the way: a date whose zone is unknown, "-00:00", reads back as UTC.)
  TSimpleRSS second;
  const std::string written = WrittenAndReadBack(first, second);
  TSimpleRSS third;
  const std::string again = WrittenAndReadBack(second, third);
  if (again != written)
    throw std::logic_error("a JSON Feed read back writes another text:\n" + written + "\n" + again);
}

}  // namespace kestrel::fuzz
