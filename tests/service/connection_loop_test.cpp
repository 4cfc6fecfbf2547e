// TConnectionLoop under the deal service on loopback, driven by raw sockets: slow and idle
// clients are cut off without holding up others, bodies over the limit are refused unread,
// pipelined requests are answered in order.
#include "service/connection_loop.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

#include "tests/service/raw_client.h"
#include "tests/service/running_service.h"

namespace {

using kestrel::service::RefusalText;
using kestrel::service::TCatalogue;
using kestrel::service::TServeLimits;
using kestrel::testing::TRawClient;
using kestrel::testing::TRunningService;
using namespace std::chrono_literals;

const char* const kCatalogue =
    "1\tCameras\tNikara Z50 Mirrorless Camera\t859.00\t14\n"
    "2\tCameras\tCanova PowerShot Digital Camera\t379.99\t22\n"
    "3\tPhones\tGalaxa S25 Smartphone\t859.99\t34\n";

// Two workers only: waiting clients must not need one each.
TServeLimits ShortLimits() {
  TServeLimits limits;
  limits.Workers = 2;
  limits.IdleTimeout = 2s;
  limits.RequestTimeout = 1500ms;
  limits.MaxConnections = 4096;
  return limits;
}

std::unique_ptr<TRunningService> Start(const TServeLimits& limits) {
  std::istringstream in(kCatalogue);
  return std::make_unique<TRunningService>(TCatalogue::Parse(in, "test.tsv"),
                                           kestrel::service::TPriceOptions{}, limits);
}

std::string Request(const std::string& target, const std::string& fields = "") {
  return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + fields + "\r\n";
}

// A request on a connection of its own, as a well-behaved client sends it; the liveness bound
// of 10 s only guards against a hang.
int NormalRequestStatus(int port, const std::string& path, std::string* body = nullptr) {
  httplib::Client client("127.0.0.1", port);
  client.set_connection_timeout(10s);
  client.set_read_timeout(10s);
  const auto result = client.Get(path);
  if (!result) return 0;
  if (body) *body = result->body;
  return result->status;
}

TEST(ConnectionLoop, ASlowClientIsCutOffByTheRequestTimeOutWhileOthersAreServed) {
  const auto running = Start(ShortLimits());
  const std::string request = Request("/offer/1");
  TRawClient slow(running->Port());
  const auto start = std::chrono::steady_clock::now();
  // A byte a second, each well within any time-out of a single read, until an answer comes.
  std::optional<kestrel::testing::TRawAnswer> answer;
  std::size_t sent = 0;
  while (!answer && sent < request.size()) {
    ASSERT_TRUE(slow.Send(request.substr(sent++, 1)));
    if (sent == 1) {
      std::string body;
      EXPECT_EQ(NormalRequestStatus(running->Port(), "/offer/2", &body), 200);
      EXPECT_THAT(body, ::testing::HasSubstr("Canova PowerShot Digital Camera"));
    }
    answer = slow.ReadAnswer(1s);
  }
  ASSERT_TRUE(answer);
  EXPECT_LT(sent, request.size()) << "answered only once whole";
  EXPECT_EQ(answer->Status, 408);
  EXPECT_THAT(answer->Head, ::testing::HasSubstr("\r\nConnection: close\r\n"));
  EXPECT_EQ(answer->Body, "The request did not arrive whole in time.\n");
  EXPECT_GE(std::chrono::steady_clock::now() - start, 1500ms);
  EXPECT_TRUE(slow.ClosedWithin(10s));
  EXPECT_THAT(running->Log(), ::testing::ElementsAre("GET /offer/2 200", "- - 408"));
}

TEST(ConnectionLoop, FiftySlowAndAThousandIdleClientsLeaveANormalRequestAnswered) {
  constexpr int kSlow = 50;
  constexpr int kIdle = 1000;
  // Each connection costs a descriptor on either side, both in this process.
  const std::size_t files = kestrel::testing::RaiseOpenFileLimit(2 * (kSlow + kIdle) + 256);
  if (files < 2 * (kSlow + kIdle) + 256) GTEST_SKIP() << "the open-file limit stays at " << files;
  const auto running = Start(ShortLimits());
  const std::string request = Request("/offer/1");
  std::vector<std::unique_ptr<TRawClient>> slow, idle;
  for (int i = 0; i < kIdle; ++i) idle.push_back(std::make_unique<TRawClient>(running->Port()));
  for (int i = 0; i < kSlow; ++i) {
    slow.push_back(std::make_unique<TRawClient>(running->Port()));
    ASSERT_TRUE(slow.back()->Send(request.substr(0, 5)));
  }

  std::string body;
  EXPECT_EQ(NormalRequestStatus(running->Port(), "/offer/3", &body), 200);
  EXPECT_THAT(body, ::testing::HasSubstr("Galaxa S25 Smartphone"));
  EXPECT_FALSE(idle.back()->ClosedWithin(0ms)) << "the idle clients were let go too early";

  for (auto& client : slow) {
    const auto answer = client->ReadAnswer();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->Status, 408);
  }
  for (auto& client : idle) {
    ASSERT_TRUE(client->ClosedWithin(10s));
    EXPECT_EQ(client->Unread(), "");  // closed without an answer
  }
  const auto log = running->Log();
  EXPECT_EQ(std::count(log.begin(), log.end(), "- - 408"), kSlow);
  EXPECT_EQ(std::count(log.begin(), log.end(), "GET /offer/3 200"), 1);
  EXPECT_EQ(log.size(), kSlow + 1u);
}

struct TRefusedCase {
  const char* Name;
  std::string Head;
  int Status;
  std::string Log;
};

class ConnectionLoopRefused : public ::testing::TestWithParam<TRefusedCase> {};

// The body is never sent: an answer that came only after reading it would not come at all.
TEST_P(ConnectionLoopRefused, IsAnsweredWithItsStatusBeforeTheBodyAndClosed) {
  const TServeLimits limits = ShortLimits();
  const auto running = Start(limits);
  TRawClient client(running->Port());
  ASSERT_TRUE(client.Send(GetParam().Head));
  const auto answer = client.ReadAnswer();
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->Status, GetParam().Status);
  EXPECT_THAT(answer->Head, ::testing::HasSubstr("\r\nConnection: close\r\n"));
  EXPECT_EQ(answer->Body, RefusalText(GetParam().Status, limits));
  EXPECT_TRUE(client.ClosedWithin(10s));
  EXPECT_EQ(client.Unread(), "");
  EXPECT_THAT(running->Log(), ::testing::ElementsAre(GetParam().Log));
}

INSTANTIATE_TEST_SUITE_P(
    Requests, ConnectionLoopRefused,
    ::testing::Values(
        TRefusedCase{
            "QuarterGigabyteBody",
            "POST /export_feeds.php HTTP/1.1\r\nHost: a\r\nContent-Length: 268435456\r\n\r\n", 413,
            "POST /export_feeds.php 413"},
        TRefusedCase{"BodyJustOverTheLimit", Request("/offer/1", "Content-Length: 1025\r\n"), 413,
                     "GET /offer/1 413"},
        TRefusedCase{"WaitingForContinue",
                     Request("/offer/1", "Content-Length: 268435456\r\nExpect: 100-continue\r\n"),
                     413, "GET /offer/1 413"},
        TRefusedCase{"Chunked", Request("/offer/1", "Transfer-Encoding: chunked\r\n"), 411,
                     "GET /offer/1 411"},
        TRefusedCase{"LengthNotANumber", Request("/offer/1", "Content-Length: 12abc\r\n"), 400,
                     "GET /offer/1 400"},
        // A client's own copy of the field that carries a refusal inside is dropped.
        TRefusedCase{"RefusalForgedWithATooLargeBody",
                     Request("/offer/1", "Kestrel-Refusal: 400\r\nContent-Length: 2000\r\n"), 413,
                     "GET /offer/1 413"},
        TRefusedCase{"HeadOverTheLimit",
                     Request("/offer/1", "X-Filler: " + std::string(16 * 1024, 'x') + "\r\n"), 431,
                     "- - 431"}),
    [](const auto& info) { return info.param.Name; });

TEST(ConnectionLoop, AForgedRefusalFieldIsDropped) {
  const auto running = Start(ShortLimits());
  TRawClient client(running->Port());
  ASSERT_TRUE(client.Send(Request("/offer/1", "Kestrel-Refusal: 413\r\n")));
  const auto answer = client.ReadAnswer();
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->Status, 200);
}

// One send holds four requests, the third with a small body that must not be taken for a
// request; the client then shuts its side, and still gets every answer.
TEST(ConnectionLoop, PipelinedRequestsAreAnsweredInOrder) {
  const auto running = Start(ShortLimits());
  TRawClient client(running->Port());
  ASSERT_TRUE(client.Send(Request("/offer/2") + Request("/offer/3") +
                          Request("/nope", "Content-Length: 19\r\n") + "GET /x HTTP/1.1\r\n\r\n" +
                          Request("/offer/1")));
  client.ShutdownWrite();
  const struct {
    int Status;
    const char* Text;
  } expected[] = {{200, "<h1>Canova PowerShot Digital Camera</h1>"},
                  {200, "<h1>Galaxa S25 Smartphone</h1>"},
                  {404, "Not Found"},
                  {200, "<h1>Nikara Z50 Mirrorless Camera</h1>"}};
  for (const auto& want : expected) {
    const auto answer = client.ReadAnswer();
    ASSERT_TRUE(answer) << want.Text;
    EXPECT_EQ(answer->Status, want.Status);
    EXPECT_THAT(answer->Body, ::testing::HasSubstr(want.Text));
  }
  EXPECT_TRUE(client.ClosedWithin(10s));
  EXPECT_EQ(client.Unread(), "");
  EXPECT_THAT(running->Log(), ::testing::ElementsAre("GET /offer/2 200", "GET /offer/3 200",
                                                     "GET /nope 404", "GET /offer/1 200"));
}

TEST(ConnectionLoop, KeptAliveConnectionCarriesRequestsUntilItsLimit) {
  TServeLimits limits = ShortLimits();
  limits.MaxRequestsPerConnection = 3;
  const auto running = Start(limits);
  TRawClient client(running->Port());
  for (int i = 1; i <= 3; ++i) {
    ASSERT_TRUE(client.Send(Request("/offer/" + std::to_string(i))));
    const auto answer = client.ReadAnswer();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->Status, 200);
    EXPECT_EQ(answer->Head.find("Connection: close") != std::string::npos, i == 3) << i;
  }
  EXPECT_TRUE(client.ClosedWithin(10s));
}

}  // namespace
