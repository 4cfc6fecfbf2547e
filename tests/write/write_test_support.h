// Helpers for the writer tests: a one-line-per-node dump of a generated tree (the generator
// comment's date masked), an independent check with xmllint, and a model filler.
#pragma once

#include <string>

#include "feed/simple_rss.h"

namespace kestrel::testing {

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

// The formats a writer writes, as bits of a mask.
enum TFormat : unsigned { fmRSS = 1, fmITunes = 2, fmRDF = 4, fmAtom = 8, fmJSON = 16 };
// The format's type; throws std::logic_error for a mask of more than one format.
simplerss::TXMLType XMLTypeOf(TFormat format);
std::string FormatName(TFormat format);
// The writer of format, run on rss.
void Generate(simplerss::TSimpleRSS& rss, TFormat format);

// Round trips. One "name: value" line per field of the channel and of each item with a title
// or a description (the items a writer writes). Dates read as their instant in UTC with their
// zone's offset (an unknown zone as UTC, as the writers declare it), so "+0200" and "+02:00"
// are the same date. ExpectedAfterRoundTrip(source, format) holds what a document of format
// keeps of source: the fields the format carries as source holds them, every other field as a
// fresh model holds it. Atom requires an updated date and an id: where source has none (or a
// GUID that is no IRI), both texts show "<stand-in>"; so does the id JSON Feed requires where
// source has no GUID. TextAfterRoundTrip(copy, source, format)
// holds the copy read back from the written document, its stand-ins shown the same way; the
// round trip is right when the two texts are equal.
std::string ExpectedAfterRoundTrip(const simplerss::TSimpleRSS& source, TFormat format);
std::string TextAfterRoundTrip(const simplerss::TSimpleRSS& copy,
                               const simplerss::TSimpleRSS& source, TFormat format);
// Writes rss with format's writer and reads the serialized document (the JSON Feed text for
// fmJSON) back into copy.
void RoundTrip(simplerss::TSimpleRSS& rss, TFormat format, simplerss::TSimpleRSS& copy);

}  // namespace kestrel::testing
