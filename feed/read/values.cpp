// Texts, numbers and dates as readers take them from elements and attributes.
#include "feed/model/simple_rss_const.h"
#include "feed/model/text.h"
#include "feed/read/tables_p.h"
#include "feed/read/values_p.h"

namespace simplerss {

namespace {

constexpr const char* kNotSingleText = "Element does not contain a single text node";
// An empty number and a missing required attribute or child are both reported as a null
// conversion; only the target type in the message differs.
constexpr const char* kNullInteger = "Could not convert variant of type (Null) into type (Integer)";
constexpr const char* kNullString = "Could not convert variant of type (Null) into type (String)";

std::string Trimmed(std::string text) {
  const std::string_view kept = TrimBlanks(text);
  // The kept view points into text, so the trimmed part is copied to a new string before text is
  // replaced. Equal sizes mean nothing was cut, and text goes back without that copy.
  if (kept.size() != text.size()) text = std::string(kept);
  return text;
}

// The number text: throws for an empty one.
std::string NumberText(std::string text) {
  text = Trimmed(std::move(text));
  // Tested after trimming, so a number field holding only blanks fails as null, not as an invalid
  // integer.
  if (text.empty()) throw EVariantTypeCastError(kNullInteger);
  return text;
}

// convert(text()); a failure's message is prefixed by field.
template <class TText, class TConvert>
auto NamedNumber(const std::string& field, TText text, TConvert convert) {
  // The text is fetched inside the try, so a failure to get it, such as ElementNumberText's, is
  // named by field just like a failed conversion. Each handler throws its own type again, so
  // callers can still tell the kinds apart.
  try {
    return convert(NumberText(text()));
  } catch (const EXMLDocError& failure) {
    throw EXMLDocError(field + ": " + failure.what());
  } catch (const EVariantTypeCastError& failure) {
    throw EVariantTypeCastError(field + ": " + failure.what());
  } catch (const EConvertError& failure) {
    throw EConvertError(field + ": " + failure.what());
  }
}

// The field an attribute is, as messages name it: "enclosure -> length".
std::string FieldName(TAttribute attribute) {
  std::string name(attribute.Element().Name());
  name += SimpleRSSConst::FieldPathSeparator;
  name += attribute.Name();
  return name;
}

std::string ElementNumberText(TElement element) {
  // A ttl holding 6 and then a child element is refused here, before its text is looked at.
  if (element.HasChildElement()) throw EXMLDocError(kNotSingleText);
  return element.Text();
}

[[noreturn]] void NotADate(std::string_view text) {
  throw EConvertError("'" + std::string(text) + "' is not a valid date and time");
}

}  // namespace

std::string TrimmedText(TElement element) { return Trimmed(element.Text()); }

std::string MarkupText(TElement element) {
  return element.HasChildElement() ? element.InnerMarkup() : element.Text();
}

std::string_view RequiredAttributeValue(TElement element, std::string_view name) {
  const TAttribute attribute = element.Attribute(name);
  if (!attribute) throw EVariantTypeCastError(kNullString);
  return attribute.Value();
}

// The copy does not depend on the document's lifetime, unlike the view it is made from.
std::string RequiredAttributeText(TElement element, std::string_view name) {
  return std::string(RequiredAttributeValue(element, name));
}

std::string RequiredChildText(TElement element, std::string_view name) {
  const TElement child = FindChild(element, name);
  if (!child) throw EVariantTypeCastError(kNullString);
  return child.Text();
}

// An absent attribute and an empty one look the same to the caller.
std::string AttributeText(TElement element, std::string_view name) {
  const TAttribute attribute = element.Attribute(name);
  return attribute ? attribute.Text() : std::string();
}

int Number(TElement element) {
  return NamedNumber(
      std::string(element.Name()), [&] { return ElementNumberText(element); },
      [](const std::string& text) { return StrToInt(text); });
}

int Number(TAttribute attribute) {
  return NamedNumber(
      FieldName(attribute), [&] { return attribute.Text(); },
      [](const std::string& text) { return StrToInt(text); });
}

// Differs from the int overload only in the conversion, so a length of 3000000000 is accepted
// here.
std::int64_t Number64(TAttribute attribute) {
  return NamedNumber(
      FieldName(attribute), [&] { return attribute.Text(); },
      [](const std::string& text) { return StrToInt64(text); });
}

std::optional<std::int64_t> ByteCount(std::string_view text) {
  // At most 18 digits pass, and 999999999999999999 fits in 64 bits, so stoll cannot overflow.
  // Signs and blanks are refused too, so the count is never negative.
  if (text.empty() || text.size() >= 19 || text.find_first_not_of("0123456789") != text.npos)
    return std::nullopt;
  return std::stoll(std::string(text));
}

namespace {

// The element's text as a view: into the document when it is one node, else into joined.
std::string_view TextOf(TElement element, std::string& joined) {
  // The result may point into joined, so the caller's string must outlive the view.
  if (const std::optional<std::string_view> text = element.TextView()) return *text;
  joined = element.Text();
  return joined;
}

}  // namespace

void ReadRFC822Date(TElement element, TRFC822DateTime* date) {
  std::string joined;
  const std::string_view text = TextOf(element, joined);
  // The blank test comes first, so the parser never sees a blank text.
  if (!TrimBlanks(text).empty() && !date->ParseRFC822(text)) NotADate(text);
}

void ReadW3CDate(TElement element, TRFC822DateTime* date) {
  std::string joined;
  const std::string_view text = TextOf(element, joined);
  if (!TrimBlanks(text).empty() && !date->ParseISO8601(text)) NotADate(text);
}

}  // namespace simplerss
