// TSqliteDatabase, TStatement and TTransaction over the SQLite C interface.
#include "app/core/sqlite_database.h"

#include <sqlite3.h>

namespace kestrel {

namespace {

// SQLITE_ROW and SQLITE_DONE pass because they are the normal outcomes of a step. The error is
// read from db, so call this before anything else uses that connection.
void Check(sqlite3* db, int result) {
  if (result != SQLITE_OK && result != SQLITE_ROW && result != SQLITE_DONE)
    throw ESqliteError(sqlite3_extended_errcode(db), sqlite3_errmsg(db));
}

}  // namespace

TSqliteDatabase::TSqliteDatabase(const std::string& name, int busyTimeoutMs) {
  const int result =
      sqlite3_open_v2(name.c_str(), &FDb, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (result != SQLITE_OK) {
    // A failed open usually still yields a handle, which holds the message and must be closed
    // here, since a throwing constructor runs no destructor. The text is copied first because
    // closing frees it.
    const std::string message = FDb ? sqlite3_errmsg(FDb) : sqlite3_errstr(result);
    sqlite3_close(FDb);
    throw ESqliteError(result, message);
  }
  sqlite3_extended_result_codes(FDb, 1);
  sqlite3_busy_timeout(FDb, busyTimeoutMs);
}

TSqliteDatabase::~TSqliteDatabase() { sqlite3_close(FDb); }

void TSqliteDatabase::Exec(const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(FDb, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    const std::string message = error ? error : sqlite3_errmsg(FDb);
    sqlite3_free(error);
    throw ESqliteError(sqlite3_extended_errcode(FDb), message);
  }
}

std::int64_t TSqliteDatabase::LastInsertId() const { return sqlite3_last_insert_rowid(FDb); }

void TSqliteDatabase::CopyTo(TSqliteDatabase& target) {
  // Backup errors are recorded on the target connection, hence target.FDb in the throws.
  sqlite3_backup* backup = sqlite3_backup_init(target.FDb, "main", FDb, "main");
  if (backup == nullptr)
    throw ESqliteError(sqlite3_extended_errcode(target.FDb), sqlite3_errmsg(target.FDb));
  sqlite3_backup_step(backup, -1);
  // finish gives the step's failure, if any
  if (sqlite3_backup_finish(backup) != SQLITE_OK)
    throw ESqliteError(sqlite3_extended_errcode(target.FDb), sqlite3_errmsg(target.FDb));
}

void TSqliteDatabase::SetBusyTimeout(int milliseconds) { sqlite3_busy_timeout(FDb, milliseconds); }

TStatement::TStatement(TSqliteDatabase& db, const char* sql) : FDb(db.Handle()) {
  Check(FDb, sqlite3_prepare_v2(FDb, sql, -1, &FStmt, nullptr));
}

TStatement::~TStatement() { sqlite3_finalize(FStmt); }

// The result is ignored: sqlite3_reset only repeats the error of the last step, which Step() has
// already thrown.
void TStatement::Reset() { sqlite3_reset(FStmt); }

bool TStatement::Step() {
  const int result = sqlite3_step(FStmt);
  Check(FDb, result);
  return result == SQLITE_ROW;
}

bool TStatement::IsNull(int column) const {
  return sqlite3_column_type(FStmt, column) == SQLITE_NULL;
}

std::int64_t TStatement::Int(int column) const { return sqlite3_column_int64(FStmt, column); }

std::string TStatement::Text(int column) const {
  // Text is fetched before its byte count, as the fetch may convert the value and change its
  // length. NULL reads as "", so only IsNull() tells the two apart.
  const auto* text = sqlite3_column_text(FStmt, column);
  return text ? std::string(reinterpret_cast<const char*>(text),
                            std::size_t(sqlite3_column_bytes(FStmt, column)))
              : std::string();
}

void TStatement::BindOne(int index, std::int64_t value) {
  Check(FDb, sqlite3_bind_int64(FStmt, index, value));
}

void TStatement::BindOne(int index, const std::string& value) {
  // SQLITE_TRANSIENT makes SQLite copy the bytes, so value may be a temporary.
  Check(FDb, sqlite3_bind_text(FStmt, index, value.data(), int(value.size()), SQLITE_TRANSIENT));
}

void TStatement::BindOne(int index, std::nullopt_t) { Check(FDb, sqlite3_bind_null(FStmt, index)); }

// IMMEDIATE takes the write lock now, so a busy database fails here and not at a later write.
TTransaction::TTransaction(TSqliteDatabase& db) : FDb(&db) { db.Exec("BEGIN IMMEDIATE"); }

TTransaction::~TTransaction() {
  // Not Exec(), which could throw out of a destructor.
  if (FDb) sqlite3_exec(FDb->Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void TTransaction::Commit() {
  // FDb is cleared only after COMMIT succeeds; if it throws, the destructor still rolls back.
  FDb->Exec("COMMIT");
  FDb = nullptr;
}

}  // namespace kestrel
