// Helpers for the writer tests: a one-line-per-node dump of a generated tree (the generator
// comment's date masked), an independent check with xmllint, and a model filler.
#pragma once

#include <string>

#include "feed/simple_rss.h"

namespace writetest {

// One line per node, two blanks of indent per level: "?xml version=\"1.0\"", "!-- text",
// "name @attr=\"value\" = text" (" = text" for an element whose only child is a non-empty
// text), "#text \"...\"" for any other text node. The date of the generator comment reads
// "<date>".
std::string Dump(simplerss::TSimpleRSS& rss);

// The component's document as UTF-8 text.
std::string Serialized(simplerss::TSimpleRSS& rss);

struct TXmllintResult {
  int ExitStatus;
  std::string Output;  // standard output and error together
};
// Runs xmllint with arguments on the document text (given as a file).
TXmllintResult Xmllint(const std::string& arguments, const std::string& document);
// The text that `xmllint --xpath` gives for a string() expression, without its line break.
std::string XPathString(const std::string& expression, const std::string& document);
// The number that `xmllint --xpath` gives for a count() expression over the document.
int XPathCount(const std::string& expression, const std::string& document);

// 2004-05-12 10:20:30 plus minutes.
simplerss::TDateTime SampleDate(int minutes = 0);

}  // namespace writetest
