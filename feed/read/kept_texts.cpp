// The texts of the items a read keeps, taken from the document without a temporary copy where
// it holds them whole.
#include "feed/model/text.h"
#include "feed/model/uri.h"
#include "feed/read/addresses_p.h"
#include "feed/read/kept_texts_p.h"
#include "feed/read/values_p.h"

namespace simplerss {

TText TKeep::Text(TElement element) const {
  if (const std::optional<std::string_view> text = element.TextView()) return (*this)(*text);
  return (*this)(element.Text());
}

TText TKeep::Trimmed(TElement element) const {
  if (const std::optional<std::string_view> text = element.TextView())
    return (*this)(TrimBlanks(*text));
  return (*this)(TrimmedText(element));
}

TText TKeep::Markup(TElement element) const {
  if (!element.HasChildElement()) {
    if (const std::optional<std::string_view> text = element.TextView()) {
      std::optional<std::string> resolved = ResolvedMarkup(*text, element);
      return (*this)(resolved ? std::string_view(*resolved) : *text);
    }
  }
  return (*this)(ReadMarkup(element));
}

TKeptAddress TKeep::Address(std::string_view text, TElement element) const {
  // The usual case, an absolute address, is kept as written.
  if (!SchemeOf(text).empty()) return {(*this)(text), {}};
  TAddress address = ReadAddress(std::string(text), element);
  return {(*this)(address.Resolved), (*this)(address.Written)};
}

TKeptAddress TKeep::Address(TElement element) const {
  if (const std::optional<std::string_view> text = element.TextView())
    return Address(*text, element);
  return Address(element.Text(), element);
}

TKeptAddress TKeep::Address(TAttribute attribute) const {
  return Address(attribute.Value(), attribute.Element());
}

}  // namespace simplerss
