// A thin layer over the SQLite C interface: a connection, prepared statements with typed
// binding, plain SQL, and a write transaction. Failures throw ESqliteError with SQLite's own
// message and extended result code.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace kestrel {

// A failed SQLite call: what() is SQLite's message, Code its extended result code.
class ESqliteError : public std::runtime_error {
 public:
  ESqliteError(int code, const std::string& message) : std::runtime_error(message), Code(code) {}
  int Code;
};

// One connection, closed with the object. name is a file path or ":memory:".
class TSqliteDatabase {
 public:
  // Opens name for reading and writing, creating it when missing, with extended result codes
  // and a wait of busyTimeoutMs for another connection's lock. Throws ESqliteError.
  TSqliteDatabase(const std::string& name, int busyTimeoutMs);
  ~TSqliteDatabase();
  TSqliteDatabase(const TSqliteDatabase&) = delete;
  TSqliteDatabase& operator=(const TSqliteDatabase&) = delete;

  sqlite3* Handle() const { return FDb; }
  // Runs sql (any number of statements, no results). Throws ESqliteError.
  void Exec(const char* sql);
  // The rowid of the last row inserted through this connection.
  std::int64_t LastInsertId() const;
  // Replaces target's main database by a copy of this one's, as one read of this database
  // (another connection's uncommitted writes are not in it). Throws ESqliteError, target then
  // holding part of the copy or none.
  void CopyTo(TSqliteDatabase& target);
  // Sets the wait for another connection's lock.
  void SetBusyTimeout(int milliseconds);

 private:
  sqlite3* FDb = nullptr;
};

// A prepared statement. Bind resets it, so one statement serves many rows.
class TStatement {
 public:
  TStatement(TSqliteDatabase& db, const char* sql);
  ~TStatement();
  TStatement(const TStatement&) = delete;
  TStatement& operator=(const TStatement&) = delete;

  // Binds the arguments to ?1, ?2, ... in order; an empty optional binds NULL.
  template <class... A>
  TStatement& Bind(const A&... values) {
    Reset();
    int index = 0;
    (BindOne(++index, values), ...);
    return *this;
  }
  // True while a row is there to read. Throws ESqliteError.
  bool Step();
  // Steps to the end.
  void Run() {
    while (Step()) {
    }
  }

  bool IsNull(int column) const;
  std::int64_t Int(int column) const;
  std::string Text(int column) const;

 private:
  void Reset();
  void BindOne(int index, std::int64_t value);
  void BindOne(int index, int value) { BindOne(index, std::int64_t{value}); }
  void BindOne(int index, const std::string& value);
  void BindOne(int index, std::nullopt_t);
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

// BEGIN IMMEDIATE at construction; ROLLBACK at destruction unless Commit() ran.
class TTransaction {
 public:
  explicit TTransaction(TSqliteDatabase& db);
  ~TTransaction();
  TTransaction(const TTransaction&) = delete;
  TTransaction& operator=(const TTransaction&) = delete;
  void Commit();

 private:
  TSqliteDatabase* FDb;
};

}  // namespace kestrel
