// Reading an amount and its currency out of the price texts a price-comparison service writes
// ("$1,199.00 at 12 stores", "ab 1.199,00 € bei 3 Händlern", "CHF 1'199.00"), so offers can be
// compared, sorted and charted by amount.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrel {

struct TPrice {
  std::int64_t Cents = 0;  // the amount in hundredths of the currency's unit
  std::string Currency;    // ISO 4217 code: "USD", "EUR"
  std::string Written;     // the amount with its currency as the text has it: "$1,199.00"

  bool operator==(const TPrice&) const = default;
  // Same amount in the same currency, however written.
  bool SameAmount(const TPrice& other) const {
    return Cents == other.Cents && Currency == other.Currency;
  }
};

// The first amount in text that has a currency written right before or after it (one blank
// between allowed): a symbol ($ € £ ¥ ₹ ₩ zł Kč, US$ C$ A$ R$, "Fr.") or a three-letter
// upper-case code from a table ("EUR 12,50", "12.50 USD"). "$" is taken as US dollars. Numbers
// without a currency beside them ("at 12 stores") are passed over.
//
// Separators: a blank (also U+00A0, U+202F, U+2009) or an apostrophe (' or ’) groups thousands;
// of "." and ",", the last one is the decimal mark when the other also occurs ("1.199,00",
// "1,199.00"); when only one of them occurs, it groups thousands if it occurs more than once or
// is followed by exactly three digits ("1,199", "1.199.000"), and is the decimal mark otherwise
// ("12,50", "9.9"). ",-" and ",–" after the whole units mean no cents ("12,– €").
//
// nullopt when no amount has a currency beside it, or when the first that has one is
// malformed: groups of other than three digits after a grouping mark, mixed grouping marks,
// more than two decimals, or more than 15 whole digits.
std::optional<TPrice> ParsePrice(std::string_view text);

// The target price a user typed: a price with its currency as ParsePrice reads it, or else a
// bare amount ("1000", "1,000.50") taken in defaultCurrency (an ISO 4217 code that ParsePrice
// knows); its Written text is then the amount followed by a blank and the code ("1000 USD").
// nullopt when neither reads, also for a bare amount without a defaultCurrency.
std::optional<TPrice> ParseTargetPrice(std::string_view text, std::string_view defaultCurrency);

// The order in which to show price texts sorted by amount: indexes into texts, ascending (or
// descending) by amount within each currency, currencies in alphabetical order of their code,
// and texts without a price last whichever the direction. Equal prices keep their order.
std::vector<std::size_t> PriceOrder(const std::vector<std::string>& texts, bool descending);

}  // namespace kestrel
