// Resolving the references of a decoded document that pugixml would get wrong: HTML 4 entities
// expanded, forbidden character references replaced, other undefined entities reported.
#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <string_view>

#include "feed/model/text.h"
#include "feed/xml/html_entities_p.h"
#include "feed/xml/xml_references_p.h"

namespace simplerss::xml {

namespace {

using namespace std::string_view_literals;

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// XML 1.0's Char production.
bool IsXMLChar(char32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
         (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

bool IsNameStart(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' ||
         static_cast<unsigned char>(c) >= 0x80;
}

bool IsNameChar(char c) { return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }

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

TReference ParseReference(std::string_view text, std::size_t at) {
  // Names and numbers of real references are short: the ";" is looked for nearby only, so a
  // text of lone "&"s costs no pass over the rest of the document each. A lone "&" is left to
  // the parser.
  constexpr std::size_t kLongest = 40;
  const std::string_view near = text.substr(at + 1, kLongest);
  const std::size_t semicolon = near.find(';');
  if (semicolon == std::string_view::npos) return {};
  const std::string_view body = near.substr(0, semicolon);
  TReference reference;
  reference.Length = semicolon + 2;
  if (body.starts_with('#')) {
    const bool hex = body.size() > 1 && body[1] == 'x';
    const std::string_view digits = body.substr(hex ? 2 : 1);
    if (digits.empty()) return {};
    char32_t value = 0;
    bool overflow = false;
    for (const char c : digits) {
      int digit = -1;
      if (c >= '0' && c <= '9') digit = c - '0';
      if (hex && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
      if (hex && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
      if (digit < 0) return {};
      if (value > 0x10FFFF)
        overflow = true;
      else
        value = value * (hex ? 16 : 10) + static_cast<char32_t>(digit);
    }
    reference.Kind =
        !overflow && IsXMLChar(value) ? TReference::rkCharacter : TReference::rkForbiddenCharacter;
    return reference;
  }
  if (body.empty() || !IsNameStart(body[0])) return {};
  for (const char c : body)
    if (!IsNameChar(c)) return {};
  if (IsPredefinedEntity(body)) {
    reference.Kind = TReference::rkPredefined;
    return reference;
  }
  if (const std::optional<char32_t> code = HTMLEntity(body)) {
    reference.Kind = TReference::rkHTML;
    reference.CodePoint = *code;
  } else {
    reference.Kind = TReference::rkUndefined;
  }
  return reference;
}

// Entities declared in the document's internal DTD subset -----------------------------------

// Bounds on what declared entities may expand to: nesting depth, and bytes added to the
// document in all (besides its own size), so a "billion laughs" bomb stays a reference.
constexpr int kMaxEntityDepth = 16;
constexpr std::size_t kMaxEntityExpansion = 1 << 20;

// A general entity of the internal subset: its literal value, or external (never loaded).
struct TDeclaredEntity {
  std::string_view Value;
  bool External = false;
};

// The internal subset's general entities, and where the document type declaration ends.
struct TInternalSubset {
  std::map<std::string_view, TDeclaredEntity, std::less<>> Entities;
  std::size_t End = 0;  // past the declaration's ">"; 0 without a declaration
};

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Past a quoted literal starting at text[at] (a quote), or npos when it does not end.
std::size_t PastLiteral(std::string_view text, std::size_t at) {
  const std::size_t close = text.find(text[at], at + 1);
  return close == std::string_view::npos ? close : close + 1;
}

// Past the markup declaration starting at text[at] ("<!"), quotes respected.
std::size_t PastDeclaration(std::string_view text, std::size_t at) {
  for (std::size_t i = at + 2; i < text.size(); ++i) {
    if (text[i] == '"' || text[i] == '\'') {
      i = PastLiteral(text, i);
      if (i == std::string_view::npos) return i;
      --i;
    } else if (text[i] == '>') {
      return i + 1;
    }
  }
  return std::string_view::npos;
}

// Reads "<!ENTITY name "value">" (or SYSTEM / PUBLIC, external) starting at text[at]; the first
// declaration of a name counts, as XML says. Parameter entities ("<!ENTITY % ...") are skipped.
void ReadEntityDeclaration(std::string_view text, std::size_t at, TInternalSubset& subset) {
  std::size_t i = at + 8;  // past "<!ENTITY"
  while (i < text.size() && IsBlank(text[i])) ++i;
  if (i >= text.size() || text[i] == '%' || !IsNameStart(text[i])) return;
  const std::size_t nameStart = i;
  while (i < text.size() && IsNameChar(text[i])) ++i;
  const std::string_view name = text.substr(nameStart, i - nameStart);
  while (i < text.size() && IsBlank(text[i])) ++i;
  if (i >= text.size()) return;
  TDeclaredEntity entity;
  if (text[i] == '"' || text[i] == '\'') {
    const std::size_t end = PastLiteral(text, i);
    if (end == std::string_view::npos) return;
    entity.Value = text.substr(i + 1, end - i - 2);
  } else {
    entity.External = true;
  }
  subset.Entities.emplace(name, entity);
}

// The document type declaration before the root element, and its internal subset's entities.
TInternalSubset ReadInternalSubset(std::string_view text) {
  TInternalSubset subset;
  // Only in the prolog: the walk passes over processing instructions and comments and ends at
  // the first other markup (the declaration itself, or the root element) or at one left open;
  // the declaration is looked for up to there, not through the whole document.
  std::size_t end = std::string_view::npos;
  for (std::size_t lt = text.find('<'); lt != std::string_view::npos; lt = text.find('<', lt + 1)) {
    const std::string_view rest = text.substr(lt);
    const std::size_t close = rest.starts_with("<?")     ? text.find("?>", lt)
                              : rest.starts_with("<!--") ? text.find("-->", lt)
                                                         : lt;
    if (close == lt || close == std::string_view::npos) {
      end = lt;
      break;
    }
    lt = close;
  }
  const std::size_t at =
      text.substr(0, end == std::string_view::npos ? end : end + 9).find("<!DOCTYPE");
  if (at == std::string_view::npos) return subset;
  std::size_t i = at + 9;
  // The name and external identifier, up to "[" or ">".
  while (i < text.size() && text[i] != '[' && text[i] != '>') {
    if (text[i] == '"' || text[i] == '\'') {
      i = PastLiteral(text, i);
      if (i == std::string_view::npos) return subset;
    } else {
      ++i;
    }
  }
  if (i >= text.size()) return subset;
  if (text[i] == '[') {
    ++i;
    while (i < text.size() && text[i] != ']') {
      const std::string_view rest = text.substr(i);
      std::size_t next;
      if (rest.starts_with("<!--")) {
        next = text.find("-->", i);
        if (next != std::string_view::npos) next += 3;
      } else if (rest.starts_with("<?")) {
        next = text.find("?>", i);
        if (next != std::string_view::npos) next += 2;
      } else if (rest.starts_with("<!")) {
        if (rest.starts_with("<!ENTITY")) ReadEntityDeclaration(text, i, subset);
        next = PastDeclaration(text, i);
      } else {
        next = i + 1;  // blanks, parameter entity references
      }
      if (next == std::string_view::npos) return subset;
      i = next;
    }
    i = text.find('>', i);
    if (i == std::string_view::npos) return subset;
  }
  subset.End = i + 1;
  return subset;
}

// Expands the declared entities of a document within the bounds above.
class TEntityExpander {
 public:
  TEntityExpander(const TInternalSubset& subset, std::size_t budget)
      : FSubset(subset), FBudget(budget) {}

  // The replacement of the reference to name, or nullopt with why not (an undeclared name
  // gives nullopt and an empty reason).
  std::optional<std::string> Expand(std::string_view name, std::string& why) {
    const auto found = FSubset.Entities.find(name);
    if (found == FSubset.Entities.end()) return std::nullopt;
    if (found->second.External) {
      why = "not loaded: external entities are never read";
      return std::nullopt;
    }
    const std::optional<std::size_t> size = Size(name, 0);
    if (!size) {
      why = "not expanded: it refers to itself or nests deeper than " +
            std::to_string(kMaxEntityDepth) + " levels";
      return std::nullopt;
    }
    if (*size > FBudget) {
      why = "not expanded: the document's entities would grow beyond " +
            std::to_string(kMaxEntityExpansion) + " bytes";
      return std::nullopt;
    }
    FBudget -= *size;
    std::string out;
    out.reserve(*size);
    Append(found->second.Value, out);
    return out;
  }

 private:
  // The size of name's expansion, capped just past the budget; nullopt for a cycle or too deep.
  std::optional<std::size_t> Size(std::string_view name, int depth) {
    if (const auto known = FSizes.find(name); known != FSizes.end()) return known->second;
    if (depth > kMaxEntityDepth) return std::nullopt;
    const auto found = FSubset.Entities.find(name);
    if (found == FSubset.Entities.end() || found->second.External) return name.size() + 2;
    if (std::find(FOpen.begin(), FOpen.end(), name) != FOpen.end()) return std::nullopt;
    FOpen.push_back(name);
    const std::string_view value = found->second.Value;
    std::size_t size = 0;
    std::optional<std::size_t> result;
    for (std::size_t i = 0;;) {
      const std::size_t amp = value.find('&', i);
      size += (amp == std::string_view::npos ? value.size() : amp) - i;
      if (amp == std::string_view::npos) {
        result = size;
        break;
      }
      const std::string_view inner = ReferencedName(value, amp);
      if (inner.empty()) {
        ++size;
        i = amp + 1;
        continue;
      }
      const std::optional<std::size_t> innerSize = Size(inner, depth + 1);
      if (!innerSize) break;
      size = std::min(size + *innerSize, kMaxEntityExpansion + 1);
      i = amp + inner.size() + 2;
    }
    FOpen.pop_back();
    if (result) FSizes.emplace(name, *result);
    return result;
  }

  // The name of a general entity reference "&name;" at value[at] that is declared here; empty
  // for anything else (character references, predefined and HTML entities stay as written).
  std::string_view ReferencedName(std::string_view value, std::size_t at) const {
    const std::size_t semicolon = value.find(';', at);
    if (semicolon == std::string_view::npos) return {};
    const std::string_view name = value.substr(at + 1, semicolon - at - 1);
    return FSubset.Entities.contains(name) ? name : std::string_view();
  }

  // Appends value with its declared references expanded (sizes were checked beforehand).
  void Append(std::string_view value, std::string& out) {
    for (std::size_t i = 0;;) {
      const std::size_t amp = value.find('&', i);
      out.append(value.substr(i, amp == std::string_view::npos ? std::string_view::npos : amp - i));
      if (amp == std::string_view::npos) return;
      const std::string_view inner = ReferencedName(value, amp);
      const auto found = inner.empty() ? FSubset.Entities.end() : FSubset.Entities.find(inner);
      if (found == FSubset.Entities.end() || found->second.External) {
        out += '&';
        i = amp + 1;
        continue;
      }
      Append(found->second.Value, out);
      i = amp + inner.size() + 2;
    }
  }

  const TInternalSubset& FSubset;
  std::size_t FBudget;
  std::map<std::string_view, std::size_t, std::less<>> FSizes;
  std::vector<std::string_view> FOpen;
};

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

// HTML entities and forbidden character references of an entity's expansion, resolved as in
// the document (without warnings: the document's reference is what the reader saw).
void ResolveHTMLEntities(std::string& text) {
  std::string out;
  out.reserve(text.size());
  std::size_t copied = 0;
  for (std::size_t at = text.find('&'); at != std::string::npos; at = text.find('&', at + 1)) {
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

// Where markup that holds no references ends, for markup starting at text[at] ("<"): the end
// of a CDATA section, comment, processing instruction or document type declaration (with its
// internal subset); at + 1 for any other markup, whose attribute values may hold references.
std::size_t SkipMarkup(std::string_view text, std::size_t at) {
  const auto past = [&](std::string_view end) {
    const std::size_t found = text.find(end, at);
    return found == std::string_view::npos ? text.size() : found + end.size();
  };
  const std::string_view rest = text.substr(at);
  if (rest.starts_with("<![CDATA[")) return past("]]>");
  if (rest.starts_with("<!--")) return past("-->");
  if (rest.starts_with("<?")) return past("?>");
  if (rest.starts_with("<!DOCTYPE")) {
    std::size_t close = text.find('>', at);
    // An internal subset holds declarations ending in ">": the declaration ends after its "]".
    if (const std::size_t subset = text.find('[', at); subset < close)
      close = text.find('>', text.find(']', subset));
    return close == std::string_view::npos ? text.size() : close + 1;
  }
  return at + 1;
}

}  // namespace

void ResolveReferences(std::string& text, TRepairs& repairs) {
  const TInternalSubset subset = ReadInternalSubset(text);
  if (subset.Entities.empty() && !NeedsResolving(text)) return;
  TEntityExpander expander(subset, kMaxEntityExpansion);
  std::string out;
  out.reserve(text.size());
  std::size_t copied = 0;  // text before this offset is in out
  std::size_t at = subset.End;
  while ((at = text.find_first_of("&<", at)) != std::string::npos) {
    if (text[at] == '<') {
      at = SkipMarkup(text, at);
      continue;
    }
    const TReference reference = ParseReference(text, at);
    const std::string_view written = std::string_view(text).substr(at, reference.Length);
    switch (reference.Kind) {
      case TReference::rkHTML:
        out.append(text, copied, at - copied);
        AppendUtf8(out, reference.CodePoint);
        copied = at + reference.Length;
        break;
      case TReference::rkForbiddenCharacter: {
        repairs.Repair("Invalid character reference '" + std::string(written) + "'",
                       "read as U+FFFD", text, at);
        out.append(text, copied, at - copied);
        out += kReplacement;
        copied = at + reference.Length;
        break;
      }
      case TReference::rkUndefined: {
        // A declared entity: its replacement text goes in its place, to be parsed as the
        // document's own (HTML entities in it are resolved like the document's).
        std::string why;
        const std::string_view name = written.substr(1, written.size() - 2);
        if (std::optional<std::string> expansion = expander.Expand(name, why)) {
          if (NeedsResolving(*expansion)) ResolveHTMLEntities(*expansion);
          out.append(text, copied, at - copied);
          AppendExpansion(*expansion, out);
          copied = at + reference.Length;
        } else if (!why.empty()) {
          repairs.Repair("Entity '" + std::string(written) + "' " + why, "left as written",
                         text, at);
        } else {
          repairs.Repair("Undefined entity '" + std::string(written) + "'", "left as written",
                         text, at);
        }
        break;
      }
      default:
        break;
    }
    at += std::max<std::size_t>(reference.Length, 1);
  }
  out.append(text, copied, std::string::npos);
  text = std::move(out);
}

}  // namespace simplerss::xml
