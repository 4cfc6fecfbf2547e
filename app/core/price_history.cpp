// TPriceHistory over the SQLite C interface: a thin statement wrapper, the schema, and setting
// a database aside when it cannot be used.
#include "app/core/price_history.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <stdio.h>

#include <cerrno>
#include <ctime>
#include <set>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "app/core/password_protection.h"

namespace kestrel {

namespace {

// How long a write waits for another connection's lock before the database counts as locked.
// Short, since the wait blocks the window.
constexpr int kBusyTimeoutMs = 100;

// A failed SQLite call: what() is SQLite's message, Code its extended result code.
class ESqliteError : public std::runtime_error {
 public:
  ESqliteError(int code, const std::string& message) : std::runtime_error(message), Code(code) {}
  int Code;
};

enum class TTrouble { Damaged, Locked, Newer, Other };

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
    default:
      return TTrouble::Other;
  }
}

void Check(sqlite3* db, int result) {
  if (result != SQLITE_OK && result != SQLITE_ROW && result != SQLITE_DONE)
    throw ESqliteError(sqlite3_extended_errcode(db), sqlite3_errmsg(db));
}

// ---------------------------------------------------------------------------------------------
// Statements

class TStatement {
 public:
  TStatement(sqlite3* db, const char* sql) : FDb(db) {
    Check(db, sqlite3_prepare_v2(db, sql, -1, &FStmt, nullptr));
  }
  ~TStatement() { sqlite3_finalize(FStmt); }
  TStatement(const TStatement&) = delete;
  TStatement& operator=(const TStatement&) = delete;

  // Binds the arguments to ?1, ?2, ... in order.
  template <class... A>
  TStatement& Bind(const A&... values) {
    sqlite3_reset(FStmt);
    int index = 0;
    (BindOne(++index, values), ...);
    return *this;
  }
  // True while a row is there to read.
  bool Step() {
    const int result = sqlite3_step(FStmt);
    Check(FDb, result);
    return result == SQLITE_ROW;
  }
  void Run() {
    while (Step()) {
    }
  }

  bool IsNull(int column) const { return sqlite3_column_type(FStmt, column) == SQLITE_NULL; }
  std::int64_t Int(int column) const { return sqlite3_column_int64(FStmt, column); }
  std::string Text(int column) const {
    const auto* text = sqlite3_column_text(FStmt, column);
    return text ? std::string(reinterpret_cast<const char*>(text),
                              std::size_t(sqlite3_column_bytes(FStmt, column)))
                : std::string();
  }

 private:
  void BindOne(int index, std::int64_t value) {
    Check(FDb, sqlite3_bind_int64(FStmt, index, value));
  }
  void BindOne(int index, const std::string& value) {
    Check(FDb, sqlite3_bind_text(FStmt, index, value.data(), int(value.size()), SQLITE_TRANSIENT));
  }
  void BindOne(int index, std::nullopt_t) { Check(FDb, sqlite3_bind_null(FStmt, index)); }
  template <class T>
  void BindOne(int index, const std::optional<T>& value) {
    if (value) {
      BindOne(index, *value);
    } else {
      BindOne(index, std::nullopt);
    }
  }

  sqlite3* FDb;
  sqlite3_stmt* FStmt = nullptr;
};

void Exec(sqlite3* db, const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    const std::string message = error ? error : sqlite3_errmsg(db);
    sqlite3_free(error);
    throw ESqliteError(sqlite3_extended_errcode(db), message);
  }
}

// BEGIN IMMEDIATE now; ROLLBACK unless Commit() ran.
class TTransaction {
 public:
  explicit TTransaction(sqlite3* db) : FDb(db) { Exec(db, "BEGIN IMMEDIATE"); }
  ~TTransaction() {
    if (FDb) sqlite3_exec(FDb, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  void Commit() {
    Exec(FDb, "COMMIT");
    FDb = nullptr;
  }

 private:
  sqlite3* FDb;
};

// ---------------------------------------------------------------------------------------------
// Schema

constexpr const char* kSchema = R"(
CREATE TABLE watches(
  watch TEXT PRIMARY KEY,
  first_checked INTEGER,
  last_checked INTEGER,
  etag TEXT NOT NULL DEFAULT '',
  last_modified TEXT NOT NULL DEFAULT '',
  target_text TEXT,
  target_cents INTEGER,
  target_currency TEXT);
CREATE TABLE offers(
  id INTEGER PRIMARY KEY,
  watch TEXT NOT NULL,
  link TEXT NOT NULL,
  description TEXT NOT NULL,
  price_text TEXT NOT NULL,
  amount_cents INTEGER,
  currency TEXT,
  first_seen INTEGER NOT NULL,
  last_seen INTEGER NOT NULL,
  in_feed INTEGER NOT NULL DEFAULT 1,
  UNIQUE(watch, link));
CREATE TABLE price_changes(
  id INTEGER PRIMARY KEY,
  offer_id INTEGER NOT NULL REFERENCES offers(id) ON DELETE CASCADE,
  seen_at INTEGER NOT NULL,
  price_text TEXT NOT NULL,
  amount_cents INTEGER,
  currency TEXT);
CREATE INDEX price_changes_by_offer ON price_changes(offer_id, seen_at);
PRAGMA user_version = 1;
)";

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

// ---------------------------------------------------------------------------------------------
// Setting a database aside

std::string UtcStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &utc);
  return text;
}

bool RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
  return renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0;
}

// Renames path to "<path>.<why>-<stamp>" (then "-2", "-3", ... when taken) with its companion
// files, and returns the new name. Throws std::system_error when the database itself cannot be
// renamed.
std::filesystem::path RenameAside(const std::filesystem::path& path, const std::string& why) {
  const std::string base = path.string() + "." + why + "-" + UtcStamp();
  std::filesystem::path aside = base;
  for (int n = 2; !RenameNoReplace(path, aside); ++n) {
    if (errno != EEXIST) throw std::system_error(errno, std::generic_category(), path.string());
    aside = base + "-" + std::to_string(n);
  }
  for (const char* companion : {"-wal", "-shm", "-journal"}) {
    const std::filesystem::path from = path.string() + companion;
    if (std::filesystem::exists(from)) RenameNoReplace(from, aside.string() + companion);
  }
  return aside;
}

const char* const kInMemory =
    " Until Kestrel is started again, price history is kept in memory only.";

}  // namespace

// ---------------------------------------------------------------------------------------------
// The connection

struct TPriceHistory::TDatabase {
  sqlite3* Db = nullptr;

  explicit TDatabase(const std::string& name) {
    const int result =
        sqlite3_open_v2(name.c_str(), &Db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (result != SQLITE_OK) {
      const std::string message = Db ? sqlite3_errmsg(Db) : sqlite3_errstr(result);
      sqlite3_close(Db);
      throw ESqliteError(result, message);
    }
    sqlite3_extended_result_codes(Db, 1);
    sqlite3_busy_timeout(Db, kBusyTimeoutMs);
  }
  ~TDatabase() { sqlite3_close(Db); }

  // The schema version; throws ENewerSchema for one of a later version.
  std::int64_t CheckVersion() {
    TStatement version(Db, "PRAGMA user_version");
    version.Step();
    const std::int64_t found = version.Int(0);
    if (found > kSchemaVersion)
      throw ENewerSchema("it was written by a later version of Kestrel (schema " +
                         std::to_string(found) + ")");
    return found;
  }

  // Creates the schema in a new database.
  void Prepare() {
    Exec(Db, "PRAGMA foreign_keys = ON");
    if (CheckVersion() == 0) {
      TTransaction transaction(Db);
      Exec(Db, kSchema);
      transaction.Commit();
    }
  }
};

std::filesystem::path TPriceHistory::DefaultPath() {
  return DefaultKeyPath().parent_path() / "history.sqlite";
}

TPriceHistory::TPriceHistory(std::filesystem::path path) : FPath(std::move(path)) {
  try {
    OpenFile();
  } catch (const std::exception& failure) {
    SetAside(failure);
  }
}

TPriceHistory::~TPriceHistory() = default;

void TPriceHistory::OpenFile() {
  std::error_code ignored;  // a folder that cannot be made shows as the open's failure
  if (std::filesystem::create_directories(FPath.parent_path(), ignored))
    std::filesystem::permissions(FPath.parent_path(), std::filesystem::perms::owner_all, ignored);
  FDb = std::make_unique<TDatabase>(FPath.string());
  sqlite3* db = FDb->Db;
  {
    TStatement check(db, "PRAGMA quick_check");
    if (check.Step() && check.Text(0) != "ok") throw ESqliteError(SQLITE_CORRUPT, check.Text(0));
  }
  FDb->CheckVersion();  // before anything is changed in a later version's file
  // A write-ahead log keeps every committed check through a crash and lets writes skip most
  // syncs; NORMAL may lose the last commits on a power cut, never the file's consistency.
  TStatement(db, "PRAGMA journal_mode = WAL").Run();
  Exec(db, "PRAGMA synchronous = NORMAL");
  FDb->Prepare();
  // Another program holding the write lock shows now rather than at the first check.
  TTransaction probe(db);
  probe.Commit();
  FOnDisk = true;
}

void TPriceHistory::OpenMemory() {
  FDb = std::make_unique<TDatabase>(":memory:");
  FDb->Prepare();
  FOnDisk = false;
}

void TPriceHistory::SetAside(const std::exception& failure) {
  FDb.reset();
  const std::string name = "The price history \"" + FPath.string() + "\"";
  const TTrouble trouble = TroubleOf(failure);
  switch (trouble) {
    case TTrouble::Damaged:
    case TTrouble::Locked: {
      const bool damaged = trouble == TTrouble::Damaged;
      std::string what = name + (damaged ? " is damaged (" + std::string(failure.what()) + ")"
                                         : " is locked by another program");
      try {
        what += "; it was renamed to \"" +
                RenameAside(FPath, damaged ? "damaged" : "locked").string() + "\".";
      } catch (const std::exception& rename) {
        what += " and could not be renamed (" + std::string(rename.what()) + ").";
      }
      FProblem = what + kInMemory;
      break;
    }
    case TTrouble::Newer:
    case TTrouble::Other:
      FProblem = name + " cannot be used: " + failure.what() + "." + kInMemory;
      break;
  }
  OpenMemory();
}

// Runs operation; when the database on disk fails, sets it aside and runs it again in memory.
template <class F>
auto TPriceHistory::Guarded(F&& operation) {
  try {
    return operation(FDb->Db);
  } catch (const std::exception& failure) {
    if (!FOnDisk) throw;
    SetAside(failure);
    return operation(FDb->Db);
  }
}

// ---------------------------------------------------------------------------------------------
// Reading and writing

TWatchRecord TPriceHistory::Watch(const std::string& watch) {
  return Guarded([&](sqlite3* db) {
    TWatchRecord record;
    TStatement head(db,
                    "SELECT first_checked, etag, last_modified, target_cents, target_currency, "
                    "target_text FROM watches WHERE watch = ?1");
    if (head.Bind(watch).Step()) {
      record.Checked = !head.IsNull(0);
      record.ETag = head.Text(1);
      record.LastModified = head.Text(2);
      record.Target = PriceOf(head, 3, 4, 5);
    }
    TStatement offers(db,
                      "SELECT o.link, o.price_text, o.currency, (SELECT MIN(p.amount_cents) "
                      "FROM price_changes p WHERE p.offer_id = o.id AND p.currency IS o.currency) "
                      "FROM offers o WHERE o.watch = ?1");
    offers.Bind(watch);
    while (offers.Step()) {
      TKnownOffer& offer = record.Offers[offers.Text(0)];
      offer.PriceText = offers.Text(1);
      if (!offers.IsNull(2) && !offers.IsNull(3))
        offer.Lowest = TPrice{offers.Int(3), offers.Text(2), ""};
    }
    return record;
  });
}

void TPriceHistory::SetTarget(const std::string& watch, const std::optional<TPrice>& target) {
  Guarded([&](sqlite3* db) {
    TStatement(db,
               "INSERT INTO watches(watch, target_text, target_cents, target_currency) "
               "VALUES(?1, ?2, ?3, ?4) ON CONFLICT(watch) DO UPDATE SET "
               "target_text = ?2, target_cents = ?3, target_currency = ?4")
        .Bind(watch, target ? std::optional(target->Written) : std::nullopt, CentsOf(target),
              CurrencyOf(target))
        .Run();
  });
}

void TPriceHistory::RecordCheck(const std::string& watch, const std::vector<TDealRow>& rows,
                                const std::string& etag, const std::string& lastModified,
                                std::int64_t now) {
  Guarded([&](sqlite3* db) {
    TTransaction transaction(db);
    TStatement(db,
               "INSERT INTO watches(watch, first_checked, last_checked, etag, last_modified) "
               "VALUES(?1, ?2, ?2, ?3, ?4) ON CONFLICT(watch) DO UPDATE SET "
               "first_checked = coalesce(first_checked, ?2), last_checked = ?2, etag = ?3, "
               "last_modified = ?4")
        .Bind(watch, now, etag, lastModified)
        .Run();
    TStatement(db, "UPDATE offers SET in_feed = 0 WHERE watch = ?1").Bind(watch).Run();
    TStatement find(db,
                    "SELECT id, price_text, amount_cents, currency FROM offers "
                    "WHERE watch = ?1 AND link = ?2");
    TStatement insert(db,
                      "INSERT INTO offers(watch, link, description, price_text, amount_cents, "
                      "currency, first_seen, last_seen) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?7)");
    TStatement update(db,
                      "UPDATE offers SET description = ?2, price_text = ?3, amount_cents = ?4, "
                      "currency = ?5, last_seen = ?6, in_feed = 1 WHERE id = ?1");
    TStatement change(db,
                      "INSERT INTO price_changes(offer_id, seen_at, price_text, amount_cents, "
                      "currency) VALUES(?1, ?2, ?3, ?4, ?5)");
    std::set<std::string> links;
    for (const TDealRow& row : rows) {
      if (!links.insert(row.Link).second) continue;
      const std::optional<TPrice> price = ParsePrice(row.Price);
      std::int64_t id = 0;
      bool changed = true;
      if (find.Bind(watch, row.Link).Step()) {
        id = find.Int(0);
        const std::optional<TPrice> before = PriceOf(find, 2, 3, 1);
        changed = price && before ? !price->SameAmount(*before) : row.Price != find.Text(1);
        update.Bind(id, row.Caption, row.Price, CentsOf(price), CurrencyOf(price), now).Run();
      } else {
        insert.Bind(watch, row.Link, row.Caption, row.Price, CentsOf(price), CurrencyOf(price), now)
            .Run();
        id = sqlite3_last_insert_rowid(db);
      }
      if (changed) change.Bind(id, now, row.Price, CentsOf(price), CurrencyOf(price)).Run();
    }
    transaction.Commit();
  });
}

void TPriceHistory::RecordNotModified(const std::string& watch, std::int64_t now) {
  Guarded([&](sqlite3* db) {
    TTransaction transaction(db);
    TStatement(db, "UPDATE watches SET last_checked = ?2 WHERE watch = ?1").Bind(watch, now).Run();
    TStatement(db, "UPDATE offers SET last_seen = ?2 WHERE watch = ?1 AND in_feed = 1")
        .Bind(watch, now)
        .Run();
    transaction.Commit();
  });
}

std::optional<TOfferHistory> TPriceHistory::Offer(const std::string& watch,
                                                  const std::string& link) {
  return Guarded([&](sqlite3* db) -> std::optional<TOfferHistory> {
    TStatement offer(db,
                     "SELECT id, description, first_seen, last_seen FROM offers "
                     "WHERE watch = ?1 AND link = ?2");
    if (!offer.Bind(watch, link).Step()) return std::nullopt;
    TOfferHistory history{offer.Text(1), offer.Int(2), offer.Int(3), {}};
    TStatement points(db,
                      "SELECT seen_at, price_text, amount_cents, currency FROM price_changes "
                      "WHERE offer_id = ?1 ORDER BY seen_at, id");
    points.Bind(offer.Int(0));
    while (points.Step())
      history.Points.push_back({points.Int(0), points.Text(1),
                                points.IsNull(2) ? std::nullopt : ParsePrice(points.Text(1))});
    return history;
  });
}

}  // namespace kestrel
