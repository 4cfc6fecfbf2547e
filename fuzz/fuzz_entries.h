// What the fuzzers do with one input, shared with the corpus replay test so that every seed
// runs through exactly the code the fuzzers exercise.
#pragma once

#include <string_view>

#include "feed/feed_component.h"

namespace kestrel::fuzz {

// Loads data through TSimpleRSS::LoadFromStream, leniently and strictly, and, when it reads,
// prints the model as JSON. Returns normally for every input the library answers with one of
// its documented errors; anything else (another exception, a crash, a sanitizer report) is a
// fault and escapes, and so is a break of the rules that tie both reads together: a lenient
// read refuses only what defines a feed or is no XML, holds only valid UTF-8 texts, and has
// warnings exactly when a strict read fails; without warnings both give the same model.
void LoadDocument(std::string_view data);

// Loads data as LoadDocument does; when it reads, runs writer on the model that the read
// produced (the writer of that format) and reloads the written text, which must be a well-formed
// document. A writer that throws, or writes text that does not load, is a fault: std::logic_error
// escapes.
void WriteDocument(simplerss::TXMLType writer, std::string_view data);

// Builds a document from data: an internal subset of entities whose values mix text, markup
// and references to each other (chains, cycles, fan-outs of ten, external ones), and a root
// whose attribute value and content refer to them. Loads it, and the same document with its
// entities expanded by hand within the bounds of the reference pass, and compares the roots'
// attribute values, their content, and the warnings of the entities left as written. Any
// difference, or a load that fails, escapes as std::logic_error or the load's error.
void ExpandEntities(std::string_view data);

// Loads data leniently; when it reads, writes the document again under other prefixes with its
// prefix declarations moved (RewriteNamespaces: all on the root, then each where it is used) and
// reads that too. The rewritten document must read, and give the same model (warnings aside,
// since they name places as written) whenever it is of the same format: readers name elements
// by namespace, never by prefix. A break of that is a fault: std::logic_error escapes.
void RenameNamespaces(std::string_view data);

// Loads data as LoadDocument does; when it reads, writes the model as a JSON Feed and reads that
// back, which must succeed without a warning, and again: from the second writing on, the text
// must stay the same (what the writer writes, the reader keeps). A break of that is a fault:
// std::logic_error escapes.
void WriteJSONFeed(std::string_view data);

}  // namespace kestrel::fuzz
