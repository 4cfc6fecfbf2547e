// ParsePrice: the amount's digits and marks, then the currency beside it.
#include "app/core/price.h"

#include <algorithm>
#include <array>
#include <vector>

namespace kestrel {

namespace {

// ---------------------------------------------------------------------------------------------
// Marks between digits

enum class TMark { Blank, Apostrophe, Dot, Comma };

// Several spellings share one TMark, so an amount grouped with a plain blank and a no-break space
// still counts as grouped by one mark.
struct TMarkSpelling {
  std::string_view Text;
  TMark Mark;
};

constexpr std::array<TMarkSpelling, 8> kMarks = {{
    {" ", TMark::Blank},
    {"\u00A0", TMark::Blank},  // no-break space
    {"\u202F", TMark::Blank},  // narrow no-break space (French, Swiss)
    {"\u2009", TMark::Blank},  // thin space
    {"'", TMark::Apostrophe},
    {"\u2019", TMark::Apostrophe},
    {".", TMark::Dot},
    {",", TMark::Comma},
}};

// Blanks allowed between the currency and the amount.
constexpr std::array<std::string_view, 3> kBlanks = {" ", "\u00A0", "\u202F"};

// "12,-" and "12,–": whole units, no cents.
constexpr std::array<std::string_view, 4> kNoCents = {",-", ",\u2013", ".-", ".\u2013"};

// The largest amount let through, 15 nines and 99 cents, is just under 10^17 cents, while a signed
// 64-bit integer holds about 9.2 * 10^18.
constexpr std::size_t kMaxWholeDigits = 15;  // keeps the cents inside 64 bits

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool IsLetter(char c) { return IsUpper(c) || (c >= 'a' && c <= 'z'); }

// The result points into kMarks and so stays valid after the call. At the end of the text no
// spelling matches and it is null; at must not lie past the end.
const TMarkSpelling* MarkAt(std::string_view text, std::size_t at) {
  for (const TMarkSpelling& mark : kMarks)
    if (text.substr(at).starts_with(mark.Text)) return &mark;
  return nullptr;
}

// The digits and marks of one amount as they stand in the text.
struct TNumber {
  // Byte offsets into the scanned text, End being one past the last byte. End includes a closing
  // ",-".
  std::size_t Begin = 0, End = 0;
  // Views into the scanned text, which must outlive them. There is one group more than there are
  // marks.
  std::vector<std::string_view> Groups;  // runs of digits
  std::vector<TMark> Marks;              // Marks[i] stands between Groups[i] and Groups[i + 1]
  bool NoCents = false;                  // ended in ",-"
};

// text[begin] must be a digit, so that no group is empty; Cents reads the first digit of the
// fraction unchecked.
TNumber ScanNumber(std::string_view text, std::size_t begin) {
  TNumber number;
  number.Begin = begin;
  std::size_t at = begin;
  for (;;) {
    const std::size_t digits = at;
    while (at < text.size() && IsDigit(text[at])) ++at;
    number.Groups.push_back(text.substr(digits, at - digits));
    const TMarkSpelling* mark = MarkAt(text, at);
    // A mark belongs to the amount only when a digit follows it, so in "$1,299.00, now" the last
    // comma stays outside. The length is tested before the digit is read.
    if (!mark || at + mark->Text.size() >= text.size() || !IsDigit(text[at + mark->Text.size()]))
      break;
    number.Marks.push_back(mark->Mark);
    at += mark->Text.size();
  }
  for (std::string_view noCents : kNoCents) {
    if (text.substr(at).starts_with(noCents)) {
      number.NoCents = true;
      // End must pass the ",-", or CurrencyAfter would not find the currency in "12,- €".
      at += noCents.size();
      break;
    }
  }
  number.End = at;
  return number;
}

// Index into Marks of the decimal mark, or -1 when the amount has none.
int DecimalMark(const TNumber& number) {
  // With ",-" at the end, all earlier marks can only group digits: "1.299,-" is 1299 whole units.
  if (number.Marks.empty() || number.NoCents) return -1;
  const TMark last = number.Marks.back();
  if (last != TMark::Dot && last != TMark::Comma) return -1;
  const TMark other = last == TMark::Dot ? TMark::Comma : TMark::Dot;
  const auto& marks = number.Marks;
  const int lastIndex = static_cast<int>(marks.size()) - 1;
  // When both dot and comma occur, the last mark is the decimal one: "1,299.00" and "1.299,00"
  // both give index 1.
  if (std::find(marks.begin(), marks.end(), other) != marks.end()) return lastIndex;
  // A mark that repeats groups thousands, as in "1.234.567".
  if (std::count(marks.begin(), marks.end(), last) > 1) return -1;
  // A single dot or comma is judged by the digits after it: three make it a thousands mark, so
  // "1.299" is 1299, while "12.50" has cents.
  return number.Groups.back().size() == 3 ? -1 : lastIndex;
}

// The amount in cents, or nullopt when the digits and marks do not make one.
std::optional<std::int64_t> Cents(const TNumber& number) {
  const int decimal = DecimalMark(number);
  // Groups up to the decimal mark are whole units: in "1,299.00" the mark at index 1 leaves two,
  // "1" and "299".
  const std::size_t wholeGroups = decimal < 0 ? number.Groups.size() : std::size_t(decimal) + 1;
  std::string whole;
  for (std::size_t i = 0; i < wholeGroups; ++i) {
    const std::string_view group = number.Groups[i];
    // Each group after the first needs exactly three digits and the same mark before it, so
    // "1,23,456" and "1.234 567" are refused.
    if (i > 0 && (group.size() != 3 || number.Marks[i - 1] != number.Marks[0])) return {};
    if (i == 0 && wholeGroups > 1 && group.size() > 3) return {};
    whole += group;
  }
  if (whole.size() > kMaxWholeDigits) return {};
  std::int64_t cents = 0;
  for (const char digit : whole) cents = cents * 10 + (digit - '0');
  cents *= 100;
  if (decimal >= 0) {
    const std::string_view fraction = number.Groups.back();
    if (fraction.size() > 2) return {};
    // A single digit means tenths: "12.5" gives 1200 + 50 = 1250 cents.
    cents += (fraction[0] - '0') * 10 + (fraction.size() == 2 ? fraction[1] - '0' : 0);
  }
  return cents;
}

// ---------------------------------------------------------------------------------------------
// Currencies

struct TSymbol {
  std::string_view Text;
  std::string_view Code;
};

// Longer spellings first, so "US$" is found before "$".
constexpr std::array<TSymbol, 13> kSymbols = {{
    {"US$", "USD"},
    {"Fr.", "CHF"},
    {"C$", "CAD"},
    {"A$", "AUD"},
    {"R$", "BRL"},
    {"z\u0142", "PLN"},
    {"K\u010D", "CZK"},
    {"$", "USD"},
    {"\u20AC", "EUR"},
    {"\u00A3", "GBP"},
    {"\u00A5", "JPY"},
    {"\u20B9", "INR"},
    {"\u20A9", "KRW"},
}};

// Codes recognised when written out; a table, so "2 USB ports" is not a price in "USB".
constexpr std::array<std::string_view, 24> kCodes = {
    "AUD", "BRL", "CAD", "CHF", "CNY", "CZK", "DKK", "EUR", "GBP", "HKD", "HUF", "INR",
    "JPY", "KRW", "MXN", "NOK", "NZD", "PLN", "SEK", "SGD", "TRY", "USD", "ZAR", "RUB"};

// The comparison is case-sensitive, so "usd" is not a code.
bool IsCode(std::string_view word) {
  return std::find(kCodes.begin(), kCodes.end(), word) != kCodes.end();
}

// CurrencyBefore sets Begin and CurrencyAfter sets End; ParsePrice fills in the other from the
// number, so that the range covers currency and amount.
struct TCurrency {
  std::string_view Code;
  std::size_t Begin = 0, End = 0;  // the currency, blank between and amount
};

// At most one blank is skipped, here and in SkipBlankForward; a currency two blanks away is not
// found.
std::size_t SkipBlankBackward(std::string_view text, std::size_t end) {
  for (std::string_view blank : kBlanks)
    if (text.substr(0, end).ends_with(blank)) return end - blank.size();
  return end;
}

std::size_t SkipBlankForward(std::string_view text, std::size_t at) {
  for (std::string_view blank : kBlanks)
    if (text.substr(at).starts_with(blank)) return at + blank.size();
  return at;
}

std::optional<TCurrency> CurrencyBefore(std::string_view text, std::size_t amountBegin) {
  const std::size_t end = SkipBlankBackward(text, amountBegin);
  const std::string_view before = text.substr(0, end);
  for (const TSymbol& symbol : kSymbols)
    if (before.ends_with(symbol.Text)) return TCurrency{symbol.Code, end - symbol.Text.size()};
  // A letter directly before the code makes it part of a longer word. The test for end == 3 keeps
  // end - 4 from wrapping below zero.
  if (end >= 3 && IsCode(before.substr(end - 3)) && (end == 3 || !IsLetter(before[end - 4])))
    return TCurrency{before.substr(end - 3), end - 3};
  return {};
}

std::optional<TCurrency> CurrencyAfter(std::string_view text, std::size_t amountEnd) {
  const std::size_t at = SkipBlankForward(text, amountEnd);
  const std::string_view after = text.substr(at);
  for (const TSymbol& symbol : kSymbols)
    if (after.starts_with(symbol.Text)) return TCurrency{symbol.Code, 0, at + symbol.Text.size()};
  // The letter test keeps "EUROS" from being read as "EUR".
  if (after.size() >= 3 && IsCode(after.substr(0, 3)) && (after.size() == 3 || !IsLetter(after[3])))
    return TCurrency{after.substr(0, 3), 0, at + 3};
  return {};
}

}  // namespace

// Tries each number in turn until one has a currency beside it. In "at 12 stores: 999,00 €" the 12
// is passed over, and the result is 99900 cents, "EUR", written "999,00 €".
std::optional<TPrice> ParsePrice(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    if (!IsDigit(text[at])) {
      ++at;
      continue;
    }
    const TNumber number = ScanNumber(text, at);
    // Moving on before the currency is looked up lets the continue below resume after this number.
    at = number.End;
    // The currency in front wins over one behind: "$12 EUR" is 12 USD.
    std::optional<TCurrency> currency = CurrencyBefore(text, number.Begin);
    if (currency) {
      currency->End = number.End;
    } else if ((currency = CurrencyAfter(text, number.End))) {
      currency->Begin = number.Begin;
    } else {
      continue;  // a count ("at 12 stores"), not a price
    }
    const std::optional<std::int64_t> cents = Cents(number);
    // A malformed amount with a currency ends the search; a later price in the text is not tried.
    if (!cents) return std::nullopt;
    return TPrice{*cents, std::string(currency->Code),
                  std::string(text.substr(currency->Begin, currency->End - currency->Begin))};
  }
  return std::nullopt;
}

std::optional<TPrice> ParseTargetPrice(std::string_view text, std::string_view defaultCurrency) {
  // A currency in the text wins over the default. With "USD" as default, "800" is parsed again as
  // "800 USD", while "800 EUR" stays in EUR.
  if (std::optional<TPrice> price = ParsePrice(text)) return price;
  if (defaultCurrency.empty()) return std::nullopt;
  return ParsePrice(std::string(text) + " " + std::string(defaultCurrency));
}

std::vector<std::size_t> PriceOrder(const std::vector<std::string>& texts, bool descending) {
  // Parsed once up front, since the sort compares the same texts many times.
  std::vector<std::optional<TPrice>> prices;
  prices.reserve(texts.size());
  for (const std::string& text : texts) prices.push_back(ParsePrice(text));
  std::vector<std::size_t> order(texts.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Stable, so equal prices and texts without a price keep their given order. Ascending, "$20",
  // "none", "€10", "$5" gives 2, 3, 0, 1.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    const auto& left = prices[a];
    const auto& right = prices[b];
    // Texts without a price go last in both directions. Two of them compare as equal, as the sort
    // needs a strict order.
    if (!left || !right) return left.has_value() && !right.has_value();
    // Amounts in different currencies are not compared; the codes order them alphabetically, even
    // when descending.
    if (left->Currency != right->Currency) return left->Currency < right->Currency;
    return descending ? right->Cents < left->Cents : left->Cents < right->Cents;
  });
  return order;
}

}  // namespace kestrel
