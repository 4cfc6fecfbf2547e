// The price history on a real SQLite file: what checks record and read back, a damaged
// database set aside, a locked, full or newer one left alone, and a writer killed with SIGKILL
// mid-check.
#include "app/core/price_history.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <thread>

#include "tests/support/temp_dir.h"

namespace kestrel {
namespace {

namespace fs = std::filesystem;
using testing::TTempDir;

// Two watches of one service: the tests record under kTv, and kCamera shows that a link known to
// one watch is not found under another.
const TWatchKey kTv{"http://127.0.0.1:8642", "tv"};
const TWatchKey kCamera{"http://127.0.0.1:8642", "camera"};

// Starts with a blank because it is appended to the sentence that names the problem.
const char* const kInMemory =
    " Until Kestrel is started again, price history is kept in memory only.";

// A second connection to the file, as another program would hold it.
class TOtherConnection {
 public:
  explicit TOtherConnection(const fs::path& path) {
    // An ASSERT_ macro returns from its function and cannot be used in a constructor, so a failed
    // open is recorded and the test goes on. sqlite3_open creates a missing database, which the
    // later-version test uses to make its file.
    EXPECT_EQ(sqlite3_open(path.c_str(), &FDb), SQLITE_OK);
  }
  // Closing also rolls back a transaction left open. It needs the statements finalized first,
  // which Text does before it returns.
  ~TOtherConnection() { sqlite3_close(FDb); }
  int Exec(const std::string& sql) {
    // Returns the SQLite result code and drops the error text, so a caller that depends on the
    // statement has to compare the code with SQLITE_OK.
    return sqlite3_exec(FDb, sql.c_str(), nullptr, nullptr, nullptr);
  }
  // Gives the first column of the first row. No row, an SQL NULL and a statement that does not
  // prepare all give "": stmt then stays null, and SQLite answers a step on null with an error
  // code and ignores the finalize.
  std::string Text(const std::string& sql) {
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(FDb, sql.c_str(), -1, &stmt, nullptr);
    std::string text;
    if (sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_text(stmt, 0))
      text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    // Frees the memory that the column text points to, so text has to be copied before this.
    sqlite3_finalize(stmt);
    return text;
  }

 private:
  sqlite3* FDb = nullptr;
};

std::string Bytes(const fs::path& path) {
  // A file that cannot be opened reads as an empty string.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The files of folder other than the database itself, which is where a set-aside one went.
std::vector<fs::path> Others(const fs::path& folder, const fs::path& database) {
  std::vector<fs::path> found;
  // The order of the entries is unspecified, and SQLite's "-wal" and "-shm" companions are listed
  // too, so callers search or count rather than rely on positions.
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path() != database) found.push_back(entry.path());
  return found;
}

TEST(PriceHistory, ChecksAreRecordedAndReadBack) {
  TTempDir dir;
  const fs::path path = dir.File("history.sqlite");
  {
    // The inner scope closes this history before the second one opens the file, so the values
    // checked below come from disk and not from memory.
    TPriceHistory history(path);
    EXPECT_TRUE(history.OnDisk());
    EXPECT_EQ(history.TakeProblem(), "");
    EXPECT_FALSE(history.Watch(kTv).Checked);
    // The link "/1" comes twice in this check. The first row wins: $5.00 shows up neither as the
    // lowest price nor among the points.
    history.RecordCheck(kTv,
                        {{"Sonex TV", "$999.00 at 3 stores", "/1"},
                         {"Lumera TV", "on request", "/2"},
                         {"Sonex TV again", "$5.00", "/1"}},
                        "\"v1\"", "Wed, 16 Dec 2026 05:00:00 GMT", 100);
    // "/1" drops from $999.00 to $899.00 and gets a second point. "/2" has no amount, so its
    // changed text is what adds a point.
    history.RecordCheck(
        kTv,
        {{"Sonex TV", "$899.00 at 3 stores", "/1"}, {"Lumera TV", "on request, 2 stores", "/2"}},
        "\"v2\"", "", 200);
    // The description and the number of stores change but the amount stays at $899.00, so no point
    // is added at 300. "/2" has left the feed; its record is kept.
    history.RecordCheck(kTv, {{"Sonex TV 55\"", "$899.00 at 4 stores", "/1"}}, "\"v3\"", "", 300);
    // A rise adds a point at 400 and leaves the lowest price at $899.00.
    history.RecordCheck(kTv, {{"Sonex TV 55\"", "$949.00 at 4 stores", "/1"}}, "\"v4\"", "", 400);
    // An unchanged feed counts as a sighting of the offers in the latest recorded check, so "/1"
    // moves to 500 while "/2" stays at 200.
    history.RecordNotModified(kTv, 500);
    history.SetTarget(kTv, ParsePrice("$850"));
  }
  TPriceHistory history(path);  // what was written is on disk
  const TWatchRecord tv = history.Watch(kTv);
  EXPECT_TRUE(tv.Checked);
  EXPECT_EQ(tv.ETag, "\"v4\"");
  // The validators are replaced as a pair at each check: the date stored at 100 gave way to the
  // empty one that came with later checks.
  EXPECT_EQ(tv.LastModified, "");
  EXPECT_EQ(tv.Target, (TPrice{85000, "USD", "$850"}));
  ASSERT_EQ(tv.Offers.size(), 2u);
  EXPECT_EQ(tv.Offers.at("/1").PriceText, "$949.00 at 4 stores");
  // The lowest price carries amount and currency but no written text, unlike the target, which
  // keeps "$850" as typed.
  EXPECT_EQ(tv.Offers.at("/1").Lowest, (TPrice{89900, "USD", ""}));
  EXPECT_EQ(tv.Offers.at("/2").PriceText, "on request, 2 stores");
  EXPECT_EQ(tv.Offers.at("/2").Lowest, std::nullopt);

  const std::optional<TOfferHistory> sonex = history.Offer(kTv, "/1");
  ASSERT_TRUE(sonex);
  EXPECT_EQ(sonex->Description, "Sonex TV 55\"");
  EXPECT_EQ(sonex->FirstSeen, 100);
  EXPECT_EQ(sonex->LastSeen, 500);  // seen again through the unchanged feed
  EXPECT_EQ(sonex->Points, (std::vector<TPricePoint>{
                               {100, "$999.00 at 3 stores", ParsePrice("$999.00")},
                               {200, "$899.00 at 3 stores", ParsePrice("$899.00")},
                               {400, "$949.00 at 4 stores", ParsePrice("$949.00")},
                           }));
  const std::optional<TOfferHistory> lumera = history.Offer(kTv, "/2");
  // ASSERT rather than EXPECT, because the lines below dereference the optional.
  ASSERT_TRUE(lumera);
  EXPECT_EQ(lumera->LastSeen, 200);  // not in the feed the 304 stood for
  EXPECT_EQ(lumera->Points.size(), 2u);
  EXPECT_EQ(lumera->Points[1].Price, std::nullopt);
  EXPECT_EQ(history.Offer(kTv, "/3"), std::nullopt);
  EXPECT_EQ(history.Offer(kCamera, "/1"), std::nullopt);

  // Passing no value clears the target instead of leaving the old one.
  history.SetTarget(kTv, std::nullopt);
  EXPECT_EQ(history.Watch(kTv).Target, std::nullopt);
  // Read through a second connection while history is still open; 2 is the schema version that a
  // new database gets.
  EXPECT_EQ(TOtherConnection(path).Text("PRAGMA user_version"), "2");
}

// The same watch asked of two services keeps two histories; a trailing "/" names the same one.
TEST(PriceHistory, KeepsEachServicesWatchApart) {
  TTempDir dir;
  TPriceHistory history(dir.File("history.sqlite"));
  const TWatchKey here{"http://127.0.0.1:8642", "camera"};
  const TWatchKey there{"http://127.0.0.1:9000", "camera"};
  history.RecordCheck(here, {{"Nikara Camera", "$859.00", "http://127.0.0.1:8642/offer/1"}},
                      "\"a\"", "", 100);
  history.RecordCheck(there, {{"Nikara Camera", "$300.00", "http://127.0.0.1:9000/offer/1"}}, "",
                      "", 100);
  history.SetTarget(there, ParsePrice("$250"));
  EXPECT_EQ(history.Watch(here).ETag, "\"a\"");
  EXPECT_EQ(history.Watch(here).Target, std::nullopt);
  EXPECT_EQ(history.Watch(there).Target, ParsePrice("$250"));
  EXPECT_EQ(history.Watch(here).Offers.size(), 1u);
  EXPECT_EQ(history.Watch(here).Offers.begin()->second.PriceText, "$859.00");
  EXPECT_EQ(history.Watch(there).Offers.begin()->second.PriceText, "$300.00");
  EXPECT_EQ(history.Offer(there, "http://127.0.0.1:8642/offer/1"), std::nullopt);
  EXPECT_EQ(history.Watch({"http://127.0.0.1:8642/", "camera"}).ETag, "\"a\"");
}

// A database of the first schema: watches by text, links as the feed wrote them. Opening it
// puts its rows under the service given, resolves each relative link against that service's
// request, and merges an offer whose resolved link another offer already had.
TEST(PriceHistory, MigratesTheFirstSchemaToServiceKeysAndResolvedLinks) {
  TTempDir dir;
  const fs::path path = dir.File("history.sqlite");
  {
    TOtherConnection old(path);
    ASSERT_EQ(old.Exec(R"(
      CREATE TABLE watches(watch TEXT PRIMARY KEY, first_checked INTEGER, last_checked INTEGER,
        etag TEXT NOT NULL DEFAULT '', last_modified TEXT NOT NULL DEFAULT '', target_text TEXT,
        target_cents INTEGER, target_currency TEXT);
      CREATE TABLE offers(id INTEGER PRIMARY KEY, watch TEXT NOT NULL, link TEXT NOT NULL,
        description TEXT NOT NULL, price_text TEXT NOT NULL, amount_cents INTEGER, currency TEXT,
        first_seen INTEGER NOT NULL, last_seen INTEGER NOT NULL, in_feed INTEGER NOT NULL DEFAULT 1,
        UNIQUE(watch, link));
      CREATE TABLE price_changes(id INTEGER PRIMARY KEY,
        offer_id INTEGER NOT NULL REFERENCES offers(id) ON DELETE CASCADE,
        seen_at INTEGER NOT NULL, price_text TEXT NOT NULL, amount_cents INTEGER, currency TEXT);
      CREATE INDEX price_changes_by_offer ON price_changes(offer_id, seen_at);
      INSERT INTO watches VALUES('camera', 100, 300, '"e"', '', '$800', 80000, 'USD');
      INSERT INTO offers VALUES(1, 'camera', '/offer/1', 'Nikara Camera', '$859.00', 85900, 'USD', 100, 300, 1);
      INSERT INTO offers VALUES(2, 'camera', 'http://shop.example/p/2', 'Canova Camera', '$379.99', 37999, 'USD', 100, 300, 1);
      INSERT INTO offers VALUES(3, 'camera', 'http://127.0.0.1:8642/offer/3', 'Lumix', '$500.00', 50000, 'USD', 200, 300, 1);
      INSERT INTO offers VALUES(4, 'camera', 'offer/3', 'Lumix', '$520.00', 52000, 'USD', 100, 150, 0);
      INSERT INTO price_changes VALUES(1, 1, 100, '$899.00', 89900, 'USD');
      INSERT INTO price_changes VALUES(2, 1, 300, '$859.00', 85900, 'USD');
      INSERT INTO price_changes VALUES(3, 2, 100, '$379.99', 37999, 'USD');
      INSERT INTO price_changes VALUES(4, 3, 200, '$500.00', 50000, 'USD');
      INSERT INTO price_changes VALUES(5, 4, 100, '$520.00', 52000, 'USD');
      PRAGMA user_version = 1;
    )"),
              SQLITE_OK);
  }
  TPriceHistory history(path, "http://127.0.0.1:8642/");
  EXPECT_TRUE(history.OnDisk());
  EXPECT_EQ(history.TakeProblem(), "");
  const TWatchKey camera{"http://127.0.0.1:8642", "camera"};
  const TWatchRecord record = history.Watch(camera);
  EXPECT_TRUE(record.Checked);
  EXPECT_EQ(record.ETag, "\"e\"");
  EXPECT_EQ(record.Target, ParsePrice("$800"));
  std::vector<std::string> links;
  for (const auto& [link, offer] : record.Offers) links.push_back(link);
  EXPECT_EQ(links,
            (std::vector<std::string>{"http://127.0.0.1:8642/offer/1",
                                      "http://127.0.0.1:8642/offer/3", "http://shop.example/p/2"}));
  const std::optional<TOfferHistory> nikara =
      history.Offer(camera, "http://127.0.0.1:8642/offer/1");
  ASSERT_TRUE(nikara);
  EXPECT_EQ(nikara->Points.size(), 2u);
  const std::optional<TOfferHistory> lumix = history.Offer(camera, "http://127.0.0.1:8642/offer/3");
  ASSERT_TRUE(lumix);
  EXPECT_EQ(lumix->FirstSeen, 100);  // the merged offer's earlier sighting
  EXPECT_EQ(lumix->Points, (std::vector<TPricePoint>{{100, "$520.00", ParsePrice("$520.00")},
                                                     {200, "$500.00", ParsePrice("$500.00")}}));
  EXPECT_FALSE(history.Watch({"http://127.0.0.1:9000", "camera"}).Checked);
  EXPECT_EQ(TOtherConnection(path).Text("PRAGMA user_version"), "2");
  EXPECT_EQ(TOtherConnection(path).Text("PRAGMA foreign_key_check"), "");
  EXPECT_EQ(TOtherConnection(path).Text("SELECT count(*) FROM price_changes"), "5");
}

TEST(PriceHistory, ADamagedDatabaseIsRenamedAsideAndHistoryGoesOnInMemory) {
  TTempDir dir;
  const fs::path path = dir.Write("history.sqlite", "these bytes are no database at all\n");
  {
    TPriceHistory history(path);
    EXPECT_FALSE(history.OnDisk());
    const std::vector<fs::path> aside = Others(dir.Path(), path);
    // A fatal check, because aside[0] is used right after it.
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_TRUE(aside[0].filename().string().starts_with("history.sqlite.damaged-"));
    EXPECT_EQ(Bytes(aside[0]), "these bytes are no database at all\n");
    EXPECT_EQ(history.TakeProblem(), "The price history \"" + path.string() +
                                         "\" is damaged (file is not a database); it was "
                                         "renamed to \"" +
                                         aside[0].string() + "\"." + kInMemory);
    EXPECT_EQ(history.TakeProblem(), "");  // once

    history.RecordCheck(kTv, {{"Sonex TV", "$999.00", "/1"}}, "", "", 100);
    // Recording still works after the file was set aside, and the next line shows that it does not
    // create the file anew.
    EXPECT_EQ(history.Watch(kTv).Offers.size(), 1u);
    EXPECT_FALSE(fs::exists(path));  // nothing went to disk
  }
  TPriceHistory fresh(path);  // the next start begins a new database
  EXPECT_TRUE(fresh.OnDisk());
  EXPECT_EQ(fresh.TakeProblem(), "");
  // Counted while fresh is open, as SQLite normally removes the two companions when the last
  // connection closes.
  EXPECT_EQ(Others(dir.Path(), path).size(), 1u + 2u);  // the damaged one, -wal and -shm
}

// A history on disk with one watch checked twice and a target, as a busy or full disk finds it.
void RecordTwoChecks(const fs::path& path) {
  TPriceHistory history(path);
  history.RecordCheck(kTv, {{"Sonex TV", "$999.00", "/1"}}, "", "", 100);
  history.RecordCheck(kTv, {{"Sonex TV", "$949.00", "/1"}}, "", "", 200);
  history.SetTarget(kTv, ParsePrice("$900"));
}

// What RecordTwoChecks left, read through history (on disk or its copy in memory).
void ExpectTwoChecks(TPriceHistory& history) {
  EXPECT_EQ(history.Watch(kTv).Target, ParsePrice("$900"));
  const std::optional<TOfferHistory> sonex = history.Offer(kTv, "/1");
  ASSERT_TRUE(sonex);
  EXPECT_EQ(sonex->Points.size(), 2u);
}

TEST(PriceHistory, ALockReleasedWhileTheOpenRetriesLeavesTheHistoryOnDisk) {
  TTempDir dir;
  const fs::path path = dir.File("history.sqlite");
  RecordTwoChecks(path);
  TOtherConnection other(path);
  ASSERT_EQ(other.Exec("BEGIN EXCLUSIVE"), SQLITE_OK);
  std::thread release([&other] {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    other.Exec("ROLLBACK");
  });
  TPriceHistory history(path);
  release.join();
  EXPECT_TRUE(history.OnDisk());
  EXPECT_EQ(history.TakeProblem(), "");
  ExpectTwoChecks(history);
}

// Another program holding the write lock past the retries, at the open or at a write: this run
// keeps its history in memory, starting from what the file held, and the file stays where it
// is, whole, for the next start.
TEST(PriceHistory, ADatabaseLockedByAnotherProgramIsLeftInPlaceAndCopiedIntoMemory) {
  struct TCase {
    const char* Name;
    bool LockedAtOpen;
  };
  for (const TCase& c : {TCase{"at the open", true}, TCase{"at a write", false}}) {
    SCOPED_TRACE(c.Name);
    TTempDir dir;
    const fs::path path = dir.File("history.sqlite");
    RecordTwoChecks(path);
    {
      TOtherConnection other(path);
      std::optional<TPriceHistory> history;
      if (!c.LockedAtOpen) history.emplace(path);
      ASSERT_EQ(other.Exec("BEGIN EXCLUSIVE"), SQLITE_OK);
      if (c.LockedAtOpen) history.emplace(path);
      history->RecordCheck(kTv, {{"Sonex TV", "$899.00", "/1"}}, "", "", 300);
      EXPECT_FALSE(history->OnDisk());
      EXPECT_EQ(history->TakeProblem(),
                "The price history \"" + path.string() +
                    "\" is locked by another program; the file was left as it is." + kInMemory);
      history->SetTarget(kCamera, ParsePrice("$100"));
      EXPECT_EQ(history->TakeProblem(), "");  // once
      EXPECT_EQ(history->Watch(kTv).Target, ParsePrice("$900"));
      EXPECT_EQ(history->Offer(kTv, "/1")->Points.size(), 3u);  // the file's two, this run's one
      other.Exec("ROLLBACK");
    }
    for (const fs::path& file : Others(dir.Path(), path))
      EXPECT_FALSE(file.string().find(".locked") != std::string::npos) << file;
    TPriceHistory next(path);
    EXPECT_TRUE(next.OnDisk());
    EXPECT_EQ(next.TakeProblem(), "");
    ExpectTwoChecks(next);
  }
}

// The kernel refuses every write of this process to a file while it lives, as a full disk
// would; unlike a folder without write permission this holds for root too.
class TFullDisk {
 public:
  TFullDisk() {
    getrlimit(RLIMIT_FSIZE, &FBefore);
    FSignal = signal(SIGXFSZ, SIG_IGN);  // else the first refused write ends the process
    rlimit none = FBefore;
    none.rlim_cur = 0;
    setrlimit(RLIMIT_FSIZE, &none);
  }
  ~TFullDisk() {
    setrlimit(RLIMIT_FSIZE, &FBefore);
    signal(SIGXFSZ, FSignal);
  }

 private:
  rlimit FBefore{};
  sighandler_t FSignal = SIG_DFL;
};

TEST(PriceHistory, AFullDiskIsReportedOnceAndTheHistoryGoesOnInMemory) {
  TTempDir dir;
  const fs::path path = dir.File("history.sqlite");
  RecordTwoChecks(path);
  {
    TPriceHistory history(path);
    ASSERT_TRUE(history.OnDisk());
    const std::string before = Bytes(path);
    {
      TFullDisk full;
      for (std::int64_t now = 300; now < 2000; now += 100)
        history.RecordCheck(kTv, {{"Sonex TV", "$" + std::to_string(now) + ".00", "/1"}}, "", "",
                            now);
      EXPECT_FALSE(history.OnDisk());
      EXPECT_EQ(history.TakeProblem(),
                "The price history \"" + path.string() +
                    "\" cannot be written (disk I/O error); the file was left as it is." +
                    kInMemory);
      history.SetTarget(kTv, ParsePrice("$850"));
      EXPECT_EQ(history.TakeProblem(), "");  // once, not per write
    }
    EXPECT_EQ(history.Offer(kTv, "/1")->Points.size(), 2u + 17u);
    EXPECT_EQ(history.Watch(kTv).Target, ParsePrice("$850"));
    EXPECT_EQ(Bytes(path), before);
  }
  TPriceHistory next(path);
  EXPECT_TRUE(next.OnDisk());
  ExpectTwoChecks(next);
}

// A clean end folds the write-ahead log into the database: no -wal or -shm file stays beside it.
TEST(PriceHistory, ClosingLeavesOnlyTheDatabaseFile) {
  TTempDir dir;
  const fs::path path = dir.File("history.sqlite");
  RecordTwoChecks(path);
  EXPECT_EQ(Others(dir.Path(), path), std::vector<fs::path>{});
  TPriceHistory history(path);
  ExpectTwoChecks(history);
}

TEST(PriceHistory, ADatabaseOfALaterVersionOrOneThatCannotBeMadeIsLeftAlone) {
  TTempDir dir;
  const fs::path path = dir.File("history.sqlite");
  { TOtherConnection(path).Exec("PRAGMA user_version = 3"); }
  const std::string before = Bytes(path);
  {
    TPriceHistory history(path);
    EXPECT_FALSE(history.OnDisk());
    EXPECT_EQ(history.TakeProblem(),
              "The price history \"" + path.string() +
                  "\" cannot be used: it was written by a later version of Kestrel (schema 3)." +
                  kInMemory);
  }
  // Comparing bytes shows that even the header is unchanged, and the next line that no companion
  // or renamed file was left.
  EXPECT_EQ(Bytes(path), before);
  EXPECT_EQ(Others(dir.Path(), path).size(), 0u);

  // The parent is a regular file, so the database can be neither opened nor created.
  const fs::path blocked = dir.Write("a file", "") / "history.sqlite";
  TPriceHistory history(blocked);
  EXPECT_FALSE(history.OnDisk());
  EXPECT_EQ(history.TakeProblem(), "The price history \"" + blocked.string() +
                                       "\" cannot be used: unable to open database file." +
                                       kInMemory);
}

// A child process records check after check and is killed with SIGKILL while it writes; every
// check it reported done is on disk, the one it was in is there whole or not at all, and the
// database passes its integrity check.
TEST(PriceHistory, SurvivesAWriterKilledMidCheck) {
  TTempDir dir;
  const fs::path path = dir.File("history.sqlite");
  constexpr int kOffers = 400;
  // Made before the fork, so that both processes hold its ends.
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // With the reading end held by the parent alone, a write fails once the parent is gone, and
    // the child does not run on forever.
    close(pipeFds[0]);
    // Opened after the fork, as an SQLite connection must not be carried from one process into
    // another.
    TPriceHistory history(path);
    // The check number also serves as time and as price: check 1 writes $101.00, check 2 $102.00.
    // Every offer thus changes at every check, and each complete check adds exactly 400 price
    // changes.
    for (int check = 1;; ++check) {
      std::vector<TDealRow> rows;
      for (int i = 0; i < kOffers; ++i)
        rows.push_back({"Offer " + std::to_string(i), "$" + std::to_string(100 + check) + ".00",
                        "/offer/" + std::to_string(i)});
      history.RecordCheck(kTv, rows, "", "", check);
      // Sent after RecordCheck has returned, so a number in the pipe stands for a finished check.
      // _exit ends the child without running the exit handlers it inherited from the test program.
      if (write(pipeFds[1], &check, sizeof check) != sizeof check) _exit(1);
    }
  }
  // Without this the parent would hold a writing end itself, and read would block instead of
  // returning 0 if the child died early.
  close(pipeFds[1]);
  int done = 0;
  while (done < 5) ASSERT_EQ(read(pipeFds[0], &done, sizeof done), ssize_t(sizeof done));
  // SIGKILL cannot be caught, so the child runs no destructor and does not close the database. It
  // may already be past check 5 by now.
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  close(pipeFds[0]);
  // Confirms that the signal ended the child and not its own _exit(1).
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

  {
    TOtherConnection after(path);
    EXPECT_EQ(after.Text("PRAGMA integrity_check"), "ok");
    const int last = std::stoi(after.Text("SELECT MAX(seen_at) FROM price_changes"));
    // May be greater than done: with 5 reported, check 6 can have been written in full before the
    // kill.
    EXPECT_GE(last, done);
    for (int check = 1; check <= last; ++check)
      EXPECT_EQ(
          after.Text("SELECT COUNT(*) FROM price_changes WHERE seen_at = " + std::to_string(check)),
          std::to_string(kOffers))
          << "check " << check;
  }
  TPriceHistory history(path);
  EXPECT_TRUE(history.OnDisk());
  EXPECT_EQ(history.TakeProblem(), "");
  EXPECT_EQ(history.Watch(kTv).Offers.size(), std::size_t(kOffers));
}

}  // namespace
}  // namespace kestrel
