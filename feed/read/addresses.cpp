// The readers' addresses: an element's text or attribute resolved against the bases in force
// there, by the rules of the address module.
#include <optional>

#include "feed/model/text.h"
#include "feed/model/uri.h"
#include "feed/read/addresses_p.h"
#include "feed/read/values_p.h"

namespace simplerss {

namespace {

// The base in force at element: its xml:base values resolved one against the other, the
// outermost against the document's address; nothing when there is neither.
std::optional<std::string> BaseAt(TElement element) {
  const std::vector<std::string_view> bases = element.BasesInForce();
  const std::string& documentURL = element.DocumentURL();
  if (bases.empty() && documentURL.empty()) return std::nullopt;
  std::string base = documentURL;
  for (const std::string_view inner : bases)
    base = base.empty() ? std::string(inner) : ResolveURI(base, inner);
  return base;
}

}  // namespace

std::string StatedBase(TElement element) {
  if (element.BasesInForce().empty()) return {};
  return BaseAt(element).value_or(std::string());
}

namespace {

// The attributes of HTML whose value is an address.
constexpr std::string_view kAddressAttributes[] = {
    "action",   "background", "cite",    "classid", "codebase", "data",
    "dynsrc",   "formaction", "href",    "icon",    "longdesc", "lowsrc",
    "manifest", "poster",     "profile", "src",     "usemap",
};

bool IsAddressAttribute(std::string_view name) {
  for (const std::string_view known : kAddressAttributes)
    if (EqualsIgnoreCase(name, known)) return true;
  return false;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// One pass over markup: the value of each address attribute of each tag is handed to
// replace(begin, end), which says what stands there instead (nothing: kept).
template <class TReplace>
std::string EachAddressValue(std::string_view markup, TReplace&& replace) {
  std::string out;
  std::size_t copied = 0;  // markup[0, copied) is in out
  std::size_t at = 0;
  const std::size_t size = markup.size();
  while ((at = markup.find('<', at)) != std::string_view::npos) {
    if (markup.compare(at, 4, "<!--") == 0) {
      const std::size_t end = markup.find("-->", at + 4);
      if (end == std::string_view::npos) break;
      at = end + 3;
      continue;
    }
    ++at;
    if (at >= size || !IsLetter(markup[at])) continue;
    while (at < size && !IsSpace(markup[at]) && markup[at] != '>' && markup[at] != '/') ++at;
    // The attributes, up to the tag's end.
    while (at < size && markup[at] != '>') {
      if (IsSpace(markup[at]) || markup[at] == '/') {
        ++at;
        continue;
      }
      const std::size_t nameStart = at;
      while (at < size && !IsSpace(markup[at]) && markup[at] != '=' && markup[at] != '>' &&
             markup[at] != '/')
        ++at;
      const std::string_view name(markup.data() + nameStart, at - nameStart);
      while (at < size && IsSpace(markup[at])) ++at;
      if (at >= size || markup[at] != '=') continue;
      ++at;
      while (at < size && IsSpace(markup[at])) ++at;
      if (at >= size) break;
      std::size_t begin = at;
      std::size_t end;
      if (markup[at] == '"' || markup[at] == '\'') {
        begin = at + 1;
        end = markup.find(markup[at], begin);
        if (end == std::string_view::npos) break;  // an open quote runs to the end: no value
        at = end + 1;
      } else {
        while (at < size && !IsSpace(markup[at]) && markup[at] != '>') ++at;
        end = at;
      }
      if (!IsAddressAttribute(name)) continue;
      std::optional<std::string> instead =
          replace(std::string_view(markup.data() + begin, end - begin));
      if (!instead) continue;
      out.append(markup.substr(copied, begin - copied));
      out += *instead;
      copied = end;
    }
  }
  if (copied == 0) return {};
  out.append(markup.substr(copied));
  return out;
}

}  // namespace

std::string ResolveMarkupAddresses(std::string markup, TElement element) {
  std::optional<std::string> resolved = ResolvedMarkup(markup, element);
  return resolved ? std::move(*resolved) : std::move(markup);
}

std::optional<std::string> ResolvedMarkup(std::string_view markup, TElement element) {
  if (markup.find('<') == std::string_view::npos) return std::nullopt;
  std::optional<std::optional<std::string>> base;  // found once, at the first relative address
  std::string resolved = EachAddressValue(markup, [&](std::string_view value) {
    const std::string_view address = TrimBlanks(value);
    if (!SchemeOf(address).empty()) return std::optional<std::string>();
    if (!base) base = BaseAt(element);
    if (!*base) return std::optional<std::string>();
    std::string result = ResolveURI(**base, address);
    if (result == value) return std::optional<std::string>();
    return std::optional<std::string>(std::move(result));
  });
  if (resolved.empty()) return std::nullopt;
  return resolved;
}

std::string ReadMarkup(TElement element) {
  return ResolveMarkupAddresses(MarkupText(element), element);
}

TAddress ReadAddress(std::string text, TElement element) {
  TAddress address{std::move(text), {}};
  // The usual case, an absolute address, costs no walk.
  if (!SchemeOf(address.Resolved).empty()) return address;
  const std::optional<std::string> base = BaseAt(element);
  if (!base) return address;
  // Blanks around an address are not part of it (RFC 3986, appendix C).
  std::string resolved = ResolveURI(*base, TrimBlanks(address.Resolved));
  if (resolved != address.Resolved) {
    address.Written = std::move(address.Resolved);
    address.Resolved = std::move(resolved);
  }
  return address;
}

TAddress ReadAddress(TElement element) { return ReadAddress(element.Text(), element); }

TAddress ReadAddress(TAttribute attribute) {
  return ReadAddress(attribute.Text(), attribute.Element());
}

}  // namespace simplerss
