// TCurlHTTPClient against a real cpp-httplib server on loopback: bodies, error statuses,
// cookies, headers, proxy settings, the idle callback, cancellation and the cap. Redirections,
// compression and time-outs through the feed component: load_from_http_test.cpp.
#include "feed/http/curl_http_client.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/exception_message.h"
#include "tests/support/loopback_server.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

namespace {

using kestrel::testing::MessageOf;
using kestrel::testing::TLoopbackServer;
using kestrel::testing::TScopedEnv;
using kestrel::testing::UnusedLoopbackPort;
using simplerss::EHTTPError;
using simplerss::EHTTPTooLargeError;
using simplerss::TCurlHTTPClient;
using simplerss::TProxySettings;

class HttpClientTest : public ::testing::Test {
 protected:
  // The body of a successful GET of path; a failure fails the test through the exception.
  std::string Fetch(const std::string& path) {
    std::ostringstream body;
    client.Get(server.Url(path), body);
    return body.str();
  }
  // The message of the E a GET of url throws, and what reached the stream.
  template <class E = EHTTPError>
  std::string FailureOf(const std::string& url, std::string* written = nullptr) {
    std::ostringstream body;
    const std::string message = MessageOf<E>([&] { client.Get(url, body); });
    if (written) *written = body.str();
    return message;
  }

  // Members are destroyed in reverse order, so the client goes before the server. Locals of a test
  // body end earlier than both: a handler that captures them by reference must have finished by
  // the time the body returns.
  TLoopbackServer server;
  TCurlHTTPClient client;
};

TEST_F(HttpClientTest, BodyOfA200AnswerArrivesWhole) {
  const std::string feed = "<rss version=\"2.0\"><channel><title>T</title></channel></rss>";
  server.Get("/feed", [&](const httplib::Request&, httplib::Response& res) {
    res.set_content(feed, "application/rss+xml");
  });
  server.Start();
  EXPECT_EQ(Fetch("/feed"), feed);
  EXPECT_FALSE(client.Busy());
}

TEST_F(HttpClientTest, RequestCarriesTheFixedHeadersAndNoProxyCredentials) {
  // Filled on a server thread and read after Fetch returns. The answer goes out after the handler
  // has finished, so the headers are complete by then.
  httplib::Headers seen;
  server.Get("/feed", [&](const httplib::Request& req, httplib::Response& res) {
    seen = req.headers;
    res.set_content("ok", "text/plain");
  });
  server.Start();
  Fetch("/feed");
  // Collects every value sent under the name, so a match with one element also proves that the
  // header was not sent twice.
  auto header = [&](const std::string& name) {
    const auto range = seen.equal_range(name);
    std::vector<std::string> values;
    for (auto it = range.first; it != range.second; ++it) values.push_back(it->second);
    return values;
  };
  EXPECT_THAT(header("Accept"), ::testing::ElementsAre("text/html, */*"));
  EXPECT_THAT(header("User-Agent"),
              ::testing::ElementsAre("Mozilla/3.0 (compatible; Indy Library)"));
  // Every coding this libcurl decodes.
  EXPECT_THAT(header("Accept-Encoding"), ::testing::ElementsAre("deflate, gzip, br, zstd"));
  EXPECT_THAT(header("Proxy-Authorization"), ::testing::IsEmpty());
  EXPECT_THAT(header("Cookie"), ::testing::IsEmpty());
}

TEST_F(HttpClientTest, UserAgentAndExtraHeadersReplaceOrAddToTheDefaults) {
  httplib::Headers seen;
  server.Get("/feed", [&](const httplib::Request& req, httplib::Response& res) {
    seen = req.headers;
    res.set_content("ok", "text/plain");
  });
  server.Start();
  client.SetUserAgent("Kestrel/0.8 (+http://127.0.0.1/about)");
  client.SetExtraHeaders({{"accept", "application/rss+xml"}, {"X-Trace", "7"}});
  Fetch("/feed");
  const auto values = [&](const std::string& name) {
    std::vector<std::string> found;
    for (auto [it, end] = seen.equal_range(name); it != end; ++it) found.push_back(it->second);
    return found;
  };
  EXPECT_THAT(values("User-Agent"),
              ::testing::ElementsAre("Kestrel/0.8 (+http://127.0.0.1/about)"));
  EXPECT_THAT(values("Accept"), ::testing::ElementsAre("application/rss+xml"));
  EXPECT_THAT(values("X-Trace"), ::testing::ElementsAre("7"));

  client.SetUserAgent("");
  Fetch("/feed");
  EXPECT_THAT(values("User-Agent"), ::testing::IsEmpty());
}

TEST(HttpClientSettings, HeadersThatWouldSplitTheRequestAreRefused) {
  TCurlHTTPClient client;
  struct TCase {
    std::function<void()> Set;
    const char* Expected;
  };
  const TCase cases[] = {
      {[&] { client.SetUserAgent("Kestrel\r\nX-Evil: 1"); },
       "A request header holds a line break."},
      {[&] {
         client.SetExtraHeaders({{"X-A", "1\nX-Evil: 1"}});
       },
       "A request header holds a line break."},
      {[&] {
         client.SetExtraHeaders({{"X-A: 1", "2"}});
       },
       "A request header name is not valid: X-A: 1"},
      {[&] {
         client.SetExtraHeaders({{"", "2"}});
       },
       "A request header name is not valid: "},
      {[&] { client.SetConnectTimeout(std::chrono::milliseconds(0)); },
       "The connect time-out must be positive."},
      {[&] { client.SetStallTimeout(std::chrono::milliseconds(-1)); },
       "The stall time-out must not be negative."},
  };
  for (const TCase& c : cases) {
    if (!c.Expected) continue;
    EXPECT_EQ(MessageOf<simplerss::EArgumentError>(c.Set), c.Expected);
  }
  // A refused setting leaves the one before.
  EXPECT_EQ(client.UserAgent(), "Mozilla/3.0 (compatible; Indy Library)");
  EXPECT_TRUE(client.ExtraHeaders().empty());
  EXPECT_EQ(client.ConnectTimeout(), std::chrono::seconds(15));
  EXPECT_EQ(client.StallTimeout(), std::chrono::seconds(30));
}

// --- error statuses: the status line and the address are the message, nothing is written

struct TStatusCase {
  int Status;
  const char* Expected;
};

// HttpClientTest already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface. TestWithParam would bring in a second Test base.
class HttpStatusTest : public HttpClientTest, public ::testing::WithParamInterface<TStatusCase> {};

TEST_P(HttpStatusTest, NonSuccessStatusFailsWithItsStatusLineAndWritesNothing) {
  std::atomic<int> targetHits = 0;
  server.Get("/answer", [&](const httplib::Request&, httplib::Response& res) {
    res.status = GetParam().Status;
    // The header is sent with each status. It matters most for 300, which lies in the redirection
    // range: a client that follows any 3xx answer with a Location would reach /target and raise
    // targetHits.
    res.set_header("Location", server.Url("/target"));
    res.set_content("<rss><channel/></rss> this body must not reach the stream", "text/xml");
  });
  server.Get("/target", [&](const httplib::Request&, httplib::Response& res) {
    ++targetHits;
    res.set_content("<rss/>", "text/xml");
  });
  server.Start();
  std::string written = "unset";
  EXPECT_EQ(FailureOf(server.Url("/answer"), &written),
            std::string(GetParam().Expected) + " (" + server.Url("/answer") + ")");
  EXPECT_EQ(written, "");
  // The status is there for callers that tell a server's refusal from a failed connection.
  std::ostringstream body;
  // The same request again, this time caught by its derived type to read the status and address as
  // data. An exception of another type is not caught here and fails the test.
  try {
    client.Get(server.Url("/answer"), body);
    ADD_FAILURE() << "no failure";
  } catch (const simplerss::EHTTPStatusError& error) {
    EXPECT_EQ(error.Status(), GetParam().Status);
    EXPECT_EQ(error.URL(), server.Url("/answer"));
  }
  // This must come before the last Fetch, which requests /target itself and raises the count to 1.
  EXPECT_EQ(targetHits, 0) << "a status that is no redirection was followed";
  // The handle stays usable after a failure.
  EXPECT_EQ(Fetch("/target"), "<rss/>");
}

INSTANTIATE_TEST_SUITE_P(Statuses, HttpStatusTest,
                         ::testing::Values(TStatusCase{404, "HTTP/1.1 404 Not Found"},
                                           TStatusCase{500, "HTTP/1.1 500 Internal Server Error"},
                                           TStatusCase{300, "HTTP/1.1 300 Multiple Choice"}));

// An address, the asked one or a redirection's target, may carry a user name and password; no
// error text shows them.
TEST_F(HttpClientTest, ErrorTextsShowTheAddressWithoutItsCredentials) {
  const auto withCredentials = [](std::string url) {
    return url.insert(url.find("://") + 3, "reader:s3cret@");
  };
  server.Get("/missing", [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
  server.Get("/to-ftp", [](const httplib::Request&, httplib::Response& res) {
    res.status = 301;
    res.set_header("Location", "ftp://reader:s3cret@127.0.0.1/feed");
  });
  server.Get("/loop", [&](const httplib::Request&, httplib::Response& res) {
    res.status = 307;
    res.set_header("Location", withCredentials(server.Url("/loop")));
  });
  server.Get("/silent", [&](const httplib::Request&, httplib::Response& res) {
    server.WaitUntil([] { return false; });
    res.status = 503;
  });
  server.Start();
  client.SetStallTimeout(std::chrono::milliseconds(300));
  struct {
    std::string Url;
    std::string Message;
  } const cases[] = {
      {withCredentials(server.Url("/missing")),
       "HTTP/1.1 404 Not Found (" + server.Url("/missing") + ")"},
      {withCredentials(server.Url("/to-ftp")),
       "Refused a redirection to a scheme other than http and https: ftp://127.0.0.1/feed"},
      {withCredentials(server.Url("/loop")),
       "More than 10 redirections, the last to " + server.Url("/loop")},
      {withCredentials(server.Url("/silent")),
       "Timed out after 300 ms without data from " + server.Url("/silent")},
      // libcurl's own words, with the address it refused.
      {"file://reader:s3cret@localhost/etc/hostname",
       "URL using bad/illegal format or missing URL (file://localhost/etc/hostname)"},
  };
  for (const auto& c : cases) EXPECT_EQ(FailureOf(c.Url), c.Message) << c.Url;
}

TEST_F(HttpClientTest, CookieSetByOneAnswerIsSentWithTheNext) {
  // A request without the header yields an empty string, so "none" tells a handler that did not
  // run from a cookie that was not sent.
  std::string cookieSeen = "none";
  server.Get("/first", [&](const httplib::Request&, httplib::Response& res) {
    // Path=/ makes the cookie valid for /second as well. The attribute is meant for the client and
    // is not sent back, so the server sees just the name and value.
    res.set_header("Set-Cookie", "session=4f2a9c; Path=/");
    res.set_content("first", "text/plain");
  });
  server.Get("/second", [&](const httplib::Request& req, httplib::Response& res) {
    cookieSeen = req.get_header_value("Cookie");
    res.set_content("second", "text/plain");
  });
  server.Start();
  Fetch("/first");
  Fetch("/second");
  EXPECT_EQ(cookieSeen, "session=4f2a9c");
}

TEST_F(HttpClientTest, RefusedPortFailsNamingHostPortAndReason) {
  // Nothing listens on this port, so the kernel refuses the connection at once and no time-out is
  // involved. This message names host and port itself and has no address in parentheses after it.
  const int port = UnusedLoopbackPort();
  std::string written = "unset";
  EXPECT_EQ(FailureOf("http://127.0.0.1:" + std::to_string(port) + "/feed", &written),
            "Cannot connect to 127.0.0.1 port " + std::to_string(port) + ": Connection refused");
  EXPECT_EQ(written, "");
}

TEST_F(HttpClientTest, OverlongHeaderLineFailsAsSuchNotAsOutOfMemory) {
  server.Get("/feed", [](const httplib::Request&, httplib::Response& res) {
    res.set_header("X-Padding", std::string(200000, 'a'));
    res.set_content("<rss/>", "application/rss+xml");
  });
  server.Start();
  std::string written = "unset";
  EXPECT_EQ(FailureOf<EHTTPTooLargeError>(server.Url("/feed"), &written),
            "A response header is longer than 102400 bytes (" + server.Url("/feed") + ")");
  EXPECT_EQ(written, "");
}

TEST_F(HttpClientTest, OnlyHttpAndHttpsAreFetched) {
  EXPECT_EQ(FailureOf("file:///etc/hostname"),
            "Protocol \"file\" not supported or disabled in libcurl (file:///etc/hostname)");
}

// --- the idle callback, cancellation and re-entrance

TEST_F(HttpClientTest, IdleCallbackRunsWhileTheAnswerIsHeldBack) {
  // Atomic because the idle callback raises it on the client's thread while the handler polls it
  // on a server thread. If the wait gives up, the handler answers 503, which makes Fetch throw
  // instead of letting the test pass.
  std::atomic<int> idleCalls = 0;
  server.Get("/slow", [&](const httplib::Request&, httplib::Response& res) {
    // The answer waits for the client's idle calls, so the test needs no clock.
    if (server.WaitUntil([&] { return idleCalls >= 5; }))
      res.set_content("late but whole", "text/plain");
    else
      res.status = 503;
  });
  server.Start();
  client.SetIdleCallback([&] {
    EXPECT_TRUE(client.Busy());
    ++idleCalls;
  });
  EXPECT_EQ(Fetch("/slow"), "late but whole");
  // At least 5, not exactly 5: the callback may run again between the handler seeing the fifth
  // call and the answer reaching the client.
  EXPECT_GE(idleCalls, 5);
}

TEST_F(HttpClientTest, IdleCallbackEndsTheRequestByCancelOrByThrowing) {
  server.Get("/never", [&](const httplib::Request&, httplib::Response& res) {
    server.WaitUntil([] { return false; });  // held until the server stops
    res.set_content("too late", "text/plain");
  });
  server.Get("/feed", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("after", "text/plain");
  });
  server.Start();
  struct TCase {
    std::function<void()> End;
    const char* Expected;
  };
  // Both ways surface from Get as an EHTTPError: Cancel with the client's own text, a throwing
  // callback with the text it threw.
  const TCase cases[] = {
      {[&] { client.Cancel(); }, "Operation aborted."},
      {[] { throw EHTTPError("window closed"); }, "window closed"},
  };
  for (const auto& c : cases) {
    int calls = 0;
    // The request ends on the second call, so returning normally from the first one must let it go
    // on. The callback refers to calls and c, which live for one pass of the loop, so it has to be
    // replaced before another request runs; that is why it is cleared after the loop.
    client.SetIdleCallback([&] {
      if (++calls == 2) c.End();
    });
    std::string written = "unset";
    EXPECT_EQ(FailureOf(server.Url("/never"), &written), c.Expected);
    EXPECT_EQ(written, "");
    EXPECT_FALSE(client.Busy());
  }
  // A cancelled client serves the next request normally.
  client.SetIdleCallback({});
  EXPECT_EQ(Fetch("/feed"), "after");
}

TEST_F(HttpClientTest, GetFromTheIdleCallbackIsRefusedAndTheFirstRequestCompletes) {
  // Holds back the outer answer until the inner attempt is over, so the refusal is certain to
  // happen while the first request is in progress. It also keeps the callback from trying a second
  // time.
  std::atomic<bool> attempted = false;
  server.Get("/slow", [&](const httplib::Request&, httplib::Response& res) {
    server.WaitUntil([&] { return attempted.load(); });
    res.set_content("outer body", "text/plain");
  });
  server.Start();
  std::string innerMessage = "(not attempted)";
  std::string innerWritten = "unset";
  client.SetIdleCallback([&] {
    if (attempted) return;
    // FailureOf catches the refusal inside the callback. If it escaped, it would end the outer
    // request, as an exception from an idle callback does. The flag is set afterwards, so the
    // handler cannot answer before the inner call has returned.
    innerMessage = FailureOf(server.Url("/slow"), &innerWritten);
    attempted = true;
  });
  EXPECT_EQ(Fetch("/slow"), "outer body");
  EXPECT_EQ(innerMessage, "The client is busy with another request.");
  EXPECT_EQ(innerWritten, "");
}

// --- proxy settings

TEST_F(HttpClientTest, ProxyVariablesOfTheEnvironmentAreIgnoredWithoutAProxy) {
  server.Get("/feed", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("direct", "text/plain");
  });
  server.Start();
  // Nothing listens there, so a client that obeyed one of these variables would fail to connect
  // instead of returning "direct".
  const std::string dead = "http://127.0.0.1:" + std::to_string(UnusedLoopbackPort());
  // The array must stay in scope until Fetch is done. no_proxy and NO_PROXY get no value, because
  // an inherited exemption for loopback would let the request go direct even if the proxy
  // variables were read.
  TScopedEnv env[] = {{"http_proxy", dead},      {"HTTPS_PROXY", dead}, {"https_proxy", dead},
                      {"ALL_PROXY", dead},       {"all_proxy", dead},   {"no_proxy", std::nullopt},
                      {"NO_PROXY", std::nullopt}};
  EXPECT_EQ(Fetch("/feed"), "direct");
}

TEST_F(HttpClientTest, ProxyTakesTheRequestWithBasicCredentialsDespiteNoProxy) {
  std::string target = "none";
  std::string credentials = "none";
  // The loopback server plays the proxy: it receives the absolute address as its path.
  server.Get("http://deals\\.invalid/.*", [&](const httplib::Request& req, httplib::Response& res) {
    target = req.path;
    credentials = req.get_header_value("Proxy-Authorization");
    res.set_content("via proxy", "text/plain");
  });
  server.Start();
  // For libcurl "*" exempts every host from proxying. The request must still go through the proxy,
  // because one set with SetProxy outranks the environment.
  TScopedEnv noProxy("no_proxy", "*");
  // The password contains a colon. Basic credentials are split at the first colon, so the one
  // inside the password travels unchanged within the encoded text.
  client.SetProxy({"127.0.0.1", server.Port(), "alice", "s3cret:pw"});
  std::ostringstream body;
  // Names under .invalid are reserved and do not resolve, so this succeeds only if the client
  // leaves the host name to the proxy.
  client.Get("http://deals.invalid/export_feeds.php", body);
  EXPECT_EQ(body.str(), "via proxy");
  EXPECT_EQ(target, "http://deals.invalid/export_feeds.php");
  EXPECT_EQ(credentials, "Basic YWxpY2U6czNjcmV0OnB3");  // alice:s3cret:pw
}

TEST_F(HttpClientTest, ProxyPortOutsideTheValidRangeFailsBeforeAnyRequest) {
  std::atomic<int> hits = 0;
  // The pattern matches any path, so a request that skipped the bad proxy and went straight to the
  // server would be counted.
  server.Get(".*", [&](const httplib::Request&, httplib::Response& res) {
    ++hits;
    res.set_content("reached", "text/plain");
  });
  server.Start();
  // 0 and 65536 are the nearest values outside the valid range 1 to 65535. SetProxy is called
  // outside FailureOf and must accept them: the check belongs to the request, unlike the time-out
  // setters, which refuse a bad value themselves.
  for (const int port : {0, -1, 65536}) {
    client.SetProxy({"127.0.0.1", port, "alice", "s3cret"});
    EXPECT_EQ(FailureOf(server.Url("/feed")),
              "The proxy port " + std::to_string(port) + " is not valid.");
  }
  EXPECT_EQ(hits, 0);
}

TEST_F(HttpClientTest, UnreachableProxyFailureDoesNotShowThePassword) {
  client.SetProxy({"127.0.0.1", UnusedLoopbackPort(), "alice", "s3cret"});
  const int port = client.Proxy().Port;
  const std::string message = FailureOf("http://deals.invalid/feed");
  EXPECT_EQ(message, "Cannot connect to proxy 127.0.0.1 port " + std::to_string(port) +
                         ": Connection refused");
  EXPECT_THAT(message, ::testing::Not(::testing::HasSubstr("s3cret")));
}

// --- https: servers are verified, and a redirection never goes down to http

TEST(HttpsClient, RedirectionFromHttpsToHttpIsRefusedAndServersAreVerified) {
  kestrel::testing::TTempDir folder;
  const std::string cert = folder.File("cert.pem").string();
  const std::string key = folder.File("key.pem").string();
  // A certificate of the test's own for 127.0.0.1, trusted through SetCAFile only.
  const std::string make =
      "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1"
      " -addext subjectAltName=IP:127.0.0.1 -keyout '" +
      key + "' -out '" + cert + "' 2>/dev/null";
  ASSERT_EQ(std::system(make.c_str()), 0) << "openssl could not make a certificate";

  TLoopbackServer plain;
  std::atomic<int> plainHits = 0;
  plain.Get("/feed", [&](const httplib::Request&, httplib::Response& res) {
    ++plainHits;
    res.set_content("plain", "text/plain");
  });
  plain.Start();
  httplib::SSLServer secure(cert.c_str(), key.c_str());
  const int port = secure.bind_to_any_port("127.0.0.1");
  ASSERT_GT(port, 0);
  const std::string base = "https://127.0.0.1:" + std::to_string(port);
  secure.Get("/feed", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("secure", "text/plain");
  });
  secure.Get("/down", [&](const httplib::Request&, httplib::Response& res) {
    res.status = 302;
    res.set_header("Location", plain.Url("/feed"));
  });
  secure.Get("/moved", [&](const httplib::Request&, httplib::Response& res) {
    res.status = 301;
    res.set_header("Location", base + "/feed");
  });
  std::thread serving([&] { secure.listen_after_bind(); });
  while (!secure.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  struct TStop {
    httplib::SSLServer& Server;
    std::thread& Thread;
    ~TStop() {
      Server.stop();
      Thread.join();
    }
  } stop{secure, serving};

  TCurlHTTPClient client;
  std::ostringstream body;
  // Not trusted: the system's authorities do not know the test's certificate.
  EXPECT_THAT(MessageOf<EHTTPError>([&] { client.Get(base + "/feed", body); }),
              ::testing::StartsWith("SSL certificate problem: self"));

  client.SetCAFile(cert);
  std::ostringstream moved;
  const simplerss::THTTPResponse response = client.GetIfChanged(base + "/moved", {}, moved);
  EXPECT_EQ(moved.str(), "secure");
  EXPECT_EQ(response.URL, base + "/feed");
  EXPECT_EQ(response.MovedTo, base + "/feed");

  std::ostringstream down;
  EXPECT_THROW_MSG(client.Get(base + "/down", down), simplerss::EHTTPRedirectError,
                   "Refused a redirection from https to http: " + plain.Url("/feed"));
  EXPECT_EQ(down.str(), "");
  EXPECT_EQ(plainHits, 0);
}

// --- the body cap

struct TCapCase {
  const char* Name;
  std::size_t Size;
  bool Chunked;          // no Content-Length: the cap must hold while bytes arrive
  const char* Expected;  // nullptr: the whole body arrives
};

class HttpBodyCapTest : public HttpClientTest, public ::testing::WithParamInterface<TCapCase> {};

TEST_P(HttpBodyCapTest, BodyOverTheCapFails) {
  const TCapCase& c = GetParam();
  const std::string payload(c.Size, 'x');
  server.Get("/big", [&](const httplib::Request&, httplib::Response& res) {
    if (!c.Chunked) return res.set_content(payload, "text/plain");
    // By value: the provider may still run after a refused transfer ends the test body.
    res.set_chunked_content_provider("text/plain", [payload](size_t, httplib::DataSink& sink) {
      for (size_t at = 0; at < payload.size(); at += 512)
        sink.write(payload.data() + at, std::min<size_t>(512, payload.size() - at));
      sink.done();
      return true;
    });
  });
  server.Start();
  client.SetMaxBodySize(1000);
  std::string written;
  if (c.Expected) {
    EXPECT_EQ(FailureOf<EHTTPTooLargeError>(server.Url("/big"), &written), c.Expected);
  } else {
    written = Fetch("/big");
    EXPECT_EQ(written, payload);
  }
  EXPECT_LE(written.size(), 1000u);
}

// The limit is inclusive: 1000 bytes pass and 1001 fail. The names become part of the test names,
// so they must be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Sizes, HttpBodyCapTest,
                         ::testing::Values(TCapCase{"AtTheCap", 1000, false, nullptr},
                                           TCapCase{"ChunkedAtTheCap", 1000, true, nullptr},
                                           TCapCase{"OverByOne", 1001, false,
                                                    "The response body is larger than 1000 bytes."},
                                           TCapCase{
                                               "ChunkedOver", 5000, true,
                                               "The response body is larger than 1000 bytes."}),
                         [](const auto& info) { return std::string(info.param.Name); });

// A resource at version "v1" until changed: 304 for a request that names the version held.
TEST_F(HttpClientTest, ConditionalGetCostsA304WhileTheResourceIsUnchanged) {
  // The handler reads this by reference, so assigning it between two requests plays a change of
  // the resource.
  std::string etag = "\"v1\"";
  const std::string date = "Wed, 16 Dec 2026 05:00:00 GMT";
  std::vector<std::string> asked;  // If-None-Match | If-Modified-Since per request
  server.Get("/feed", [&](const httplib::Request& req, httplib::Response& res) {
    asked.push_back(req.get_header_value("If-None-Match") + "|" +
                    req.get_header_value("If-Modified-Since"));
    // Both validators are set before the 304 branch, so an unchanged answer carries them too. The
    // handler decides by the ETag alone and merely records the date it was asked with.
    res.set_header("ETag", etag);
    res.set_header("Last-Modified", date);
    if (req.get_header_value("If-None-Match") == etag) {
      res.status = 304;
      return;
    }
    res.set_content("<rss/>", "application/rss+xml");
  });
  server.Start();
  const auto get = [&](const simplerss::THTTPValidators& known, std::string& body) {
    std::ostringstream out;
    const simplerss::THTTPConditionalResult result =
        client.GetIfChanged(server.Url("/feed"), known, out);
    body = out.str();
    return result;
  };
  std::string body;
  auto result = get({}, body);
  EXPECT_FALSE(result.NotModified);
  EXPECT_EQ(body, "<rss/>");
  EXPECT_EQ(result.Validators, (simplerss::THTTPValidators{"\"v1\"", date}));

  // The argument refers into result itself. That works because result is assigned after get has
  // returned, when the old validators are no longer needed.
  result = get(result.Validators, body);
  EXPECT_TRUE(result.NotModified);
  EXPECT_EQ(body, "");
  EXPECT_EQ(result.Validators, (simplerss::THTTPValidators{"\"v1\"", date}));

  etag = "\"v2\"";
  result = get(result.Validators, body);
  EXPECT_FALSE(result.NotModified);
  EXPECT_EQ(body, "<rss/>");
  EXPECT_EQ(result.Validators.ETag, "\"v2\"");
  EXPECT_EQ(Fetch("/feed"), "<rss/>");  // a plain Get sends no validators
  // One entry per request: the first has no validators, the second names v1 and gets the 304, the
  // third still names v1 although the server is at v2 and gets a full body, and the plain Get is
  // bare again.
  EXPECT_EQ(asked, (std::vector<std::string>{"|", "\"v1\"|" + date, "\"v1\"|" + date, "|"}));
}

TEST_F(HttpClientTest, A304IsStillAFailureOfAPlainGetAndValidatorsCannotAddHeaders) {
  server.Get("/feed", [](const httplib::Request&, httplib::Response& res) { res.status = 304; });
  server.Start();
  EXPECT_EQ(FailureOf(server.Url("/feed")),
            "HTTP/1.1 304 Not Modified (" + server.Url("/feed") + ")");
  std::ostringstream body;
  EXPECT_THROW_MSG(client.GetIfChanged(server.Url("/feed"), {"\"v1\"\r\nX-Evil: 1", ""}, body),
                   EHTTPError, "A validator holds a line break.");
}

// A client that implements only Get still answers conditional requests, in full.
TEST(HttpClientDefaults, ConditionalGetFallsBackToAPlainGet) {
  struct TPlainClient : simplerss::THTTPClient {
    void Get(const std::string& url, std::ostream& body) override { body << "got " << url; }
  } plain;
  std::ostringstream body;
  // The validator passed in is ignored by the inherited method. The result reports the requested
  // address and empty validators, because Get returns nothing they could be taken from.
  const auto result = plain.GetIfChanged("http://127.0.0.1/x", {"\"v1\"", ""}, body);
  EXPECT_FALSE(result.NotModified);
  EXPECT_EQ(result.URL, "http://127.0.0.1/x");
  EXPECT_EQ(result.Validators, simplerss::THTTPValidators{});
  EXPECT_EQ(body.str(), "got http://127.0.0.1/x");
}

TEST(HttpClientDefaults, BodyCapIs64MiB) {
  // 64 shifted left by 20 bits is 67108864 bytes.
  EXPECT_EQ(TCurlHTTPClient().MaxBodySize(), std::size_t{64} << 20);
}

}  // namespace
