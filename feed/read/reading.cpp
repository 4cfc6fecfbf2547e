// One read of a document: failures, warnings, place and the item tables' indexed names.
#include <exception>

#include "feed/feed_component.h"
#include "feed/model/simple_rss_const.h"
#include "feed/read/reading_p.h"
#include "feed/read/tables_p.h"

namespace simplerss {

namespace {

// The names an item's categories are read from, after the rows' and the required ones.
constexpr std::string_view kItemCategory = "category";
constexpr std::string_view kItemSubject = "dc:subject";

}  // namespace

// Returns the exception instead of throwing it, so the caller chooses: ReadRSSDocument throws it
// when no channel can be found, but hands it to Lenient for a missing title, link or description.
ESimpleRSSException RequiredFieldMissing(std::string_view path) {
  std::string message(SimpleRSSConst::RequiredFieldMissing);
  message += path;
  return ESimpleRSSException(message);
}

ESimpleRSSException RequiredFieldMissing(std::string_view parent, std::string_view field) {
  std::string path(parent);
  path += SimpleRSSConst::FieldPathSeparator;
  path += field;
  return RequiredFieldMissing(path);
}

TReading::TReading(TSimpleRSS* simpleRSS, std::vector<std::string>& warnings, bool strict)
    : FSimpleRSS(simpleRSS),
      FWarnings(warnings),
      FStrict(strict),
      FTree(simpleRSS->XMLFile()->DocumentElement(), simpleRSS->DocumentURL(),
            simpleRSS->XMLFile()->OpenElements()) {
  // A prefix nothing declares names as written; a careful reader still says so, once.
  FTree.OnUnboundPrefix([this](std::string_view prefix) {
    // Strict mode throws from inside this callback, so the failure leaves through whichever lookup
    // met the prefix.
    Lenient(ESimpleRSSException("Undeclared namespace prefix '" + std::string(prefix) +
                                "', read as written"));
  });
}

// Defined here because the header only declares TChildNames, which FItemNames owns through
// unique_ptr and must see complete to destroy.
TReading::~TReading() = default;

TRSSChannel* TReading::Channel() const { return FSimpleRSS->Channel(); }

const TChildNames& TReading::ItemNames(const TItemTable& table) {
  for (const TIndexedTable& known : FItemNames) {
    // Compares addresses and sizes, not row contents, so a table's rows must stay in place,
    // unchanged, for the whole read.
    if (known.Rows == table.Rows.data() && known.Count == table.Rows.size() &&
        known.Every == table.Every.data() && known.Required[0] == table.Required[0] &&
        known.Required[1] == table.Required[1])
      return *known.Names;
  }
  // The order fixes each name's index: with 20 rows, the required names are 20 and 21, the
  // category names 22 and 23, and the Every rows start at 24.
  std::vector<std::string_view> names;
  for (const TItemRow& row : table.Rows) names.push_back(row.Name);
  names.push_back(table.Required[0]);
  names.push_back(table.Required[1]);
  names.push_back(kItemCategory);
  names.push_back(kItemSubject);
  for (const TItemRow& row : table.Every) names.push_back(row.Name);
  // The names sit behind a pointer, so references returned earlier survive growth of FItemNames.
  FItemNames.push_back({table.Rows.data(),
                        table.Rows.size(),
                        table.Every.data(),
                        {table.Required[0], table.Required[1]},
                        std::make_unique<TChildNames>(names, table.Rows.size() + 2)});
  return *FItemNames.back().Names;
}

std::string TReading::Place() const {
  // AtChannel clears only the name; the old number stays and is ignored.
  if (FElement.empty()) return "channel";
  return std::string(FElement) + " " + std::to_string(FNumber);
}

void TReading::ItemRead(const TRSSItem& item) {
  // Once stopped, the event is not called again, so a later answer cannot resume the read.
  if (const TItemEvent& event = FSimpleRSS->OnItem(); event && !FStopped)
    FStopped = event(item) == TItemAction::iaStop;
}

void TReading::Lenient(const ESimpleRSSException& failure) {
  if (FStrict) throw failure;
  FWarnings.push_back(Place() + ": " + failure.what());
}

void TReading::Recover(const std::exception& failure) {
  // A bare throw keeps the exception's own type; throwing failure would slice it to
  // std::exception.
  if (FStrict) throw;
  FWarnings.push_back(Place() + ": " + failure.what());
}

}  // namespace simplerss
