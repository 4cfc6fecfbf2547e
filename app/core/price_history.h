// TPriceHistory: every offer the background checks saw, with one row per price change, kept in
// an SQLite database in the program's data folder. A watch is known by the service it was
// asked of and its text, so two services' prices never mix. A database that cannot be used
// never stops the program: it is reported once and the history of this run is kept in memory
// instead; only a damaged one is set aside (renamed, never deleted).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/deal_list.h"
#include "app/core/offer_changes.h"
#include "app/core/price.h"

namespace kestrel {

// A watch as the history knows it: the service's address (trailing "/" ignored) and the
// watch's text exactly as written.
struct TWatchKey {
  std::string Service;
  std::string Watch;

  bool operator==(const TWatchKey&) const = default;
};

// What the history holds on one watch.
struct TWatchRecord {
  bool Checked = false;  // a check of it succeeded before
  std::string ETag;      // validators of the last answer that had a body
  std::string LastModified;
  std::optional<TPrice> Target;  // notify only below this price
  TKnownOffers Offers;           // every offer ever seen for it, by link
};

struct TPricePoint {
  std::int64_t Time = 0;  // seconds since 1970-01-01 UTC
  std::string PriceText;
  std::optional<TPrice> Price;  // nullopt when the text held no amount

  bool operator==(const TPricePoint&) const = default;
};

struct TOfferHistory {
  std::string Description;
  std::int64_t FirstSeen = 0;
  std::int64_t LastSeen = 0;
  std::vector<TPricePoint> Points;  // the first price, then one point per change, oldest first
};

class TPriceHistory {
 public:
  // Kept in PRAGMA user_version; a database of a later version is left alone. Version 1 kept
  // watches by text only and offers' links as the feed wrote them; opening one migrates it.
  static constexpr int kSchemaVersion = 2;

  // history.sqlite in DataFolder() (app_paths.h).
  static std::filesystem::path DefaultPath();

  // Opens path (created with its folder when missing). Never throws for the database; when it
  // cannot be used, TakeProblem() says so once and the history lives in memory until the
  // program ends. The same holds when such a failure shows only later, during a write:
  // - damaged: renamed to "<path>.damaged-<UTC time>" (with its -wal, -shm and -journal files,
  //   so a later database of that name never takes up their pages); memory starts empty;
  // - locked by another program (the open waits up to 2 s for the lock, a write 0.1 s), or
  //   refused by the disk (full, read-only, failing): left where it is, whole, and what it held
  //   is copied into memory first, so target prices and known offers stay for the run;
  // - written by a later version, or impossible to create: left where it is; memory starts
  //   empty.
  // A clean end (the object destroyed) leaves only the database file, its log folded in.
  // A database of version 1 is migrated in one transaction: its watches and offers belong to
  // legacyService (the service the program was using, as version 1 never said), and every
  // relative offer link is resolved against that service's request for its watch, so it
  // matches the link the deal list shows; an offer that then has the link of another offer of
  // its watch is merged into it (its price changes kept).
  explicit TPriceHistory(std::filesystem::path path = DefaultPath(),
                         std::string legacyService = "");
  ~TPriceHistory();
  TPriceHistory(const TPriceHistory&) = delete;
  TPriceHistory& operator=(const TPriceHistory&) = delete;

  const std::filesystem::path& Path() const { return FPath; }
  // False once the history went to memory.
  bool OnDisk() const { return FOnDisk; }
  // The message for the last problem met, once; "" when there was none since the last call.
  std::string TakeProblem() { return std::exchange(FProblem, {}); }

  // A watch never checked gives Checked false and no offers.
  TWatchRecord Watch(const TWatchKey& key);
  // nullopt removes the target.
  void SetTarget(const TWatchKey& key, const std::optional<TPrice>& target);
  // In one transaction: the watch counts as checked at now with these validators; each row's
  // offer (by link; a link listed twice counts once) is added with its first price, or updated
  // (description, price text, last seen), with a price row when its price changed: another
  // amount or currency, or another text when either text holds no amount.
  // Links are kept as given: the caller gives them resolved (DealRows with the request URL).
  void RecordCheck(const TWatchKey& key, const std::vector<TDealRow>& rows, const std::string& etag,
                   const std::string& lastModified, std::int64_t now);
  // The feed did not change since the last check: that check's offers were seen again at now.
  void RecordNotModified(const TWatchKey& key, std::int64_t now);
  // nullopt for an offer the watch never had.
  std::optional<TOfferHistory> Offer(const TWatchKey& key, const std::string& link);

 private:
  struct TDatabase;
  void OpenFile();
  void Migrate();
  // Memory, starting from a copy of copyFrom when given and readable, else empty.
  void OpenMemory(TDatabase* copyFrom);
  void FallBackToMemory(const std::exception& failure);
  template <class F>
  auto Guarded(F&& operation);

  std::filesystem::path FPath;
  std::string FLegacyService;
  std::unique_ptr<TDatabase> FDb;
  bool FOnDisk = false;
  std::string FProblem;
};

}  // namespace kestrel
