// The deal list's requests one at a time, against a real loopback service that holds answers
// back: a newer watch replaces the one in flight, the end cancels it, a failure keeps its
// message; and the status text of the last load.
#include "app/core/deal_requests.h"

#include <gtest/gtest.h>

#include <atomic>
#include <sstream>

#include "tests/support/loopback_server.h"
#include "tests/support/scoped_env.h"

namespace kestrel {
namespace {

using TOutcome = TDealRequests::TOutcome;

class DealRequestsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Server.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
      Server.WaitUntil([this] { return Released.load(); });
      res.set_content("late", "text/plain");
    });
    Server.Start();
  }
  void TearDown() override {
    Released = true;
    Server.Stop();
  }
  // Runs a request for /slow; during its wait, act runs once from the client's idle callback.
  TDealRequests::TResult RunWhileWaiting(const std::function<void()>& act) {
    bool acted = false;
    Client.SetIdleCallback([&] {
      if (!std::exchange(acted, true)) act();
    });
    return Requests.Run([this] {
      std::ostringstream body;
      Client.Get(Server.Url("/slow"), body);
    });
  }

  std::atomic<bool> Released = false;
  testing::TLoopbackServer Server;
  simplerss::TCurlHTTPClient Client;
  TDealRequests Requests{Client};
};

TEST_F(DealRequestsTest, AWatchAskedForDuringARequestReplacesIt) {
  bool busyMeanwhile = false;
  const auto result = RunWhileWaiting([this, &busyMeanwhile] {
    busyMeanwhile = Requests.Busy();
    EXPECT_TRUE(Requests.Replace(3));
    EXPECT_TRUE(Requests.Replace(2));  // the later one wins
  });
  EXPECT_TRUE(busyMeanwhile);
  EXPECT_EQ(result.Outcome, TOutcome::Replaced);
  EXPECT_EQ(result.Next, 2);
  EXPECT_FALSE(Requests.Busy());
  EXPECT_FALSE(Requests.Replace(1)) << "nothing runs now";
}

TEST_F(DealRequestsTest, TheEndCancelsTheRequestAndWhatWouldFollowIt) {
  const auto result = RunWhileWaiting([this] {
    Requests.Replace(4);
    Requests.CancelAll();
  });
  EXPECT_EQ(result.Outcome, TOutcome::Cancelled);
  // Once the program ends, no later request shows anything either.
  EXPECT_EQ(Requests.Run([] {}).Outcome, TOutcome::Cancelled);
}

TEST_F(DealRequestsTest, AFailureKeepsItsMessageAndASuccessIsLoaded) {
  const auto failed =
      Requests.Run([] { throw std::runtime_error("The answer was not a feed: x"); });
  EXPECT_EQ(failed.Outcome, TOutcome::Failed);
  EXPECT_EQ(failed.Message, "The answer was not a feed: x");
  EXPECT_EQ(Requests.Run([] {}).Outcome, TOutcome::Loaded);
}

// A service that never answers: past the deadline the request ends with a message saying so,
// and the next request runs as usual.
TEST_F(DealRequestsTest, ARequestPastItsDeadlineFailsSayingSo) {
  Requests.SetDeadline(std::chrono::seconds(1));
  Client.SetIdleCallback([this] { Requests.Idle(); });
  const auto result = Requests.Run([this] {
    std::ostringstream body;
    Client.Get(Server.Url("/slow"), body);
  });
  EXPECT_EQ(result.Outcome, TOutcome::Failed);
  EXPECT_EQ(result.Message, "The price-comparison service did not answer within 1 second.");
  EXPECT_FALSE(Requests.Busy());
  Requests.SetFeedHost("http://127.0.0.1:8642/");
  Requests.SetDeadline(std::chrono::seconds(2));
  EXPECT_EQ(Requests
                .Run([this] {
                  std::ostringstream body;
                  Client.Get(Server.Url("/slow"), body);
                })
                .Message,
            "The price-comparison service at http://127.0.0.1:8642 did not answer within 2 "
            "seconds.");
  EXPECT_EQ(Requests.Run([] {}).Outcome, TOutcome::Loaded);
}

TEST(LoadState, SaysLoadingThenWhenTheListWasLoaded) {
  const testing::TScopedEnv zone("TZ", "UTC");
  tzset();
  const std::time_t loaded = 1'700'000'000;  // 2023-11-14 22:13:20 UTC
  TLoadState state;
  EXPECT_EQ(state.Text(loaded), "");
  state.Started();
  EXPECT_EQ(state.Text(loaded), "Loading\u2026");
  state.Failed();
  EXPECT_EQ(state.Text(loaded), "") << "nothing was ever loaded";
  state.Started();
  state.Loaded(loaded, 0);
  EXPECT_EQ(state.Text(loaded + 60), "No offers found at 22:13") << "an empty list is said";
  EXPECT_EQ(state.Text(loaded + 86400), "No offers found on 2023-11-14 at 22:13");
  state.Loaded(loaded, 3);
  EXPECT_EQ(state.Text(loaded + 60), "Loaded at 22:13");
  EXPECT_EQ(state.Text(loaded + 86400), "Loaded on 2023-11-14 at 22:13");
  state.Started();
  state.Stopped();  // replaced or cancelled: as before
  EXPECT_EQ(state.Text(loaded), "Loaded at 22:13");
  state.Started();
  state.Failed();
  EXPECT_EQ(state.Text(loaded), "Last loaded at 22:13");
}

}  // namespace
}  // namespace kestrel
