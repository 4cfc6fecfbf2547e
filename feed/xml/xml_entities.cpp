// Reading and expanding the entities of a document's internal DTD subset.
#include <algorithm>
#include <vector>

#include "feed/xml/xml_entities_p.h"
#include "feed/xml/xml_scan_p.h"

namespace simplerss::xml {

namespace {

// Reads "<!ENTITY name "value">" (or SYSTEM / PUBLIC, external) starting at text[at]; the first
// declaration of a name counts, as XML says. Parameter entities ("<!ENTITY % ...") are skipped.
void ReadEntityDeclaration(std::string_view text, std::size_t at, TInternalSubset& subset) {
  std::size_t i = at + 8;  // past "<!ENTITY"
  while (i < text.size() && IsBlank(text[i])) ++i;
  const std::string_view name = NameAt(text, i);
  if (name.empty()) return;
  i += name.size();
  while (i < text.size() && IsBlank(text[i])) ++i;
  if (i >= text.size()) return;
  TDeclaredEntity entity;
  // Whatever follows the name without a quote counts as an external identifier; the keyword itself
  // is not checked.
  if (text[i] == '"' || text[i] == '\'') {
    const std::size_t end = PastLiteral(text, i);
    // PastLiteral gives the offset just past the closing quote, so both quotes are taken off
    // below: with "abc" opening at 10, end is 15 and the value is the 3 characters from 11. A
    // literal left open declares nothing.
    if (end == std::string_view::npos) return;
    entity.Value = text.substr(i + 1, end - i - 2);
  } else {
    entity.External = true;
  }
  subset.Entities.emplace(name, entity);
}

}  // namespace

TInternalSubset ReadInternalSubset(std::string_view text) {
  TInternalSubset subset;
  // Only in the prolog: the walk passes over processing instructions and comments and ends at
  // the first other markup (the declaration itself, or the root element) or at one left open;
  // the declaration is looked for up to there, not through the whole document.
  std::size_t end = std::string_view::npos;
  for (std::size_t lt = text.find('<'); lt != std::string_view::npos; lt = text.find('<', lt + 1)) {
    const std::string_view rest = text.substr(lt);
    // close equal to lt stands for markup of another kind, npos for an instruction or comment left
    // open; either one ends the walk.
    const std::size_t close = rest.starts_with("<?")     ? text.find("?>", lt)
                              : rest.starts_with("<!--") ? text.find("-->", lt)
                                                         : lt;
    if (close == lt || close == std::string_view::npos) {
      end = lt;
      break;
    }
    // Going on from the terminator keeps a '<' inside the instruction or comment from being taken
    // for markup.
    lt = close;
  }
  // "<!DOCTYPE" has 9 characters, so a declaration starting exactly at end still fits in the
  // searched stretch. npos is passed on as it is, because npos + 9 would wrap round to 8.
  const std::size_t at =
      text.substr(0, end == std::string_view::npos ? end : end + 9).find("<!DOCTYPE");
  if (at == std::string_view::npos) return subset;
  const std::size_t past = PastDoctype(
      text, at, [&](std::size_t declaration) { ReadEntityDeclaration(text, declaration, subset); });
  if (past != std::string_view::npos) subset.End = past;
  return subset;
}

// Measures before writing, so a refused entity costs no output and leaves both budgets as they
// were. An undeclared name returns nullopt with why untouched; the other refusals set why. The
// budgets shrink with each expansion, so the order of calls decides which entity is the first
// refused.
std::optional<std::string> TEntityExpander::Expand(std::string_view name, std::string& why) {
  TDeclaredEntity* entity = Find(name);
  if (entity == nullptr) return std::nullopt;
  if (entity->External) {
    why = "not loaded: external entities are never read";
    return std::nullopt;
  }
  if (entity->State == TDeclaredEntity::esUnmeasured) Measure(*entity);
  const TMeasure& measure = entity->Measure;
  // Height is tested first: measuring stops early in an entity that is too deep, which leaves its
  // Bytes and Steps incomplete.
  if (measure.Height > kMaxEntityDepth) {
    why = "not expanded: it refers to itself or nests deeper than " +
          std::to_string(kMaxEntityDepth) + " levels";
    return std::nullopt;
  }
  if (measure.Bytes > FBytes || measure.Steps > FSteps) {
    why = "not expanded: the document's entities would grow beyond " +
          std::to_string(kMaxEntityExpansion) + " bytes";
    return std::nullopt;
  }
  FBytes -= measure.Bytes;
  FSteps -= measure.Steps;
  return Write(*entity);
}

TDeclaredEntity* TEntityExpander::Find(std::string_view name) {
  const auto found = FSubset.Entities.find(name);
  return found == FSubset.Entities.end() ? nullptr : &found->second;
}

// name is set even when the result is null, since Measure needs its length to count a reference
// that stays as text.
TDeclaredEntity* TEntityExpander::Referenced(std::string_view value, std::size_t at,
                                             std::string_view& name) {
  name = ReferenceName(value, at);
  TDeclaredEntity* entity = name.empty() ? nullptr : Find(name);
  return entity != nullptr && !entity->External ? entity : nullptr;
}

// One past the limit is enough to mark a total as too large, and it stays there: with limit 10, 8
// + 7 gives 11, and adding more still gives 11.
std::size_t TEntityExpander::Saturated(std::size_t a, std::size_t b, std::size_t limit) {
  return std::min(a + b, limit + 1);
}

// Sizes add up for each reference, so an entity used ten times counts ten times, while height
// follows only the deepest branch.
void TEntityExpander::AddInner(TMeasure& outer, const TMeasure& inner) {
  outer.Bytes = Saturated(outer.Bytes, inner.Bytes, kMaxEntityExpansion);
  outer.Steps = Saturated(outer.Steps, inner.Steps, kMaxEntitySteps);
  outer.Height = std::max(outer.Height, std::min(inner.Height + 1, kTooDeep));
}

// Depth-first over an explicit stack, so deep nesting does not use up the call stack, and each
// entity is measured once. For a = "x&b;&b;" and b = "yz", a grows by 1, then by 2 when b is
// popped, then by 2 from b's stored measure.
void TEntityExpander::Measure(TDeclaredEntity& root) {
  struct TFrame {
    TDeclaredEntity* Entity;
    std::size_t Next;  // offset in its value where measuring goes on
  };
  std::vector<TFrame> open{{&root, 0}};
  root.State = TDeclaredEntity::esMeasuring;
  while (!open.empty()) {
    // Refers to the entity, not to its frame, so it stays valid when open grows or shrinks below.
    TDeclaredEntity& entity = *open.back().Entity;
    std::size_t next = open.back().Next;
    TMeasure& measure = entity.Measure;
    const std::string_view value = entity.Value;
    TDeclaredEntity* inner = nullptr;
    // Once too deep, the rest of the value changes nothing.
    while (inner == nullptr && measure.Height <= kMaxEntityDepth) {
      const std::size_t amp = value.find('&', next);
      const std::size_t literal = (amp == std::string_view::npos ? value.size() : amp) - next;
      measure.Bytes = Saturated(measure.Bytes, literal, kMaxEntityExpansion);
      if (amp == std::string_view::npos) break;
      std::string_view name;
      TDeclaredEntity* referenced = Referenced(value, amp, name);
      if (referenced == nullptr) {  // written as it is: the whole "&name;", or the "&"
        const std::size_t written = name.empty() ? 1 : name.size() + 2;
        measure.Bytes = Saturated(measure.Bytes, written, kMaxEntityExpansion);
        next = amp + written;
        continue;
      }
      next = amp + name.size() + 2;
      if (referenced->State == TDeclaredEntity::esMeasured)
        AddInner(measure, referenced->Measure);
      else if (referenced->State == TDeclaredEntity::esMeasuring)
        measure.Height = kTooDeep;
      else
        inner = referenced;
    }
    open.back().Next = next;
    if (inner != nullptr) {
      inner->State = TDeclaredEntity::esMeasuring;
      open.push_back({inner, 0});
      continue;
    }
    entity.State = TDeclaredEntity::esMeasured;
    open.pop_back();
    if (!open.empty()) AddInner(open.back().Entity->Measure, measure);
  }
}

// Needs an entity that Expand has measured and accepted: there is no cycle check here, and a
// self-reference would never end.
std::string TEntityExpander::Write(const TDeclaredEntity& entity) {
  std::string out;
  out.reserve(entity.Measure.Bytes);
  struct TFrame {
    std::string_view Value;
    std::size_t Next;
  };
  std::vector<TFrame> open{{entity.Value, 0}};
  while (!open.empty()) {
    // A copy, because push_back may move the frames.
    const TFrame frame = open.back();
    const std::size_t amp = frame.Value.find('&', frame.Next);
    out.append(frame.Value.substr(
        frame.Next, amp == std::string_view::npos ? std::string_view::npos : amp - frame.Next));
    if (amp == std::string_view::npos) {
      open.pop_back();
      continue;
    }
    std::string_view name;
    const TDeclaredEntity* inner = Referenced(frame.Value, amp, name);
    // Only the '&' is written here; the name and ';' follow as plain text in the next round, which
    // matches the length Measure counted.
    if (inner == nullptr) {
      out += '&';
      open.back().Next = amp + 1;
      continue;
    }
    // Moved on before the push, so the outer value resumes after the ';': in "x&b;y" the '&' is at
    // 1 and Next becomes 4, the "y".
    open.back().Next = amp + name.size() + 2;
    open.push_back({inner->Value, 0});
  }
  return out;
}

}  // namespace simplerss::xml
