// The entity fuzzer's check: a document whose internal subset and body are built from the
// fuzzer's bytes loads to the same element as that document written with its entities expanded
// by hand, each reference that the bounds refuse left as written with the warning that says why.
#include <algorithm>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "feed/xml/xml_document.h"
#include "feed/xml/xml_references_p.h"
#include "fuzz/fuzz_entries.h"

namespace kestrel::fuzz {

namespace {

using simplerss::xml::kMaxEntityDepth;
using simplerss::xml::kMaxEntityExpansion;

// Text that a value or the body may hold. Net and Low say how the piece changes the elements
// left open (Low: the fewest open on the way, relative to the start), so the well-formedness of
// any expansion follows from its pieces without parsing it.
struct TLiteral {
  std::string_view Text;
  int Net = 0;
  int Low = 0;
  bool Markup = false;
};

// Each place takes a run of these: an attribute value the first nine (a "<" as the parser
// takes it, no '"', no markup), content the nine after the first, entity values all but the
// first.
constexpr TLiteral kLiterals[] = {
    {"1<2"},
    {"a"},
    {"bc "},
    {"&amp;"},
    {"&nbsp;"},
    {"&#233;"},
    {"&#0;"},
    {"&"},
    {"&undeclared;"},
    {"\""},
    {"<b>", 1, 0, true},
    {"</b>", -1, -1, true},
    {"<i/>", 0, 0, true},
    {"<!--&nbsp;-->", 0, 0, true},
    {"<![CDATA[<x>&nbsp;&]]>", 0, 0, true},
};
constexpr std::span<const TLiteral> kAttributeLiterals(kLiterals, 9);
constexpr std::span<const TLiteral> kContentLiterals(kLiterals + 1, 9);
constexpr std::span<const TLiteral> kValueLiterals(kLiterals + 1, std::size(kLiterals) - 1);

// A literal, or a reference to the entity of that index.
struct TPiece {
  const TLiteral* Literal = nullptr;
  std::size_t Entity = 0;
};

// Saturating sums, far beyond any budget.
std::uint64_t Sum(std::uint64_t a, std::uint64_t b) {
  constexpr std::uint64_t kLimit = std::uint64_t{1} << 60;
  return std::min(a + b, kLimit);
}

// A count of open elements held to where it still tells something: a text with more than
// 2^40 tags is far past the byte bound, so it never reaches the check of its balance.
std::int64_t Balance(std::int64_t a, std::int64_t b) {
  constexpr std::int64_t kLimit = std::int64_t{1} << 40;
  return std::clamp(a + b, -kLimit, kLimit);
}

struct TEntity {
  std::vector<TPiece> Value;
  bool External = false;
  enum { sNew, sOpen, sDone } State = sNew;
  // Once done: the measures of its expansion, and its text while that is within the bound.
  std::uint64_t Bytes = 0;
  std::uint64_t Steps = 1;
  int Height = 1;  // kMaxEntityDepth + 1 for a cycle or deeper
  std::int64_t Net = 0;
  std::int64_t Low = 0;
  bool Markup = false;
  std::string Text;
};

// The fuzzer's bytes as choices; 0 once they run out.
class TChoices {
 public:
  explicit TChoices(std::string_view data) : FData(data) {}
  std::size_t Next(std::size_t count) {
    if (FAt >= FData.size() || count == 0) return 0;
    return static_cast<unsigned char>(FData[FAt++]) % count;
  }

 private:
  std::string_view FData;
  std::size_t FAt = 0;
};

std::string ReferenceText(std::size_t entity) { return "&e" + std::to_string(entity) + ";"; }

class TOracle {
 public:
  explicit TOracle(std::string_view data) : FChoices(data) {
    FEntities.resize(1 + FChoices.Next(48));
    for (std::size_t i = 0; i < FEntities.size(); ++i) {
      FEntities[i].External = FChoices.Next(12) == 0;
      FEntities[i].Value = Pieces(kValueLiterals, 8, i);
    }
    FAttribute = Pieces(kAttributeLiterals, 4, 0);
    FContent = Pieces(kContentLiterals, 8, 0);
  }

  void Check() {
    std::string document = "<!DOCTYPE r [";
    for (std::size_t i = 0; i < FEntities.size(); ++i) {
      document += "<!ENTITY e" + std::to_string(i) + " ";
      if (FEntities[i].External) {
        document += "SYSTEM 'file:///etc/hostname'>";
        continue;
      }
      document += "'";
      for (const TPiece& piece : FEntities[i].Value)
        document += piece.Literal ? std::string(piece.Literal->Text) : ReferenceText(piece.Entity);
      document += "'>";
    }
    document += "]>\n";
    std::string body = "<r a=\"";
    for (const TPiece& piece : FAttribute)
      body += piece.Literal ? std::string(piece.Literal->Text) : ReferenceText(piece.Entity);
    body += "\">";
    for (const TPiece& piece : FContent)
      body += piece.Literal ? std::string(piece.Literal->Text) : ReferenceText(piece.Entity);
    body += "</r>";
    document += body;

    FBytesLeft = kMaxEntityExpansion;
    FStepsLeft = simplerss::xml::EntityStepBudget(document.size());
    // In document order: the budgets go to the first references.
    std::string expanded = "<r a=\"" + ExpandedByHand(FAttribute, true) + "\">";
    expanded += ExpandedByHand(FContent, false) + "</r>";

    simplerss::TXMLDocument loaded;
    loaded.LoadFromString(document);
    simplerss::TXMLDocument byHand;
    byHand.LoadFromString(expanded);
    const simplerss::TXMLNode root = loaded.DocumentElement();
    const simplerss::TXMLNode expectedRoot = byHand.DocumentElement();
    if (root.Attributes("a").AsString() != expectedRoot.Attributes("a").AsString())
      throw std::logic_error("attribute differs from the expansion by hand:\n" + document + "\n" +
                             expanded);
    if (root.InnerMarkup() != expectedRoot.InnerMarkup())
      throw std::logic_error("content differs from the expansion by hand:\n" + document + "\n" +
                             expanded);
    std::vector<std::string> warnings;
    for (const std::string& warning : loaded.Warnings())
      if (warning.find(": Entity '") != std::string::npos) warnings.push_back(warning);
    if (warnings != FWarnings) {
      std::string all;
      for (const std::string& warning : loaded.Warnings()) all += warning + "\n";
      throw std::logic_error("entity warnings differ:\n" + document + "\n" + all);
    }
  }

 private:
  // Up to most pieces: any of literals, references to any entity, to the
  // next one (chains), or ten to one (a bomb's fan-out).
  std::vector<TPiece> Pieces(std::span<const TLiteral> literals, std::size_t most,
                             std::size_t self) {
    std::vector<TPiece> pieces;
    for (std::size_t count = FChoices.Next(most + 1); count > 0; --count) {
      const std::size_t kind = FChoices.Next(4);
      if (kind == 0) {
        pieces.push_back({&literals[FChoices.Next(literals.size())]});
      } else if (kind == 1) {
        pieces.push_back({nullptr, FChoices.Next(FEntities.size())});
      } else if (kind == 2) {
        pieces.push_back({nullptr, (self + 1) % FEntities.size()});
      } else {
        const std::size_t entity = FChoices.Next(FEntities.size());
        pieces.insert(pieces.end(), 10, TPiece{nullptr, entity});
      }
    }
    return pieces;
  }

  // Measures entity as a plain recursion: its chain is at most the entities there are.
  void Measure(TEntity& entity) {
    entity.State = TEntity::sOpen;
    for (const TPiece& piece : entity.Value) {
      if (piece.Literal) {
        entity.Bytes = Sum(entity.Bytes, piece.Literal->Text.size());
        entity.Low = std::min(entity.Low, Balance(entity.Net, piece.Literal->Low));
        entity.Net = Balance(entity.Net, piece.Literal->Net);
        entity.Markup = entity.Markup || piece.Literal->Markup;
        continue;
      }
      TEntity& inner = FEntities[piece.Entity];
      if (inner.External) {
        entity.Bytes = Sum(entity.Bytes, ReferenceText(piece.Entity).size());
        continue;
      }
      if (inner.State == TEntity::sOpen) {
        entity.Height = kMaxEntityDepth + 1;
        continue;
      }
      if (inner.State == TEntity::sNew) Measure(inner);
      entity.Bytes = Sum(entity.Bytes, inner.Bytes);
      entity.Steps = Sum(entity.Steps, inner.Steps);
      entity.Height = std::max(entity.Height, std::min(inner.Height + 1, kMaxEntityDepth + 1));
      entity.Low = std::min(entity.Low, Balance(entity.Net, inner.Low));
      entity.Net = Balance(entity.Net, inner.Net);
      entity.Markup = entity.Markup || inner.Markup;
    }
    entity.State = TEntity::sDone;
    if (entity.Bytes > kMaxEntityExpansion || entity.Height > kMaxEntityDepth) return;
    for (const TPiece& piece : entity.Value)
      entity.Text += piece.Literal                      ? std::string(piece.Literal->Text)
                     : FEntities[piece.Entity].External ? ReferenceText(piece.Entity)
                                                        : FEntities[piece.Entity].Text;
  }

  // The pieces of the body with each reference that the bounds allow replaced by its text, in
  // an attribute value with its quotes as references; the warnings of the others.
  std::string ExpandedByHand(const std::vector<TPiece>& pieces, bool inAttribute) {
    std::string out;
    for (const TPiece& piece : pieces) {
      if (piece.Literal) {
        out += piece.Literal->Text;
        continue;
      }
      TEntity& entity = FEntities[piece.Entity];
      const std::string reference = ReferenceText(piece.Entity);
      const std::string why = Refusal(entity, inAttribute);
      if (!why.empty()) {
        FWarnings.push_back("line 2: Entity '" + reference + "' " + why + ", left as written");
        out += reference;
        continue;
      }
      for (const char c : entity.Text)
        out += inAttribute && c == '"' ? std::string("&quot;") : std::string(1, c);
    }
    return out;
  }

  // Why a reference to entity is left as written, as the loaded document's warning says; empty
  // when it is expanded (and then its cost is taken from the budgets).
  std::string Refusal(TEntity& entity, bool inAttribute) {
    if (entity.External) return "not loaded: external entities are never read";
    if (entity.State == TEntity::sNew) Measure(entity);
    if (entity.Height > kMaxEntityDepth)
      return "not expanded: it refers to itself or nests deeper than 16 levels";
    if (entity.Bytes > FBytesLeft || entity.Steps > FStepsLeft)
      return "not expanded: the document's entities would grow beyond 1048576 bytes";
    FBytesLeft -= entity.Bytes;
    FStepsLeft -= entity.Steps;
    if (inAttribute && entity.Markup)
      return "not expanded: an attribute value cannot hold the markup of its replacement text";
    if (!inAttribute && (entity.Low < 0 || entity.Net != 0))
      return "not expanded: its replacement text is not well-formed content";
    return {};
  }

  TChoices FChoices;
  std::vector<TEntity> FEntities;
  std::vector<TPiece> FAttribute;
  std::vector<TPiece> FContent;
  std::uint64_t FBytesLeft = 0;
  std::uint64_t FStepsLeft = 0;
  std::vector<std::string> FWarnings;
};

}  // namespace

void ExpandEntities(std::string_view data) { TOracle(data).Check(); }

}  // namespace kestrel::fuzz
