// The general entities of a document's internal DTD subset: read from the prolog, each measured
// once (bytes, steps, levels) without recursion, and expanded only within the bounds that
// xml_references_p.h states. Private to feed/xml.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "feed/xml/xml_references_p.h"

namespace simplerss::xml {

// What the expansion of an entity costs, measured once over its declared value (and those of
// the entities it refers to). Each figure stops growing once it is past any budget.
struct TMeasure {
  std::size_t Bytes = 0;  // of its expansion
  std::size_t Steps = 1;  // references expanded, its own included: an empty entity costs one
  int Height = 1;         // levels of entities, its own included; kTooDeep for a cycle
};

constexpr int kTooDeep = kMaxEntityDepth + 1;

// A general entity of the internal subset: its literal value, or external (never loaded).
struct TDeclaredEntity {
  enum TState { esUnmeasured, esMeasuring, esMeasured };
  std::string_view Value;
  bool External = false;
  TState State = esUnmeasured;
  TMeasure Measure;
};

// The internal subset's general entities, and where the document type declaration ends.
struct TInternalSubset {
  std::map<std::string_view, TDeclaredEntity, std::less<>> Entities;
  std::size_t End = 0;  // past the declaration's ">"; 0 without a declaration
};

// The document type declaration before the root element of text, and its internal subset's
// entities (views into text). A document without one gives an empty subset with End 0.
TInternalSubset ReadInternalSubset(std::string_view text);

// Expands the declared entities of a document within the bounds of the header: each entity is
// measured once (iteratively, however long its chain), and an expansion is written only when
// its measure fits what is left of the budgets, so writing it is bounded too.
class TEntityExpander {
 public:
  TEntityExpander(TInternalSubset& subset, std::size_t documentSize)
      : FSubset(subset), FSteps(EntityStepBudget(documentSize)) {}

  // The replacement of the reference to name, or nullopt with why not (an undeclared name
  // gives nullopt and an empty reason).
  std::optional<std::string> Expand(std::string_view name, std::string& why);

 private:
  TDeclaredEntity* Find(std::string_view name);

  // The declared, internal entity that a reference at value[at] names; nullptr for anything
  // else (character references, predefined, HTML, undeclared and external entities stay as
  // written). name is set to the name of any "&name;" there.
  TDeclaredEntity* Referenced(std::string_view value, std::size_t at, std::string_view& name);

  static std::size_t Saturated(std::size_t a, std::size_t b, std::size_t limit);

  static void AddInner(TMeasure& outer, const TMeasure& inner);

  // Measures root and every entity it reaches that is not measured yet, depth first with a
  // stack of its own. An entity met again while it is being measured is part of a cycle.
  void Measure(TDeclaredEntity& root);

  // The expansion of a measured entity that fits the bounds, so the stack of values being
  // written never holds more than kMaxEntityDepth of them.
  std::string Write(const TDeclaredEntity& entity);

  TInternalSubset& FSubset;
  std::size_t FBytes = kMaxEntityExpansion;
  std::size_t FSteps;
};

}  // namespace simplerss::xml
