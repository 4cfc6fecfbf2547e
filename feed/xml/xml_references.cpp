// Resolving the references of a decoded document that pugixml would get wrong: HTML 4 entities
// expanded, forbidden character references replaced, entities of the internal subset expanded
// within bounds, other undefined entities reported. Every pass here is linear in the document:
// each search ends where the construct it looks for must end, and each entity is measured once.
#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

#include "feed/model/text.h"
#include "feed/xml/html_entities_p.h"
#include "feed/xml/xml_entities_p.h"
#include "feed/xml/xml_references_p.h"
#include "feed/xml/xml_scan_p.h"

namespace simplerss::xml {

namespace {

using namespace std::string_view_literals;

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// References -----------------------------------------------------------------------------------

// A reference starting at text[at] ("&"), as far as it matters here.
struct TReference {
  enum TKind { rkNone, rkPredefined, rkCharacter, rkForbiddenCharacter, rkHTML, rkUndefined };
  TKind Kind = rkNone;
  std::size_t Length = 0;  // through the ";"
  char32_t CodePoint = 0;  // of rkHTML
};

// The references of the entities XML itself defines, each name with its ";".
constexpr std::string_view kPredefinedReferences[] = {"amp;", "lt;", "gt;", "quot;", "apos;"};

bool IsPredefinedEntity(std::string_view name) {
  for (const std::string_view reference : kPredefinedReferences)
    if (reference.substr(0, reference.size() - 1) == name) return true;
  return false;
}

// Whether the text after an "&" starts with a predefined reference.
bool StartsPredefinedReference(std::string_view afterAmpersand) {
  for (const std::string_view reference : kPredefinedReferences)
    if (afterAmpersand.starts_with(reference)) return true;
  return false;
}

// A character reference "&#...;" at text[at]; rkNone when the digits do not end in ";".
TReference ParseCharacterReference(std::string_view text, std::size_t at) {
  const bool hex = at + 2 < text.size() && text[at + 2] == 'x';
  std::size_t i = at + (hex ? 3 : 2);
  const std::size_t digitsStart = i;
  char32_t value = 0;
  bool overflow = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    if (hex && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (hex && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (digit < 0) break;
    if (value > 0x10FFFF)
      overflow = true;
    else
      value = value * (hex ? 16 : 10) + static_cast<char32_t>(digit);
  }
  if (i == digitsStart || i >= text.size() || text[i] != ';') return {};
  TReference reference;
  reference.Length = i + 1 - at;
  reference.Kind =
      !overflow && IsXMLChar(value) ? TReference::rkCharacter : TReference::rkForbiddenCharacter;
  return reference;
}

// A lone "&" (not followed by a name or number and ";") is rkNone, left to the parser.
TReference ParseReference(std::string_view text, std::size_t at) {
  if (at + 1 < text.size() && text[at + 1] == '#') return ParseCharacterReference(text, at);
  const std::string_view name = ReferenceName(text, at);
  if (name.empty()) return {};
  TReference reference;
  reference.Length = name.size() + 2;
  if (IsPredefinedEntity(name)) {
    reference.Kind = TReference::rkPredefined;
  } else if (const std::optional<char32_t> code = HTMLEntity(name)) {
    reference.Kind = TReference::rkHTML;
    reference.CodePoint = *code;
  } else {
    reference.Kind = TReference::rkUndefined;
  }
  return reference;
}

// Replacement texts ----------------------------------------------------------------------------

// Whether text is well-formed content, as the replacement text of an entity referred to in
// content must be: its elements balanced and their tags, comments, CDATA sections and
// processing instructions complete. One pass; the open elements are a stack of their own.
bool IsWellFormedContent(std::string_view text) {
  std::vector<std::string_view> open;
  const auto blanks = [&](std::size_t i) {
    while (i < text.size() && IsBlank(text[i])) ++i;
    return i;
  };
  for (std::size_t lt = text.find('<'); lt != std::string_view::npos; lt = text.find('<', lt)) {
    const std::string_view rest = text.substr(lt);
    std::size_t end = std::string_view::npos;
    if (rest.starts_with("<!--")) {
      end = Past(text, lt + 4, "-->");
    } else if (rest.starts_with("<![CDATA[")) {
      end = Past(text, lt + 9, "]]>");
    } else if (rest.starts_with("<?")) {
      end = Past(text, lt + 2, "?>");
    } else if (rest.starts_with("</")) {
      const std::string_view name = NameAt(text, lt + 2);
      const std::size_t close = blanks(lt + 2 + name.size());
      if (name.empty() || open.empty() || open.back() != name || close >= text.size() ||
          text[close] != '>')
        return false;
      open.pop_back();
      end = close + 1;
    } else {
      const std::string_view name = NameAt(text, lt + 1);
      if (name.empty()) return false;
      for (std::size_t i = lt + 1 + name.size(); end == std::string_view::npos;) {
        i = blanks(i);
        if (i >= text.size()) return false;
        if (text[i] == '>' || text.substr(i).starts_with("/>")) {
          if (text[i] == '>') open.push_back(name);
          end = i + (text[i] == '>' ? 1 : 2);
          break;
        }
        const std::string_view attribute = NameAt(text, i);
        if (attribute.empty() || !IsBlank(text[i - 1])) return false;
        i = blanks(i + attribute.size());
        if (i >= text.size() || text[i] != '=') return false;
        i = blanks(i + 1);
        if (i >= text.size() || (text[i] != '"' && text[i] != '\'')) return false;
        const std::size_t valueEnd = PastLiteral(text, i);
        if (valueEnd == std::string_view::npos ||
            text.substr(i, valueEnd - i).find('<') != std::string_view::npos)
          return false;
        i = valueEnd;
      }
    }
    if (end == std::string_view::npos) return false;
    lt = end;
  }
  return open.empty();
}

// Whether any reference of text needs resolving here: most documents have none, and then the
// text is only searched for "&".
bool NeedsResolving(std::string_view text) {
  for (std::size_t at = text.find('&'); at != std::string_view::npos; at = text.find('&', at + 1)) {
    // The predefined references, most of a document's, are told at a glance.
    if (StartsPredefinedReference(text.substr(at + 1, 5))) continue;
    const TReference::TKind kind = ParseReference(text, at).Kind;
    if (kind != TReference::rkNone && kind != TReference::rkPredefined &&
        kind != TReference::rkCharacter)
      return true;
  }
  return false;
}

// Where markup that holds no references ends, for markup starting at text[at] ("<") other than
// a start tag: the end of a CDATA section, comment, processing instruction or document type
// declaration (with its internal subset); at + 1 for an end tag or a lone "<".
std::size_t SkipMarkup(std::string_view text, std::size_t at) {
  const std::string_view rest = text.substr(at);
  std::size_t past = at + 1;
  if (rest.starts_with("<![CDATA["))
    past = Past(text, at + 9, "]]>");
  else if (rest.starts_with("<!--"))
    past = Past(text, at + 4, "-->");
  else if (rest.starts_with("<?"))
    past = Past(text, at + 2, "?>");
  else if (rest.starts_with("<!DOCTYPE"))
    past = PastDoctype(text, at, [](std::size_t) {});
  return past == std::string_view::npos ? text.size() : past;
}

// HTML entities and forbidden character references of an entity's expansion, resolved as in
// the document (without warnings: the document's reference is what the reader saw), CDATA
// sections, comments and processing instructions left alone.
void ResolveHTMLEntities(std::string& text) {
  std::string out;
  out.reserve(text.size());
  std::size_t copied = 0;
  for (std::size_t at = 0; (at = text.find_first_of("&<", at)) != std::string::npos;) {
    if (text[at] == '<') {
      at = SkipMarkup(text, at);
      continue;
    }
    const TReference reference = ParseReference(text, at);
    if (reference.Kind == TReference::rkHTML) {
      out.append(text, copied, at - copied);
      AppendUtf8(out, reference.CodePoint);
      copied = at + reference.Length;
    } else if (reference.Kind == TReference::rkForbiddenCharacter) {
      out.append(text, copied, at - copied);
      out += kReplacement;
      copied = at + reference.Length;
    }
    at += std::max<std::size_t>(reference.Length, 1);
  }
  out.append(text, copied, std::string::npos);
  text = std::move(out);
}

// Appends an expansion: one without markup may stand in an attribute value, so its quotes are
// written as references, which read back as the same characters.
void AppendExpansion(std::string_view expansion, std::string& out) {
  if (expansion.find('<') != std::string_view::npos) {
    out += expansion;
    return;
  }
  for (const char c : expansion) {
    if (c == '"')
      out += "&quot;";
    else if (c == '\'')
      out += "&apos;";
    else
      out += c;
  }
}

// The pass over the document ---------------------------------------------------------------------

// One pass over a document, writing it with its references resolved.
class TResolution {
 public:
  TResolution(std::string_view text, TInternalSubset& subset, TRepairs& repairs)
      : FText(text), FExpander(subset, text.size()), FRepairs(repairs) {
    FOut.reserve(text.size());
  }

  // The text resolved, from start on (what comes before start is copied as it is).
  std::string Run(std::size_t start) {
    for (std::size_t at = start; (at = FText.find_first_of("&<", at)) != std::string_view::npos;) {
      if (FText[at] == '&')
        at = Resolve(at, false);
      else if (at + 1 < FText.size() && IsNameStart(FText[at + 1]))
        at = PastStartTag(at);
      else
        at = SkipMarkup(FText, at);
    }
    FOut.append(FText.substr(FCopied));
    return std::move(FOut);
  }

 private:
  // Past the start tag at FText[at] ("<name"), its attribute values resolved. A tag that holds
  // another "<" outside its values ends there; that markup is the parser's to refuse.
  std::size_t PastStartTag(std::size_t at) {
    for (std::size_t i = at + 1; i < FText.size(); ++i) {
      const char c = FText[i];
      if (c == '>') return i + 1;
      if (c == '<') return i;
      if (c != '"' && c != '\'') continue;
      // A value ends at its quote, as the parser reads it (which takes a "<" in it too).
      const std::size_t end = FText.find(c, i + 1);
      if (end == std::string_view::npos) return FText.size();
      const std::string_view value = FText.substr(0, end);
      std::size_t amp = value.find('&', i + 1);
      while (amp != std::string_view::npos) amp = value.find('&', Resolve(amp, true));
      i = end;
    }
    return FText.size();
  }

  // Resolves the reference at FText[at] ("&") in content or, with inAttribute, in an attribute
  // value; returns where the pass goes on.
  std::size_t Resolve(std::size_t at, bool inAttribute) {
    const TReference reference = ParseReference(FText, at);
    const std::string_view written = FText.substr(at, reference.Length);
    switch (reference.Kind) {
      case TReference::rkHTML:
        Replace(at, reference.Length);
        AppendUtf8(FOut, reference.CodePoint);
        break;
      case TReference::rkForbiddenCharacter:
        FRepairs.Repair("Invalid character reference '" + EchoedText(written) + "'",
                        "read as U+FFFD", FText, at);
        Replace(at, reference.Length);
        FOut += kReplacement;
        break;
      case TReference::rkUndefined:
        ExpandDeclared(at, written, inAttribute);
        break;
      default:
        break;
    }
    return at + std::max<std::size_t>(reference.Length, 1);
  }

  // A declared entity: its replacement text goes in its place, to be parsed as the document's
  // own (HTML entities in it are resolved like the document's), when it can stand there.
  void ExpandDeclared(std::size_t at, std::string_view written, bool inAttribute) {
    std::string why;
    std::optional<std::string> expansion =
        FExpander.Expand(written.substr(1, written.size() - 2), why);
    if (expansion && inAttribute && expansion->find('<') != std::string::npos) {
      why = "not expanded: an attribute value cannot hold the markup of its replacement text";
      expansion.reset();
    } else if (expansion && !inAttribute && !IsWellFormedContent(*expansion)) {
      why = "not expanded: its replacement text is not well-formed content";
      expansion.reset();
    }
    if (expansion) {
      if (NeedsResolving(*expansion)) ResolveHTMLEntities(*expansion);
      Replace(at, written.size());
      AppendExpansion(*expansion, FOut);
      return;
    }
    const std::string echoed = EchoedText(written);
    FRepairs.Repair(
        why.empty() ? "Undefined entity '" + echoed + "'" : "Entity '" + echoed + "' " + why,
        "left as written", FText, at);
  }

  // Copies the text up to at and skips length bytes there, for what the caller writes instead.
  void Replace(std::size_t at, std::size_t length) {
    FOut.append(FText.substr(FCopied, at - FCopied));
    FCopied = at + length;
  }

  std::string_view FText;
  TEntityExpander FExpander;
  TRepairs& FRepairs;
  std::string FOut;
  std::size_t FCopied = 0;  // FText before this offset is in FOut
};

}  // namespace

void ResolveReferences(std::string& text, TRepairs& repairs) {
  TInternalSubset subset = ReadInternalSubset(text);
  if (subset.Entities.empty() && !NeedsResolving(text)) return;
  text = TResolution(text, subset, repairs).Run(subset.End);
}

}  // namespace simplerss::xml
