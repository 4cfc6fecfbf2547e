// The libcurl client and LoadFromHTTP against peers that misbehave on loopback: a connection
// reset or closed mid-body, broken chunked encoding, a server that never answers, and an
// answer that never ends.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "feed/http/curl_http_client.h"
#include "feed/simple_rss.h"
#include "tests/support/exception_message.h"
#include "tests/support/loopback_server.h"

namespace {

using kestrel::testing::TLoopbackServer;
using simplerss::EHTTPError;
using simplerss::TCurlHTTPClient;
using simplerss::TSimpleRSS;

const std::string kFeed =
    "<rss version=\"2.0\"><channel><title>Caf\u00E9 deals</title><link>l</link>"
    "<description>d</description><item><title>Espresso machine</title></item></channel></rss>";

// A TCP peer on 127.0.0.1 that speaks no HTTP of its own: for each connection it reads the
// request head, then hands the socket to a script that writes raw bytes and ends the
// connection its own way.
class TRawServer {
 public:
  using TScript = std::function<void(int socket)>;

  explicit TRawServer(TScript script) : FScript(std::move(script)) {
    FListener = socket(AF_INET, SOCK_STREAM, 0);
    if (FListener < 0) throw std::runtime_error("socket failed");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(FListener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        listen(FListener, 4) != 0 ||
        getsockname(FListener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      throw std::runtime_error("cannot listen on loopback");
    FPort = ntohs(address.sin_port);
    FThread = std::thread([this] { Serve(); });
  }
  ~TRawServer() {
    // Ends a pending accept(); the script of an accepted connection has run to its end.
    shutdown(FListener, SHUT_RDWR);
    FThread.join();
    close(FListener);
  }
  TRawServer(const TRawServer&) = delete;
  TRawServer& operator=(const TRawServer&) = delete;

  std::string Url() const { return "http://127.0.0.1:" + std::to_string(FPort) + "/feed"; }
  int Connections() const { return FConnections; }

  // Closes with a reset (RST) instead of the orderly FIN, once the peer's kernel has taken
  // every byte sent: a reset discards whatever is still queued for sending.
  static void Reset(int socket) {
    int queued = 0;
    while (ioctl(socket, SIOCOUTQ, &queued) == 0 && queued > 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const linger abort{1, 0};
    setsockopt(socket, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    close(socket);
  }
  static void Send(int socket, const std::string& bytes) {
    for (std::size_t sent = 0; sent < bytes.size();) {
      const ssize_t n = send(socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return;  // the client went away, which some scripts expect
      sent += static_cast<std::size_t>(n);
    }
  }

 private:
  void Serve() {
    for (;;) {
      const int connection = accept(FListener, nullptr, nullptr);
      if (connection < 0) return;
      ++FConnections;
      std::string head;
      char byte;
      while (head.find("\r\n\r\n") == std::string::npos && recv(connection, &byte, 1, 0) == 1)
        head += byte;
      FScript(connection);
    }
  }

  TScript FScript;
  int FListener = -1;
  int FPort = 0;
  std::atomic<int> FConnections = 0;
  std::thread FThread;
};

// --- broken bodies

struct TBrokenCase {
  const char* Name;
  std::string Answer;  // everything the peer sends after the request
  bool Reset;          // end with RST rather than FIN
  const char* Failure;
};

class HttpBrokenBody : public ::testing::TestWithParam<TBrokenCase> {};

TEST_P(HttpBrokenBody, FailsWithCurlsTextAndKeepsOnlyWhatArrived) {
  const TBrokenCase& c = GetParam();
  TRawServer server([&](int socket) {
    TRawServer::Send(socket, c.Answer);
    if (c.Reset)
      TRawServer::Reset(socket);
    else
      close(socket);
  });
  TCurlHTTPClient client;
  std::ostringstream body;
  EXPECT_THROW_MSG(client.Get(server.Url(), body), EHTTPError,
                   std::string(c.Failure) + " (" + server.Url() + ")");
  // Every answer carries a beginning of kFeed: what arrived is a part of it, never more.
  EXPECT_TRUE(std::string_view(kFeed).starts_with(body.str())) << body.str();
}

const std::string kHead = "HTTP/1.1 200 OK\r\nContent-Type: application/rss+xml\r\n";
const std::string kChunked = kHead + "Transfer-Encoding: chunked\r\n\r\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, HttpBrokenBody,
    ::testing::Values(
        TBrokenCase{"ResetMidBody", kHead + "Content-Length: 2000\r\n\r\n" + kFeed.substr(0, 100),
                    true, "Recv failure: Connection reset by peer"},
        TBrokenCase{"ClosedMidBody", kHead + "Content-Length: 2000\r\n\r\n" + kFeed.substr(0, 100),
                    false, "transfer closed with 1900 bytes remaining to read"},
        TBrokenCase{"ClosedMidChunk", kChunked + "64\r\n" + kFeed.substr(0, 50), false,
                    "transfer closed with outstanding read data remaining"},
        TBrokenCase{"BadChunkSize", kChunked + "zz\r\n" + kFeed + "\r\n0\r\n\r\n", false,
                    "Illegal or missing hexadecimal sequence in chunked-encoding"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(HttpFault, ResetAfterAWholeDocumentLoadsNothingAndPassesTheFetchFailureOn) {
  // The document looks complete but the promised length is not: a broken transfer is never
  // taken for the feed, so the model keeps what it held.
  TRawServer server([](int socket) {
    TRawServer::Send(socket, kHead + "Content-Length: 2000\r\n\r\n" + kFeed);
    TRawServer::Reset(socket);
  });
  TCurlHTTPClient client;
  TSimpleRSS rss;
  rss.SetIndyHTTP(&client);
  rss.Channel()->Required()->SetTitle("before");
  EXPECT_THROW_MSG(rss.LoadFromHTTP(server.Url()), EHTTPError,
                   "Recv failure: Connection reset by peer (" + server.Url() + ")");
  EXPECT_EQ(rss.Channel()->Required()->Title(), "before");
  EXPECT_EQ(rss.Items()->Count(), 0);
}

TEST(HttpFault, ChunkedFeedInPiecesThatSplitCharactersLoadsWhole) {
  TLoopbackServer server;
  server.Get("/feed", [](const httplib::Request&, httplib::Response& res) {
    res.set_chunked_content_provider("application/rss+xml", [](size_t, httplib::DataSink& sink) {
      // Three-byte pieces cut the two-byte é of the title in half.
      for (std::size_t at = 0; at < kFeed.size(); at += 3)
        sink.write(kFeed.data() + at, std::min<std::size_t>(3, kFeed.size() - at));
      sink.done();
      return true;
    });
  });
  server.Start();
  TCurlHTTPClient client;
  TSimpleRSS rss;
  rss.SetIndyHTTP(&client);
  rss.LoadFromHTTP(server.Url("/feed"));
  EXPECT_EQ(rss.Channel()->Required()->Title(), "Caf\u00E9 deals");
  ASSERT_EQ(rss.Items()->Count(), 1);
  EXPECT_EQ(rss.Items()->Items(0)->Title(), "Espresso machine");
}

// --- a server that never answers

TEST(HttpFault, SilentServerIsEndedByCancelWhileIdleCallsGoOn) {
  // Accepts, reads the request and then neither answers nor closes until the test ends.
  struct THeld {
    std::vector<int> Sockets;
    ~THeld() {
      for (const int socket : Sockets) close(socket);
    }
  } held;
  TRawServer silent([&](int socket) { held.Sockets.push_back(socket); });
  TLoopbackServer good;
  good.Get("/feed", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(kFeed, "application/rss+xml");
  });
  good.Start();

  TCurlHTTPClient client;
  TSimpleRSS rss;
  rss.SetIndyHTTP(&client);
  rss.LoadFromHTTP(good.Url("/feed"));

  struct TCase {
    const char* Name;
    std::function<void(int idleCalls)> OnIdle;  // may end the request
    std::function<void()> Outside;              // runs on another thread meanwhile
  };
  std::atomic<int> idleCalls = 0;
  const TCase cases[] = {
      {"CancelFromTheIdleCallback",
       [&](int calls) {
         if (calls == 4) client.Cancel();
       },
       {}},
      // The way a newer request takes over: another thread (or a UI event) cancels the first.
      {"CancelFromAnotherThread",
       {},
       [&] {
         while (idleCalls < 4) std::this_thread::sleep_for(std::chrono::milliseconds(5));
         client.Cancel();
       }},
  };
  for (const TCase& c : cases) {
    idleCalls = 0;
    client.SetIdleCallback([&] {
      ++idleCalls;
      if (c.OnIdle) c.OnIdle(idleCalls);
    });
    std::thread outside;
    if (c.Outside) outside = std::thread(c.Outside);
    // The previous model is kept, and the cancellation is what the caller sees.
    EXPECT_THROW_MSG(rss.LoadFromHTTP(silent.Url()), simplerss::EHTTPAborted, "Operation aborted.")
        << c.Name;
    if (outside.joinable()) outside.join();
    EXPECT_FALSE(client.Busy()) << c.Name;
    EXPECT_EQ(rss.Channel()->Required()->Title(), "Caf\u00E9 deals") << c.Name;

    // The newer request on the same component and client is served normally.
    client.SetIdleCallback({});
    rss.LoadFromHTTP(good.Url("/feed"));
    EXPECT_EQ(rss.Items()->Count(), 1) << c.Name;
  }
  EXPECT_EQ(silent.Connections(), 2);
}

// --- a host that never completes the connection

TEST(HttpFault, ConnectionNeverAcceptedTimesOutAsAConnectTimeout) {
  // A listener with a backlog of 0 whose queue is already full: the kernel drops further
  // connection requests, so connecting waits as it does for a host that does not answer.
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), length), 0);
  ASSERT_EQ(listen(listener, 0), 0);
  ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
  std::vector<int> queued;
  for (int i = 0; i < 4; ++i) {
    queued.push_back(socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0));
    connect(queued.back(), reinterpret_cast<sockaddr*>(&address), length);
  }
  const int port = ntohs(address.sin_port);
  TCurlHTTPClient client;
  client.SetConnectTimeout(std::chrono::milliseconds(500));
  std::ostringstream body;
  const auto started = std::chrono::steady_clock::now();
  EXPECT_THROW_MSG(client.Get("http://127.0.0.1:" + std::to_string(port) + "/feed", body),
                   simplerss::EHTTPTimeoutError,
                   "Timed out after 500 ms connecting to 127.0.0.1 port " + std::to_string(port));
  // Ended by the time-out, not by the kernel giving up (minutes later).
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
  for (const int socket : queued) close(socket);
  close(listener);
}

// --- an answer that never ends

TEST(HttpFault, EndlessAnswerStopsAtTheDefaultCap) {
  // A whole feed, then blank lines forever: the part that arrives below the cap would be a
  // well-formed document, but a body cut off at the cap is not the feed and is not read.
  TLoopbackServer server;
  server.Get("/feed", [](const httplib::Request&, httplib::Response& res) {
    res.set_chunked_content_provider("application/rss+xml", [](size_t, httplib::DataSink& sink) {
      if (!sink.write(kFeed.data(), kFeed.size())) return false;
      const std::string blanks(64 * 1024, '\n');
      while (sink.write(blanks.data(), blanks.size())) {
      }
      return false;  // the client hung up
    });
  });
  server.Start();
  TCurlHTTPClient client;
  TSimpleRSS rss;
  rss.SetIndyHTTP(&client);
  EXPECT_THROW_MSG(rss.LoadFromHTTP(server.Url("/feed")), EHTTPError,
                   "The response body is larger than 67108864 bytes.");
  EXPECT_EQ(rss.Items()->Count(), 0);
  EXPECT_FALSE(client.Busy());
}

}  // namespace
