// Where the parse of a broken document stopped (see xml_recovery_p.h): the start tags not yet
// closed there, found by one scan of the text the parser accepted, matched with the tree.
#include <algorithm>

#include "feed/xml/xml_recovery_p.h"
#include "feed/xml/xml_tree_p.h"

namespace simplerss::xml {

namespace {

// The root element: the first top-level element (a later one is an error of its own).
pugi::xml_node RootOf(const pugi::xml_document& document) {
  for (pugi::xml_node child : document.children())
    if (child.type() == pugi::node_element && !IsHolder(child)) return child;
  return {};
}

pugi::xml_node LastChildElement(pugi::xml_node element) {
  pugi::xml_node child = element.last_child();
  while (child && child.type() != pugi::node_element) child = child.previous_sibling();
  return child;
}

// The offsets of the '<' of the start tags in text[start, text.size()) that no end tag closes
// there, outermost first. The text is well-formed (the parser read it), so markup is found
// by its first characters alone; comments, CDATA sections, processing instructions and
// quoted attribute values are passed over whole, since they may hold '<' and '>'.
std::vector<std::size_t> UnclosedStartTags(std::string_view text, std::size_t start) {
  std::vector<std::size_t> open;
  std::size_t pos = start;
  const auto passPast = [&](std::string_view end, std::size_t from) {
    const std::size_t at = text.find(end, pos + from);
    pos = at == std::string_view::npos ? text.size() : at + end.size();
  };
  while ((pos = text.find('<', pos)) != std::string_view::npos) {
    const std::string_view rest = text.substr(pos);
    if (rest.starts_with("<!--")) {
      passPast("-->", 4);
    } else if (rest.starts_with("<![CDATA[")) {
      passPast("]]>", 9);
    } else if (rest.starts_with("<?")) {
      passPast("?>", 2);
    } else if (rest.starts_with("</")) {
      const std::size_t end = text.find('>', pos);
      if (end == std::string_view::npos) break;  // an end tag cut short closes nothing
      if (!open.empty()) open.pop_back();
      pos = end + 1;
    } else if (rest.starts_with("<!")) {
      passPast(">", 2);
    } else {
      std::size_t i = pos + 1;
      for (char quote = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quote != 0) {
          if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
          quote = c;
        } else if (c == '>') {
          break;
        }
      }
      if (i == text.size() || text[i - 1] != '/') open.push_back(pos);
      pos = i + 1;
    }
  }
  return open;
}

}  // namespace

std::optional<std::vector<pugi::xml_node>> OpenElements(const pugi::xml_document& document,
                                                        std::string_view text, std::size_t stop) {
  std::vector<pugi::xml_node> open;
  const pugi::xml_node root = RootOf(document);
  // An element's name lies in the parsed text just after its '<'.
  const auto startOf = [](pugi::xml_node element) {
    const std::ptrdiff_t name = element.offset_debug();
    return name > 0 ? static_cast<std::size_t>(name - 1) : std::string_view::npos;
  };
  if (!root || startOf(root) >= text.size()) return std::nullopt;
  // The character at stop is read too: a document that ends without its last end tags is
  // reported at its last character, which the parser has read (the ">" of "</item>").
  const std::vector<std::size_t> unclosed =
      UnclosedStartTags(text.substr(0, std::min(stop + 1, text.size())), startOf(root));
  pugi::xml_node element = root;
  for (const std::size_t start : unclosed) {
    if (!element || startOf(element) != start) break;
    open.push_back(element);
    element = LastChildElement(element);
  }
  return open;
}

bool HoldsCompleteElement(const pugi::xml_document& document,
                          const std::vector<pugi::xml_node>& open) {
  if (open.empty()) return static_cast<bool>(RootOf(document));
  for (std::size_t i = 0; i < open.size(); ++i) {
    const pugi::xml_node first =
        open[i].find_child([](pugi::xml_node child) { return child.type() == pugi::node_element; });
    if (first && (i + 1 == open.size() || first != open[i + 1])) return true;
  }
  return false;
}

}  // namespace simplerss::xml
