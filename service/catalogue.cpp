// TCatalogue: the line parser of the data file and keyword matching.
#include "service/catalogue.h"

#include <array>
#include <charconv>
#include <fstream>
#include <istream>
#include <unordered_map>

#include "feed/model/text.h"

namespace kestrel::service {

namespace {

constexpr std::size_t kFieldCount = 5;
// Whole dollars above this would not fit the cents in 64 bits comfortably; no product costs it.
constexpr std::size_t kMaxDollarDigits = 9;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The empty test is needed because find_first_not_of also returns npos for empty text. Signs,
// blanks and points all fail here.
bool AllDigits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// A positive whole number of plain decimal digits that fits an int; 0 for anything else.
int PositiveNumber(std::string_view text) {
  int value = 0;
  if (!AllDigits(text)) return 0;
  // AllDigits has already ruled out a minus sign, which from_chars would accept. A number too
  // large for int sets error and so gives 0, while leading zeros pass: "007" is 7.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() ? value : 0;
}

// "1199.00" or "1199" in cents; -1 when the text is no such amount.
long long PriceInCents(std::string_view text) {
  // "1199.00" splits into "1199" and "00" and gives 119900. Without a point, substr(0, npos) takes
  // the whole text as dollars. ".50" fails for its empty dollars, "12.5" for its single cents
  // digit.
  const std::size_t point = text.find('.');
  const std::string_view dollars = text.substr(0, point);
  const std::string_view cents = point == std::string_view::npos ? "00" : text.substr(point + 1);
  if (!AllDigits(dollars) || dollars.size() > kMaxDollarDigits || cents.size() != 2 ||
      !AllDigits(cents))
    return -1;
  // stoll cannot throw here: both parts are digits only, and the dollars have at most
  // kMaxDollarDigits of them.
  return std::stoll(std::string(dollars)) * 100 + std::stoll(std::string(cents));
}

// Empty fields are kept, so "a\t\tb" gives three and a trailing tab adds an empty last one;
// ParseProduct's count relies on this. The views point into line's characters and must not outlive
// them.
std::vector<std::string_view> SplitFields(std::string_view line) {
  std::vector<std::string_view> fields;
  for (std::size_t start = 0;;) {
    const std::size_t tab = line.find('\t', start);
    // At the last field tab is npos; the count is then still huge and substr cuts it to the end of
    // the line.
    fields.push_back(line.substr(start, tab - start));
    if (tab == std::string_view::npos) return fields;
    start = tab + 1;
  }
}

// The product on one line; throws ECatalogueError with the problem alone (no place).
TProduct ParseProduct(std::string_view line) {
  const auto fields = SplitFields(line);
  if (fields.size() != kFieldCount)
    throw ECatalogueError(
        "expected 5 tab-separated fields (id, category, name, price, stores), "
        "found " +
        std::to_string(fields.size()));
  TProduct product;
  product.Id = PositiveNumber(fields[0]);
  if (product.Id == 0)
    throw ECatalogueError("id '" + std::string(fields[0]) + "' is not a positive whole number");
  const std::array<std::pair<const char*, std::string_view>, 2> texts = {
      {{"category", fields[1]}, {"name", fields[2]}}};
  for (const auto& [what, text] : texts) {
    // Testing for words rather than for length also refuses a field of blanks only. The text
    // itself is stored untrimmed.
    if (SplitWords(text).empty()) throw ECatalogueError(std::string("the ") + what + " is empty");
    if (!simplerss::IsValidUtf8(text))
      throw ECatalogueError(std::string("the ") + what + " is not valid UTF-8");
  }
  product.Category = fields[1];
  product.Name = fields[2];
  product.PriceCents = PriceInCents(fields[3]);
  if (product.PriceCents < 0)
    throw ECatalogueError("price '" + std::string(fields[3]) +
                          "' is not an amount in dollars such as 1199.00");
  product.Stores = PositiveNumber(fields[4]);
  if (product.Stores == 0)
    throw ECatalogueError("store count '" + std::string(fields[4]) +
                          "' is not a positive whole number");
  return product;
}

bool Contains(const std::string& folded, const std::string& word) {
  return folded.find(word) != std::string::npos;
}

}  // namespace

TCatalogue TCatalogue::Parse(std::istream& in, const std::string& source) {
  TCatalogue catalogue;
  std::unordered_map<int, int> lineOfId;
  std::string line;
  // Skipped lines count too, so number matches what an editor shows.
  for (int number = 1; std::getline(in, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // The word test comes first because front() on an empty line is undefined. "#" marks a comment
    // only in the first column.
    if (SplitWords(line).empty() || line.front() == '#') continue;
    try {
      TProduct product = ParseProduct(line);
      // When the id is taken, emplace leaves the old entry alone, so known gives the line that
      // used it first.
      const auto [known, added] = lineOfId.emplace(product.Id, number);
      if (!added)
        throw ECatalogueError("id " + std::to_string(product.Id) + " is already used on line " +
                              std::to_string(known->second));
      catalogue.FProducts.push_back(std::move(product));
    } catch (const ECatalogueError& error) {
      // Both ParseProduct's errors and the duplicate id above arrive without a place; it is added
      // here once.
      throw ECatalogueError(source + ":" + std::to_string(number) + ": " + error.what());
    }
  }
  // getline ends the loop on a read error just as at the end of the file; without this check a
  // half-read catalogue would pass as whole.
  if (in.bad()) throw ECatalogueError("Cannot read " + source);
  return catalogue;
}

TCatalogue TCatalogue::Load(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ECatalogueError("Cannot read " + path.string());
  return Parse(in, path.string());
}

// The pointer refers into FProducts, so it is valid only while this catalogue lives and is not
// changed. Match's results are bound the same way.
const TProduct* TCatalogue::Find(int id) const {
  for (const auto& product : FProducts)
    if (product.Id == id) return &product;
  return nullptr;
}

std::vector<const TProduct*> TCatalogue::Match(std::string_view keywords, std::size_t limit) const {
  std::vector<std::string> words;
  for (const auto word : SplitWords(keywords)) words.push_back(FoldCase(word));
  std::vector<const TProduct*> found;
  // Without this return, all would stay true for each product and blank keywords would match
  // everything.
  if (words.empty()) return found;
  for (const auto& product : FProducts) {
    // Checked before the product is tested, so a limit of 0 gives an empty result.
    if (found.size() >= limit) break;
    const std::string name = FoldCase(product.Name);
    const std::string category = FoldCase(product.Category);
    bool all = true;
    // A word may match inside a longer one ("top" finds "laptop"), and some words may be found in
    // the name and others in the category.
    for (const auto& word : words) all = all && (Contains(name, word) || Contains(category, word));
    if (all) found.push_back(&product);
  }
  return found;
}

std::vector<std::string_view> SplitWords(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && IsBlank(text[at])) ++at;
    const std::size_t start = at;
    while (at < text.size() && !IsBlank(text[at])) ++at;
    // After trailing blanks start equals the text's size, and no empty word is added.
    if (at > start) words.push_back(text.substr(start, at - start));
  }
  return words;
}

std::string FoldCase(std::string_view text) {
  std::string folded(text);
  for (std::size_t i = 0; i < folded.size(); ++i) {
    // Plain char may be signed, which would make bytes from 0x80 up negative and break the
    // comparisons below.
    const auto byte = static_cast<unsigned char>(folded[i]);
    if (byte < 0x80) {
      folded[i] = simplerss::ToLowerAscii(folded[i]);
    } else if (byte == 0xC3 && i + 1 < folded.size()) {
      // U+00C0..U+00DE are C3 80..C3 9E; their small letters are 0x20 further on.
      const auto next = static_cast<unsigned char>(folded[i + 1]);
      // "É" is C3 89 and becomes C3 A9, "é". C3 97 is the multiplication sign, which has no small
      // letter. The length never changes.
      if (next >= 0x80 && next <= 0x9E && next != 0x97)
        folded[i + 1] = static_cast<char>(next + 0x20);
      ++i;
    }
  }
  return folded;
}

}  // namespace kestrel::service
