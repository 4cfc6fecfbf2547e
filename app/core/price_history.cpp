// TPriceHistory over the SQLite layer: the schema, its migration, and going on in memory when
// the database cannot be used (a damaged one set aside).
#include "app/core/price_history.h"

#include <sqlite3.h>

#include <ctime>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "app/core/app_paths.h"
#include "app/core/file_io.h"
#include "app/core/offer_link.h"
#include "app/core/sqlite_database.h"

namespace kestrel {

namespace {

// How long a write waits for another connection's lock before the database counts as locked.
// Short, since the wait blocks the window.
constexpr int kBusyTimeoutMs = 100;
// How long the open waits: another program that reads or writes the file for a moment (a
// backup, a look with the sqlite3 shell) is waited for, once per run.
constexpr int kOpenBusyTimeoutMs = 2000;

enum class TTrouble { Damaged, Locked, Unwritable, Newer, Other };

// The database was written by a later version of the program.
class ENewerSchema : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

TTrouble TroubleOf(const std::exception& failure) {
  if (dynamic_cast<const ENewerSchema*>(&failure)) return TTrouble::Newer;
  const auto* sqlite = dynamic_cast<const ESqliteError*>(&failure);
  if (!sqlite) return TTrouble::Other;
  switch (sqlite->Code & 0xFF) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
      return TTrouble::Damaged;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return TTrouble::Locked;
    case SQLITE_FULL:
    case SQLITE_IOERR:
    case SQLITE_READONLY:
      return TTrouble::Unwritable;
    default:
      return TTrouble::Other;
  }
}

// ---------------------------------------------------------------------------------------------
// Schema

// The two tables keyed by service and watch, under the name given (the migration builds them
// beside the old ones first).
std::string WatchesTable(std::string_view name) {
  // SQLite cannot bind a table name as a parameter, so it is joined into the text; callers pass
  // fixed names. The two check times are NULL in a row that SetTarget made before the first check.
  // Migrate copies into this table by position, so its SELECT must follow the column order.
  return "CREATE TABLE " + std::string(name) + R"((
  service TEXT NOT NULL,
  watch TEXT NOT NULL,
  first_checked INTEGER,
  last_checked INTEGER,
  etag TEXT NOT NULL DEFAULT '',
  last_modified TEXT NOT NULL DEFAULT '',
  target_text TEXT,
  target_cents INTEGER,
  target_currency TEXT,
  PRIMARY KEY(service, watch));
)";
}

std::string OffersTable(std::string_view name) {
  // amount_cents and currency are both NULL when ParsePrice could not read price_text. The UNIQUE
  // constraint also provides the index for the lookups by service, watch and link.
  return "CREATE TABLE " + std::string(name) + R"((
  id INTEGER PRIMARY KEY,
  service TEXT NOT NULL,
  watch TEXT NOT NULL,
  link TEXT NOT NULL,
  description TEXT NOT NULL,
  price_text TEXT NOT NULL,
  amount_cents INTEGER,
  currency TEXT,
  first_seen INTEGER NOT NULL,
  last_seen INTEGER NOT NULL,
  in_feed INTEGER NOT NULL DEFAULT 1,
  UNIQUE(service, watch, link));
)";
}

const std::string& Schema() {
  // user_version is set in the same script as the tables. Prepare runs it in one transaction, so a
  // file never carries the version without the tables.
  static const std::string schema = WatchesTable("watches") + OffersTable("offers") + R"(
CREATE TABLE price_changes(
  id INTEGER PRIMARY KEY,
  offer_id INTEGER NOT NULL REFERENCES offers(id) ON DELETE CASCADE,
  seen_at INTEGER NOT NULL,
  price_text TEXT NOT NULL,
  amount_cents INTEGER,
  currency TEXT);
CREATE INDEX price_changes_by_offer ON price_changes(offer_id, seen_at);
PRAGMA user_version = 2;
)";
  return schema;
}

// Version 1 to 2, inside a transaction with foreign keys off (so dropping the old offers keeps
// their price changes): the tables gain the service, which ?1 gives. Links are resolved after.
const std::string& MigrateTables() {
  static const std::string tables = WatchesTable("watches_v2") + OffersTable("offers_v2");
  return tables;
}
// The old tables go first because a rename needs the name to be free. price_changes refers to
// offers by name and so ends up pointing at the new table.
constexpr const char* kMigrateSwap = R"(
DROP TABLE watches;
DROP TABLE offers;
ALTER TABLE watches_v2 RENAME TO watches;
ALTER TABLE offers_v2 RENAME TO offers;
PRAGMA user_version = 2;
)";

// The service as the key holds it: without trailing "/", as DealRequestUrl ignores them.
std::string ServiceOf(std::string service) {
  while (!service.empty() && service.back() == '/') service.pop_back();
  // "a", "a/" and "a//" all give "a". Methods that take a key pass its service through here, as
  // the constructor does with the legacy service; otherwise one service could have several
  // separate histories.
  return service;
}

// The int arguments are column indexes from 0, and row must stand on a result. The cents column
// alone decides whether there is a price, since cents and currency are written as a pair.
std::optional<TPrice> PriceOf(const TStatement& row, int cents, int currency, int written) {
  if (row.IsNull(cents)) return std::nullopt;
  return TPrice{row.Int(cents), row.Text(currency), row.Text(written)};
}

std::optional<std::int64_t> CentsOf(const std::optional<TPrice>& price) {
  return price ? std::optional(price->Cents) : std::nullopt;
}
std::optional<std::string> CurrencyOf(const std::optional<TPrice>& price) {
  return price ? std::optional(price->Currency) : std::nullopt;
}

const char* const kInMemory =
    " Until Kestrel is started again, price history is kept in memory only.";

}  // namespace

// ---------------------------------------------------------------------------------------------
// The connection

struct TPriceHistory::TDatabase : TSqliteDatabase {
  TDatabase(const std::string& name, int busyTimeoutMs) : TSqliteDatabase(name, busyTimeoutMs) {}

  // The schema version; throws ENewerSchema for one of a later version.
  std::int64_t CheckVersion() {
    // user_version is 0 in a database where it was never set, which is how Prepare recognises a
    // new one.
    TStatement version(*this, "PRAGMA user_version");
    version.Step();
    const std::int64_t found = version.Int(0);
    if (found > kSchemaVersion)
      throw ENewerSchema("it was written by a later version of Kestrel (schema " +
                         std::to_string(found) + ")");
    return found;
  }

  // Creates the schema in a new database.
  void Prepare() {
    // SQLite keeps this setting per connection, so each one must switch it on for the ON DELETE
    // CASCADE of price_changes to work. It has no effect inside a transaction and therefore comes
    // first.
    Exec("PRAGMA foreign_keys = ON");
    if (CheckVersion() == 0) {
      TTransaction transaction(*this);
      Exec(Schema().c_str());
      transaction.Commit();
    }
  }
};

std::filesystem::path TPriceHistory::DefaultPath() { return DataFolder() / "history.sqlite"; }

TPriceHistory::TPriceHistory(std::filesystem::path path, std::string legacyService)
    : FPath(std::move(path)), FLegacyService(ServiceOf(std::move(legacyService))) {
  try {
    OpenFile();
  } catch (const std::exception& failure) {
    FallBackToMemory(failure);
  }
}

TPriceHistory::~TPriceHistory() = default;

void TPriceHistory::OpenFile() {
  std::error_code ignored;  // a folder that cannot be made shows as the open's failure
  if (std::filesystem::create_directories(FPath.parent_path(), ignored))
    std::filesystem::permissions(FPath.parent_path(), std::filesystem::perms::owner_all, ignored);
  FDb = std::make_unique<TDatabase>(FPath.string(), kOpenBusyTimeoutMs);
  TDatabase& db = *FDb;
  {
    TStatement check(db, "PRAGMA quick_check");
    if (check.Step() && check.Text(0) != "ok") throw ESqliteError(SQLITE_CORRUPT, check.Text(0));
  }
  const std::int64_t version =
      db.CheckVersion();  // before anything is changed in a later version's file
  // A write-ahead log keeps every committed check through a crash and lets writes skip most
  // syncs; NORMAL may lose the last commits on a power cut, never the file's consistency.
  TStatement(db, "PRAGMA journal_mode = WAL").Run();
  db.Exec("PRAGMA synchronous = NORMAL");
  // Closing the last connection copies the log into the database and removes the log and its
  // index, so a clean end leaves the one file.
  if (version == 1) Migrate();
  db.Prepare();
  // Another program holding the write lock shows now rather than at the first check.
  TTransaction probe(db);
  probe.Commit();
  db.SetBusyTimeout(kBusyTimeoutMs);
  FOnDisk = true;
}

// Copies both tables into their new form, swaps them in and then resolves the links, all in one
// transaction, so a failure on the way leaves a complete version 1 file.
void TPriceHistory::Migrate() {
  TDatabase& db = *FDb;
  db.Exec("PRAGMA foreign_keys = OFF");  // no effect inside a transaction, so set before it
  TTransaction transaction(db);
  // SQLite cannot change a primary key or a UNIQUE constraint in place, hence new tables and a
  // copy.
  db.Exec(MigrateTables().c_str());
  TStatement(db,
             "INSERT INTO watches_v2 SELECT ?1, watch, first_checked, last_checked, etag, "
             "last_modified, target_text, target_cents, target_currency FROM watches")
      .Bind(FLegacyService)
      .Run();
  // The ids are copied unchanged, since price_changes.offer_id refers to them.
  TStatement(db,
             "INSERT INTO offers_v2 SELECT id, ?1, watch, link, description, price_text, "
             "amount_cents, currency, first_seen, last_seen, in_feed FROM offers")
      .Bind(FLegacyService)
      .Run();
  db.Exec(kMigrateSwap);
  // Links as written become the form the deal list shows.
  struct TLink {
    std::int64_t Id;
    std::string Watch, Link;
  };
  // The links are collected before any is changed: SQLite leaves it undefined whether a running
  // SELECT sees rows that are modified under it.
  std::vector<TLink> links;
  {
    TStatement all(db, "SELECT id, watch, link FROM offers ORDER BY id");
    while (all.Step()) links.push_back({all.Int(0), all.Text(1), all.Text(2)});
  }
  TStatement find(db, "SELECT id FROM offers WHERE service = ?1 AND watch = ?2 AND link = ?3");
  TStatement rename(db, "UPDATE offers SET link = ?2 WHERE id = ?1");
  TStatement moveChanges(db, "UPDATE price_changes SET offer_id = ?2 WHERE offer_id = ?1");
  // ?1 is the offer about to be removed and ?2 the one that stays, which takes over the earlier
  // first_seen. The row ?1 must still exist when this runs.
  TStatement merge(db,
                   "UPDATE offers SET first_seen = min(first_seen, (SELECT first_seen FROM "
                   "offers WHERE id = ?1)) WHERE id = ?2");
  TStatement remove(db, "DELETE FROM offers WHERE id = ?1");
  for (const TLink& offer : links) {
    const std::string resolved =
        ResolveOfferLink(offer.Link, DealRequestUrl(FLegacyService, offer.Watch));
    if (resolved == offer.Link) continue;
    // Two old links can resolve to the same one, which UNIQUE forbids. Say offer 3 resolves to the
    // link offer 5 already has: the price changes of 3 move to 5, 5 takes the earlier first_seen,
    // and 3 is deleted. The deletion comes last because merge still reads offer 3.
    if (find.Bind(FLegacyService, offer.Watch, resolved).Step()) {
      const std::int64_t kept = find.Int(0);
      moveChanges.Bind(offer.Id, kept).Run();
      merge.Bind(offer.Id, kept).Run();
      remove.Bind(offer.Id).Run();
    } else {
      // No offer has the resolved link yet. A later one that resolves to the same link will find
      // this row and be merged into it.
      rename.Bind(offer.Id, resolved).Run();
    }
  }
  transaction.Commit();
  db.Exec("PRAGMA foreign_keys = ON");
}

void TPriceHistory::OpenMemory(TDatabase* copyFrom) {
  FOnDisk = false;
  FDb.reset();
  if (copyFrom) {
    // What the file holds goes on in memory: target prices, and offers known before, which
    // would otherwise all count as new at the next check.
    try {
      auto memory = std::make_unique<TDatabase>(":memory:", 0);
      copyFrom->CopyTo(*memory);
      FDb = std::move(memory);
      if (FDb->CheckVersion() == 1) Migrate();
      FDb->Prepare();
      return;
    } catch (const std::exception&) {
      FDb.reset();  // it could not be read either: this run starts empty
    }
  }
  FDb = std::make_unique<TDatabase>(":memory:", 0);
  FDb->Prepare();
}

void TPriceHistory::FallBackToMemory(const std::exception& failure) {
  std::unique_ptr<TDatabase> disk = std::move(FDb);
  const std::string name = "The price history \"" + FPath.string() + "\"";
  const char* const leftAlone = "; the file was left as it is.";
  switch (TroubleOf(failure)) {
    case TTrouble::Damaged: {
      disk.reset();
      std::string what = name + " is damaged (" + failure.what() + ")";
      try {
        what += "; it was renamed to \"" +
                RenameAside(FPath, "damaged", {"-wal", "-shm", "-journal"}).string() + "\".";
      } catch (const std::exception& rename) {
        what += " and could not be renamed (" + std::string(rename.what()) + ").";
      }
      FProblem = what + kInMemory;
      OpenMemory(nullptr);
      return;
    }
    // The file is sound: another program holds it past the retries, or the disk refuses
    // writes. It stays for the next start, and this run goes on from a copy of it.
    case TTrouble::Locked:
      FProblem = name + " is locked by another program" + leftAlone + kInMemory;
      break;
    case TTrouble::Unwritable:
      FProblem = name + " cannot be written (" + failure.what() + ")" + leftAlone + kInMemory;
      break;
    case TTrouble::Newer:
    case TTrouble::Other:
      FProblem = name + " cannot be used: " + failure.what() + "." + kInMemory;
      disk.reset();
      break;
  }
  OpenMemory(disk.get());
}

// Runs operation; when the database on disk fails, falls back to memory and runs it again there.
template <class F>
auto TPriceHistory::Guarded(F&& operation) {
  try {
    return operation(*FDb);
  } catch (const std::exception& failure) {
    if (!FOnDisk) throw;
    FallBackToMemory(failure);
    return operation(*FDb);
  }
}

// ---------------------------------------------------------------------------------------------
// Reading and writing

TWatchRecord TPriceHistory::Watch(const TWatchKey& key) {
  const std::string service = ServiceOf(key.Service);
  return Guarded([&](TSqliteDatabase& db) {
    TWatchRecord record;
    TStatement head(db,
                    "SELECT first_checked, etag, last_modified, target_cents, target_currency, "
                    "target_text FROM watches WHERE service = ?1 AND watch = ?2");
    if (head.Bind(service, key.Watch).Step()) {
      // A row alone does not mean the watch was checked, since SetTarget also creates one;
      // first_checked tells the two apart.
      record.Checked = !head.IsNull(0);
      record.ETag = head.Text(1);
      record.LastModified = head.Text(2);
      record.Target = PriceOf(head, 3, 4, 5);
    }
    // The lowest price counts only changes in the offer's present currency. After $30, then €20,
    // then $25, it is 2500 cents in USD; the euro amount is not compared. IS, unlike =, also
    // matches NULL with NULL.
    TStatement offers(db,
                      "SELECT o.link, o.price_text, o.currency, (SELECT MIN(p.amount_cents) "
                      "FROM price_changes p WHERE p.offer_id = o.id AND p.currency IS o.currency) "
                      "FROM offers o WHERE o.service = ?1 AND o.watch = ?2");
    offers.Bind(service, key.Watch);
    while (offers.Step()) {
      TKnownOffer& offer = record.Offers[offers.Text(0)];
      offer.PriceText = offers.Text(1);
      // Written stays empty because only the minimum amount is selected, not the text it came
      // from.
      if (!offers.IsNull(2) && !offers.IsNull(3))
        offer.Lowest = TPrice{offers.Int(3), offers.Text(2), ""};
    }
    return record;
  });
}

void TPriceHistory::SetTarget(const TWatchKey& key, const std::optional<TPrice>& target) {
  const std::string service = ServiceOf(key.Service);
  Guarded([&](TSqliteDatabase& db) {
    // On conflict only the target columns change, so the check times and the ETag survive. Without
    // a target all three become NULL, which clears it but keeps the row.
    TStatement(db,
               "INSERT INTO watches(service, watch, target_text, target_cents, target_currency) "
               "VALUES(?1, ?2, ?3, ?4, ?5) ON CONFLICT(service, watch) DO UPDATE SET "
               "target_text = ?3, target_cents = ?4, target_currency = ?5")
        .Bind(service, key.Watch, target ? std::optional(target->Written) : std::nullopt,
              CentsOf(target), CurrencyOf(target))
        .Run();
  });
}

void TPriceHistory::RecordCheck(const TWatchKey& key, const std::vector<TDealRow>& rows,
                                const std::string& etag, const std::string& lastModified,
                                std::int64_t now) {
  const std::string service = ServiceOf(key.Service);
  const std::string& watch = key.Watch;
  Guarded([&](TSqliteDatabase& db) {
    // The whole check is one transaction: if it fails halfway, no offer is left marked as gone
    // from the feed, and Guarded can run it again from the start.
    TTransaction transaction(db);
    // Checks at 100 and then 200 leave first_checked at 100 and last_checked at 200. In a row made
    // by SetTarget first_checked is NULL, and coalesce fills it in. The target columns are not
    // named and so keep their values.
    TStatement(db,
               "INSERT INTO watches(service, watch, first_checked, last_checked, etag, "
               "last_modified) VALUES(?1, ?2, ?3, ?3, ?4, ?5) ON CONFLICT(service, watch) DO "
               "UPDATE SET first_checked = coalesce(first_checked, ?3), last_checked = ?3, "
               "etag = ?4, last_modified = ?5")
        .Bind(service, watch, now, etag, lastModified)
        .Run();
    // Every offer of the watch is first marked as gone; the loop sets those in rows back to 1
    // through update, or through the column's default on insert. What is left at 0 has dropped out
    // of the feed.
    TStatement(db, "UPDATE offers SET in_feed = 0 WHERE service = ?1 AND watch = ?2")
        .Bind(service, watch)
        .Run();
    TStatement find(db,
                    "SELECT id, price_text, amount_cents, currency FROM offers "
                    "WHERE service = ?1 AND watch = ?2 AND link = ?3");
    TStatement insert(db,
                      "INSERT INTO offers(service, watch, link, description, price_text, "
                      "amount_cents, currency, first_seen, last_seen) "
                      "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?8)");
    TStatement update(db,
                      "UPDATE offers SET description = ?2, price_text = ?3, amount_cents = ?4, "
                      "currency = ?5, last_seen = ?6, in_feed = 1 WHERE id = ?1");
    TStatement change(db,
                      "INSERT INTO price_changes(offer_id, seen_at, price_text, amount_cents, "
                      "currency) VALUES(?1, ?2, ?3, ?4, ?5)");
    std::set<std::string> links;
    for (const TDealRow& row : rows) {
      // When a link occurs twice the first row counts. A second would be compared with the first
      // one's price and could record a change that never happened between checks.
      if (!links.insert(row.Link).second) continue;
      const std::optional<TPrice> price = ParsePrice(row.Price);
      std::int64_t id = 0;
      // Holds for a new offer, so its first price is recorded as the start of its history.
      bool changed = true;
      if (find.Bind(service, watch, row.Link).Step()) {
        id = find.Int(0);
        const std::optional<TPrice> before = PriceOf(find, 2, 3, 1);
        // With both prices readable, amount and currency decide: "$1,199.00" becoming "$1,199" is
        // no change. When either cannot be read, the texts are compared. This must come before the
        // update, which overwrites the stored price.
        changed = price && before ? !price->SameAmount(*before) : row.Price != find.Text(1);
        update.Bind(id, row.Caption, row.Price, CentsOf(price), CurrencyOf(price), now).Run();
      } else {
        insert
            .Bind(service, watch, row.Link, row.Caption, row.Price, CentsOf(price),
                  CurrencyOf(price), now)
            .Run();
        // Read before the change is inserted below, as that insert would replace the last id.
        id = db.LastInsertId();
      }
      if (changed) change.Bind(id, now, row.Price, CentsOf(price), CurrencyOf(price)).Run();
    }
    transaction.Commit();
  });
}

// An unchanged feed still lists the same offers, so those with in_feed = 1 count as seen now,
// while dropped ones keep their last_seen. Nothing is inserted: for a watch without a row both
// updates do nothing.
void TPriceHistory::RecordNotModified(const TWatchKey& key, std::int64_t now) {
  const std::string service = ServiceOf(key.Service);
  Guarded([&](TSqliteDatabase& db) {
    TTransaction transaction(db);
    TStatement(db, "UPDATE watches SET last_checked = ?3 WHERE service = ?1 AND watch = ?2")
        .Bind(service, key.Watch, now)
        .Run();
    TStatement(db,
               "UPDATE offers SET last_seen = ?3 WHERE service = ?1 AND watch = ?2 AND in_feed = 1")
        .Bind(service, key.Watch, now)
        .Run();
    transaction.Commit();
  });
}

std::optional<TOfferHistory> TPriceHistory::Offer(const TWatchKey& key, const std::string& link) {
  const std::string service = ServiceOf(key.Service);
  return Guarded([&](TSqliteDatabase& db) -> std::optional<TOfferHistory> {
    TStatement offer(db,
                     "SELECT id, description, first_seen, last_seen FROM offers "
                     "WHERE service = ?1 AND watch = ?2 AND link = ?3");
    if (!offer.Bind(service, key.Watch, link).Step()) return std::nullopt;
    TOfferHistory history{offer.Text(1), offer.Int(2), offer.Int(3), {}};
    // Changes with the same seen_at fall back to the order of their ids, so the points always come
    // out in the same order.
    TStatement points(db,
                      "SELECT seen_at, price_text, amount_cents, currency FROM price_changes "
                      "WHERE offer_id = ?1 ORDER BY seen_at, id");
    points.Bind(offer.Int(0));
    // amount_cents only tells whether there was a price; the price itself is parsed again from the
    // text, which gives Written as just the amount and currency: "$1,199.00" out of "$1,199.00 at
    // 12 stores".
    while (points.Step())
      history.Points.push_back({points.Int(0), points.Text(1),
                                points.IsNull(2) ? std::nullopt : ParsePrice(points.Text(1))});
    return history;
  });
}

}  // namespace kestrel
