// The namespace fuzzer's rewrite of a document under other prefixes (see namespace_rewrite.h).
#include "fuzz/namespace_rewrite.h"

#include <map>
#include <set>
#include <string_view>
#include <vector>

namespace kestrel::fuzz {

namespace {

using simplerss::TNodeType;
using simplerss::TXMLDocument;
using simplerss::TXMLNode;

// The elements whose content a reader keeps as markup, by local name: their content is copied
// as written, since the written form is what the model holds.
bool ReadAsMarkup(std::string_view local) {
  return local == "description" || local == "content" || local == "encoded" || local == "summary";
}

class TRewrite {
 public:
  TRewrite(TXMLDocument& out, TDeclarations declarations)
      : FOut(out), FDeclarations(declarations) {}

  // The rewritten text, or nothing (see RewriteNamespaces).
  std::optional<std::string> Run(TXMLNode root) {
    FOut.SetActive(true);
    TXMLNode top = FOut.AddChild(root.NodeName());
    if (const std::string_view prefix = root.Prefix(); !prefix.empty() && prefix != "xml") {
      const std::string_view uri = root.LookupNamespaceURI(prefix);
      if (!uri.empty()) top.DeclareNamespace(prefix, uri);
    }
    if (!CopyAttributes(root, top, false)) return std::nullopt;
    struct TStep {
      TXMLNode From;
      TXMLNode To;
      bool Verbatim;
    };
    std::vector<TStep> stack = {{root, top, false}};
    while (!stack.empty()) {
      TStep step = stack.back();
      stack.pop_back();
      const bool verbatim = step.Verbatim || ReadAsMarkup(step.From.LocalName());
      if (verbatim && !step.Verbatim) DeclareWrittenPrefixes(step.From, step.To);
      std::vector<TStep> children;
      for (TXMLNode child = step.From.FirstChild(); child; child = child.NextSibling()) {
        if (child.NodeType() != TNodeType::ntElement) {
          step.To.ChildNodes().Add(CopyOther(child));
          continue;
        }
        const TXMLNode copy = step.To.AddChild(verbatim ? child.NodeName() : NewName(child));
        if (!CopyAttributes(child, copy, verbatim)) return std::nullopt;
        children.push_back({child, copy, verbatim});
      }
      stack.insert(stack.end(), children.rbegin(), children.rend());
    }
    if (FDeclarations == TDeclarations::dcRoot)
      for (const auto& [uri, index] : FPrefixes) top.DeclareNamespace(PrefixOf(index), uri);
    return FOut.SaveToString();
  }

 private:
  static std::string PrefixOf(std::size_t index) { return "kq" + std::to_string(index); }

  // The prefix of uri in the rewrite.
  std::string PrefixFor(std::string_view uri) {
    const auto [it, added] = FPrefixes.try_emplace(std::string(uri), FPrefixes.size());
    return PrefixOf(it->second);
  }

  // The name of a node with a bound prefix under the prefix of its namespace; as written
  // otherwise. used receives the namespace when it gets a prefix.
  std::string Renamed(TXMLNode element, std::string_view name, std::set<std::string>* used) {
    const std::size_t colon = name.find(':');
    if (colon == std::string_view::npos) return std::string(name);
    const std::string_view prefix = name.substr(0, colon);
    if (prefix == "xml") return std::string(name);
    const std::string_view uri = element.LookupNamespaceURI(prefix);
    if (uri.empty()) return std::string(name);
    if (used != nullptr) used->emplace(uri);
    return PrefixFor(uri) + std::string(name.substr(colon));
  }

  std::string NewName(TXMLNode element) {
    std::set<std::string> used;
    std::string name = Renamed(element, element.NodeName(), &used);
    FPending = std::move(used);
    return name;
  }

  // The attributes of from onto to: as written in verbatim content; otherwise renamed as
  // names are, prefix declarations left out, default namespace declarations kept. False when
  // two come to one name.
  bool CopyAttributes(TXMLNode from, TXMLNode to, bool verbatim) {
    std::set<std::string> used = std::move(FPending);
    FPending.clear();
    std::set<std::string> names;
    const simplerss::TXMLNodeList attributes = from.AttributeNodes();
    for (int i = 0; i < attributes.Count(); ++i) {
      const TXMLNode attribute = attributes.Nodes(i);
      const std::string_view name = attribute.NodeName();
      std::string newName;
      if (verbatim || name == "xmlns") {
        newName = std::string(name);
      } else if (name.starts_with("xmlns:")) {
        continue;
      } else {
        newName = Renamed(from, name, &used);
      }
      if (!names.insert(newName).second) return false;
      to.SetAttribute(newName, attribute.Text());
    }
    if (FDeclarations == TDeclarations::dcUse)
      for (const std::string& uri : used) to.DeclareNamespace(PrefixFor(uri), uri);
    return true;
  }

  // Declares on to, as bound at from, every prefix the content of from uses as written.
  void DeclareWrittenPrefixes(TXMLNode from, TXMLNode to) {
    std::set<std::string> prefixes;
    std::vector<TXMLNode> stack = {from};
    while (!stack.empty()) {
      const TXMLNode node = stack.back();
      stack.pop_back();
      for (TXMLNode child = node.FirstChild(); child; child = child.NextSibling()) {
        if (child.NodeType() != TNodeType::ntElement) continue;
        prefixes.emplace(child.Prefix());
        const simplerss::TXMLNodeList attributes = child.AttributeNodes();
        for (int i = 0; i < attributes.Count(); ++i) prefixes.emplace(attributes.Nodes(i).Prefix());
        stack.push_back(child);
      }
    }
    for (const std::string& prefix : prefixes) {
      if (prefix.empty() || prefix == "xml" || prefix == "xmlns") continue;
      const std::string_view uri = from.LookupNamespaceURI(prefix);
      if (!uri.empty()) to.DeclareNamespace(prefix, uri);
    }
  }

  // A text, CDATA section, comment or processing instruction of the output like node.
  TXMLNode CopyOther(TXMLNode node) {
    const std::string text =
        node.NodeValue().IsNull() ? std::string() : node.NodeValue().AsString();
    switch (node.NodeType()) {
      case TNodeType::ntProcessingInstr:
        return FOut.CreateNode(node.NodeName(), TNodeType::ntProcessingInstr, text);
      case TNodeType::ntCData:
      case TNodeType::ntComment:
        return FOut.CreateNode(text, node.NodeType());
      default:
        return FOut.CreateNode(text, TNodeType::ntText);
    }
  }

  TXMLDocument& FOut;
  TDeclarations FDeclarations;
  std::map<std::string, std::size_t> FPrefixes;
  std::set<std::string> FPending;  // the namespaces the last element's name took a prefix for
};

}  // namespace

std::optional<std::string> RewriteNamespaces(TXMLDocument& document, TDeclarations declarations) {
  const TXMLNode root = document.DocumentElement();
  if (!root) return std::nullopt;
  TXMLDocument out;
  return TRewrite(out, declarations).Run(root);
}

}  // namespace kestrel::fuzz
