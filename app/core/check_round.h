// TCheckRound: which ended checks make one round, so a round of any number of watches gives
// one notification. Checks do not start together (four run at once, and each watch is due
// again an interval after its own start), so "no check runs" alone would cut a pass over the
// watches into several rounds.
#pragma once

#include <chrono>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/core/offer_changes.h"
#include "app/core/watcher.h"

namespace kestrel {

// What a round that is over has to tell.
struct TRoundNews {
  TNotification Shown;                  // the one notification
  std::vector<std::string> WithOffers;  // the watches with new offers or drops, in order
};

class TCheckRound {
 public:
  using TDuration = std::chrono::steady_clock::duration;

  // Takes an ended check: its news, and its failure when the watch's last check of the run
  // succeeded ("Checking "<watch>" failed" / the failure's last paragraph): a service that
  // stops answering is told once, and one that never answered is not told again (the start-up
  // request's box and the tray tooltip say it).
  void Add(const TCheckReport& report);
  // The round's one notification (SummariseRound) once the round is over, and the next round
  // begins; nullopt while it goes on or when it had nothing to tell. The round is over when
  // every watch of watches has ended a check in it, or when no check runs and the next is due
  // no sooner than gap from now (nullopt: none is due).
  std::optional<TRoundNews> TakeIfOver(const std::vector<std::string>& watches, int running,
                                       std::optional<TDuration> untilNextDue, TDuration gap);

 private:
  std::vector<TNotification> FNews;
  std::vector<std::string> FWithOffers;
  std::set<std::string> FChecked;     // in this round
  std::set<std::string> FSucceeding;  // whose last check succeeded
};

// The short form of a check's failure for a tooltip or a notification: its last paragraph
// (the part after the last blank line), on one line.
std::string ShortFailure(const std::string& error);

}  // namespace kestrel
