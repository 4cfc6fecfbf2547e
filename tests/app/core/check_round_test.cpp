// Rounds of background checks: a pass over all watches is one round however its checks are
// spread, a quiet moment ends a round that some watches sit out, and a failure is told once.
#include "app/core/check_round.h"

#include <gtest/gtest.h>

namespace kestrel {
namespace {

using namespace std::chrono_literals;

// The three helpers build the reports a finished check hands to the round. This one carries its
// own notification, with the watch's text as its first field, so a test can tell whether that
// notification is shown unaltered or replaced by a summary.
TCheckReport News(const std::string& watch) {
  return {watch, TCheckResult::Changed,
          "",    TNotification{watch, "New offer for \"" + watch + "\"", "x"},
          "",    {}};
}
TCheckReport Same(const std::string& watch) {
  return {watch, TCheckResult::NotModified, "", std::nullopt, "", {}};
}
TCheckReport Failed(const std::string& watch, const std::string& error) {
  return {watch, TCheckResult::Failed, error, std::nullopt, "", {}};
}

const std::vector<std::string> kSix = {"a", "b", "c", "d", "e", "f"};

// Four checks at once: the first four end and the two left are due a moment later.
TEST(CheckRound, ChecksSpreadOverAPassMakeOneRound) {
  TCheckRound round;
  for (const char* watch : {"a", "b", "c", "d"}) round.Add(News(watch));
  // Nothing is running, but the next check is 40 ms away, less than the 2 s that count as quiet,
  // and e and f have not reported. The round stays open.
  EXPECT_EQ(round.TakeIfOver(kSix, 0, 40ms, 2s), std::nullopt) << "e and f are due at once";
  EXPECT_EQ(round.TakeIfOver(kSix, 2, std::nullopt, 2s), std::nullopt);
  round.Add(News("e"));
  round.Add(Same("f"));
  // All six have now reported. Five had news and f was unchanged, so the title counts 5 and
  // WithOffers leaves f out.
  const std::optional<TRoundNews> news = round.TakeIfOver(kSix, 0, 4s, 2s);
  ASSERT_TRUE(news);
  EXPECT_EQ(news->Shown.Title, "News for 5 watches");
  EXPECT_EQ(news->WithOffers, (std::vector<std::string>{"a", "b", "c", "d", "e"}));
  // Taking the news empties the round, so even a 4 s wait ends nothing here.
  EXPECT_EQ(round.TakeIfOver(kSix, 0, 4s, 2s), std::nullopt) << "the next round has no checks yet";
}

TEST(CheckRound, AllWatchesCheckedEndTheRoundWhileTheNextChecksRun) {
  TCheckRound round;
  for (const std::string& watch : kSix) round.Add(watch == "c" ? News(watch) : Same(watch));
  // Four running checks and a wait of 0 ms would hold a partial round open, but not one in which
  // each listed watch has reported. With news from c alone, its own notification is shown instead
  // of a count.
  EXPECT_EQ(round.TakeIfOver(kSix, 4, 0ms, 2s)->Shown,
            (TNotification{"c", "New offer for \"c\"", "x"}));
}

// A watch checked seldom (its feed's ttl) does not hold the others' round up.
TEST(CheckRound, AQuietMomentEndsARoundSomeWatchesSitOut) {
  TCheckRound round;
  round.Add(News("a"));
  // Only b is missing: a 1 s wait keeps the round open for it, while 3 s exceeds the 2 s limit and
  // ends the round without it.
  EXPECT_EQ(round.TakeIfOver({"a", "b"}, 0, 1s, 2s), std::nullopt);
  EXPECT_TRUE(round.TakeIfOver({"a", "b"}, 0, 3s, 2s));
  round.Add(Same("a"));
  EXPECT_EQ(round.TakeIfOver({"a", "b"}, 0, std::nullopt, 2s), std::nullopt) << "nothing to tell";
}

TEST(CheckRound, AFailureAfterASuccessIsToldOnceUntilTheWatchSucceedsAgain) {
  const std::string refused =
      "Error connecting to the Internet. Please check your Internet connection.\n\n"
      "Cannot connect to 127.0.0.1 port 9: Connection refused";
  // One round object serves the whole test, because what it remembers of each watch's successes
  // and told failures must outlast every take.
  TCheckRound round;
  round.Add(Failed("a", refused));
  EXPECT_EQ(round.TakeIfOver({"a"}, 0, 4s, 2s), std::nullopt)
      << "never answered: the start-up box and the tooltip say it";
  round.Add(Same("a"));
  EXPECT_EQ(round.TakeIfOver({"a"}, 0, 4s, 2s), std::nullopt);
  round.Add(Failed("a", refused));
  const std::optional<TRoundNews> failed = round.TakeIfOver({"a"}, 0, 4s, 2s);
  ASSERT_TRUE(failed);
  // The body keeps only the text after the blank line, dropping the general advice. The later
  // error has no blank line and is shown whole.
  EXPECT_EQ(failed->Shown,
            (TNotification{"a", "Checking \"a\" failed",
                           "Cannot connect to 127.0.0.1 port 9: Connection refused"}));
  EXPECT_TRUE(failed->WithOffers.empty()) << "a failure is no news of offers";
  round.Add(Failed("a", refused));
  EXPECT_EQ(round.TakeIfOver({"a"}, 0, 4s, 2s), std::nullopt) << "still failing: told already";
  round.Add(Same("a"));
  EXPECT_EQ(round.TakeIfOver({"a"}, 0, 4s, 2s), std::nullopt);
  round.Add(
      Failed("a", "The price-comparison service at http://h answered: 500 Internal Server Error"));
  EXPECT_EQ(round.TakeIfOver({"a"}, 0, 4s, 2s)->Shown.Body,
            "The price-comparison service at http://h answered: 500 Internal Server Error");
}

TEST(CheckRound, APostponedCheckIsStillDueInTheRound) {
  TCheckRound round;
  round.Add(News("a"));
  // Were a postponed check counted as a report, both watches would be done and the news of a would
  // come out at once.
  round.Add({"b", TCheckResult::Postponed, "Operation aborted.", std::nullopt, "", {}});
  EXPECT_EQ(round.TakeIfOver({"a", "b"}, 0, 1s, 2s), std::nullopt);
}

}  // namespace
}  // namespace kestrel
