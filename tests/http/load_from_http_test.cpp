// TSimpleRSS::LoadFromHTTP with the libcurl client against one loopback server that answers as
// feed hosts do: error statuses, every kind of redirection and its limits, compressed bodies,
// a stalled body, a slow trickle, an oversized body, the charset of the Content-Type against
// the document's declaration, and conditional requests. Each row names the exception and the
// message it expects, or what the load gives.
#include <brotli/encode.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <regex>
#include <stdexcept>
#include <string>
#include <thread>
#include <typeinfo>

#include "feed/http/curl_http_client.h"
#include "feed/simple_rss.h"
#include "tests/support/exception_message.h"
#include "tests/support/loopback_server.h"

namespace {

using kestrel::testing::TLoopbackServer;
using kestrel::testing::UnusedLoopbackPort;
using simplerss::TCurlHTTPClient;
using simplerss::THTTPResponse;
using simplerss::TSimpleRSS;

// The channel title tells which document arrived and how its "é" was decoded.
std::string FeedTitled(const std::string& title) {
  // The title goes in unescaped and byte for byte, so it must not contain markup, and it may hold
  // bytes that are not valid UTF-8. The charset routes depend on that.
  return "<rss version=\"2.0\"><channel><title>" + title +
         "</title><link>http://127.0.0.1/</link><description>d</description>"
         "<item><title>Espresso machine</title></item></channel></rss>";
}
// No XML declaration here, so a reader has to fall back on UTF-8, in which the é is the two bytes
// C3 A9. The whole feed is 172 bytes, well under the 4096-byte limit of the table test.
const std::string kFeed = FeedTitled("Caf\u00E9 deals");
// A \x escape takes in every hex digit that follows; the space after E9 is what ends it here.
const std::string kLatin1Title = "Caf\xE9 deals";  // é as one ISO-8859-1 byte

// zlib's deflate in the zlib wrapper (windowBits 15) or the gzip one (31).
std::string Deflated(const std::string& data, int windowBits) {
  // The zeroed allocator fields make zlib use its own allocation functions, and they have to be
  // set before deflateInit2 reads them.
  z_stream stream{};
  if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY) !=
      Z_OK)
    throw std::runtime_error("deflateInit2 failed");
  // deflateBound needs the initialised stream. Its result is enough for compression in one call,
  // which is why anything but Z_STREAM_END from the single deflate below counts as a failure.
  std::string out(deflateBound(&stream, data.size()), '\0');
  // zlib declares the input pointer non-const, though deflate only reads through it.
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  if (deflate(&stream, Z_FINISH) != Z_STREAM_END) throw std::runtime_error("deflate failed");
  // The buffer was sized for the worst case; total_out is the number of bytes really written.
  // Without the cut, trailing zero bytes would be sent as part of the body.
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

std::string Brotli(const std::string& data) {
  // This variable works in both directions: the encoder reads it as the capacity of the buffer and
  // overwrites it with the compressed length, which the resize then uses.
  std::size_t size = BrotliEncoderMaxCompressedSize(data.size());
  std::string out(size, '\0');
  if (!BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_TEXT,
                             data.size(), reinterpret_cast<const uint8_t*>(data.data()), &size,
                             reinterpret_cast<uint8_t*>(out.data())))
    throw std::runtime_error("brotli failed");
  out.resize(size);
  return out;
}

// "<exception class>: <message>" of what action throws, most derived class first; "ok" when
// nothing is thrown.
std::string Outcome(const std::function<void()>& action) {
  // Handlers are tried from top to bottom, so a base class moved above one derived from it would
  // catch the derived exceptions too and report them under the wrong name. A new exception class
  // needs its handler above that of its base.
  try {
    action();
  } catch (const simplerss::EHTTPStatusError& e) {
    return std::string("EHTTPStatusError: ") + e.what();
  } catch (const simplerss::EHTTPConnectError& e) {
    return std::string("EHTTPConnectError: ") + e.what();
  } catch (const simplerss::EHTTPTimeoutError& e) {
    return std::string("EHTTPTimeoutError: ") + e.what();
  } catch (const simplerss::EHTTPRedirectError& e) {
    return std::string("EHTTPRedirectError: ") + e.what();
  } catch (const simplerss::EHTTPTooLargeError& e) {
    return std::string("EHTTPTooLargeError: ") + e.what();
  } catch (const simplerss::EHTTPAborted& e) {
    return std::string("EHTTPAborted: ") + e.what();
  } catch (const simplerss::EHTTPError& e) {
    return std::string("EHTTPError: ") + e.what();
  } catch (const simplerss::EDOMParseError& e) {
    return std::string("EDOMParseError: ") + e.what();
  } catch (const simplerss::ESimpleRSSException& e) {
    return std::string("ESimpleRSSException: ") + e.what();
  } catch (const std::exception& e) {
    // The name from typeid depends on the compiler, so a row should not expect it; this branch is
    // there to make an unforeseen exception readable in the failure output.
    return std::string(typeid(e).name()) + ": " + e.what();
  }
  return "ok";
}

// An aggregate filled by position: a row may leave out trailing fields, but to give MovedToPath it
// must also give Title and FinalPath. The pointers are not owned and have to outlive the test run,
// as string literals do.
struct TRow {
  const char* Name;
  // Appended to Base(), so it starts with a slash.
  const char* Path;
  // "ok", or "<exception>: <message>" with {base} standing for "http://127.0.0.1:<port>".
  const char* Outcome;
  // Compared even when left empty, so an "ok" row has to fill it in.
  const char* Title = "";        // with "ok": the channel title read
  const char* FinalPath = "";    // with "ok": DocumentURL and THTTPResponse::URL; "" = Path
  const char* MovedToPath = "";  // with "ok": THTTPResponse::MovedTo; "" = none
};

// All rows share one server, started once for the suite. The handlers keep no state between
// requests, so rows can run alone or in any order.
class LoadFromHTTP : public ::testing::TestWithParam<TRow> {
 protected:
  static void SetUpTestSuite() {
    server = new TLoopbackServer;
    // The routes are registered before the server starts, so no request can meet a half-filled
    // table.
    Serve(*server);
    server->Start();
  }
  static void TearDownTestSuite() {
    delete server;
    server = nullptr;
  }
  // Usable only between SetUpTestSuite and TearDownTestSuite. The rows are built before that, when
  // the port is not yet known, which is why they write {base} and the test fills it in.
  static std::string Base() { return server->Url(""); }

  static void Serve(TLoopbackServer& s);

  static TLoopbackServer* server;
};

TLoopbackServer* LoadFromHTTP::server = nullptr;

void LoadFromHTTP::Serve(TLoopbackServer& s) {
  // Builds a handler that gives a fixed body and type with status 200. The handler copies both
  // strings, because it runs after Serve has returned and its locals are gone.
  const auto feed = [](const std::string& body, const std::string& type) {
    return [body, type](const httplib::Request&, httplib::Response& res) {
      res.set_content(body, type.c_str());
    };
  };
  s.Get("/feed", feed(kFeed, "application/rss+xml"));
  s.Get("/status/(\\d+)", [](const httplib::Request& req, httplib::Response& res) {
    res.status = std::stoi(req.matches[1]);
    // The error answer carries a well-formed feed on purpose: a client that overlooked the status
    // would load it, and the row would see "ok" instead of the exception.
    res.set_content(FeedTitled("error page"), "application/rss+xml");
  });
  // /redirect/<status>/<target path>
  s.Get("/redirect/(\\d+)/(.*)", [&s](const httplib::Request& req, httplib::Response& res) {
    // The first group is the status of this answer, the second all the rest of the path, so
    // redirections nest: /redirect/301/redirect/308/feed answers 301 to /redirect/308/feed, which
    // answers 308 to /feed.
    res.status = std::stoi(req.matches[1]);
    res.set_header("Location", s.Url("/" + req.matches[2].str()));
  });
  s.Get("/relative-redirect", [](const httplib::Request&, httplib::Response& res) {
    res.status = 302;
    // Without a leading slash the value replaces the last segment of the request's path, so
    // /relative-redirect leads to /feed.
    res.set_header("Location", "feed");
  });
  // As servers often answer: a small page saying where the resource went.
  s.Get("/redirect-with-body", [](const httplib::Request&, httplib::Response& res) {
    res.status = 301;
    res.set_header("Location", "/feed");
    res.set_content("<html><body>Moved to <a href=\"/feed\">/feed</a></body></html>", "text/html");
  });
  s.Get("/redirect-with-big-body", [](const httplib::Request&, httplib::Response& res) {
    res.status = 302;
    res.set_header("Location", "/feed");
    // Larger than the 4096 bytes the test allows. The row expects the load to fail here, so the
    // limit covers the body of a redirection as well as that of the final answer.
    res.set_content(std::string(8000, 'x'), "text/html");
  });
  // /chain/<n>: n more temporary redirections before the feed.
  s.Get("/chain/(\\d+)", [&s](const httplib::Request& req, httplib::Response& res) {
    // /chain/10 goes through /chain/9 down to /chain/1 and then /feed, which is 10 redirections
    // and still allowed. /chain/11 makes one more, and the error names the target of that
    // eleventh, /feed. The count has to start at 1 or more, since only 1 leads to the feed.
    const int left = std::stoi(req.matches[1]);
    res.status = 302;
    res.set_header("Location",
                   left == 1 ? s.Url("/feed") : s.Url("/chain/" + std::to_string(left - 1)));
  });
  s.Get("/loop", [&s](const httplib::Request&, httplib::Response& res) {
    // The target is the route itself, so nothing but the client's limit on redirections ends the
    // load.
    res.status = 307;
    res.set_header("Location", s.Url("/loop"));
  });
  s.Get("/to-ftp", [](const httplib::Request&, httplib::Response& res) {
    res.status = 301;
    res.set_header("Location", "ftp://127.0.0.1/feed");
  });
  // There is no address to follow, so the row expects the 302 to be reported like any other status
  // outside 2xx.
  s.Get("/redirect-without-location",
        [](const httplib::Request&, httplib::Response& res) { res.status = 302; });
  // The transfer itself succeeds with status 200; the load fails only when the reader meets an
  // html root.
  s.Get("/html", feed("<html><body>Not here</body></html>", "text/html"));
  // Compressed bodies, sent only to a client that asked for the coding.
  struct TCoding {
    // Used three ways: as the route, as the token looked for in Accept-Encoding and as the value
    // of Content-Encoding.
    const char* Name;
    std::string Body;
  };
  // HTTP's "deflate" coding means the zlib wrapper, hence 15 and not a raw stream. The handler
  // copies the coding because this list is gone once the loop ends.
  for (const TCoding& coding :
       {TCoding{"gzip", Deflated(kFeed, 31)}, TCoding{"deflate", Deflated(kFeed, 15)},
        TCoding{"br", Brotli(kFeed)}}) {
    s.Get(std::string("/") + coding.Name,
          [coding](const httplib::Request& req, httplib::Response& res) {
            // A client that does not offer the coding gets 406, so its row fails with a status
            // error rather than passing on an uncompressed body.
            if (req.get_header_value("Accept-Encoding").find(coding.Name) == std::string::npos) {
              res.status = 406;
              return;
            }
            res.set_header("Content-Encoding", coding.Name);
            res.set_content(coding.Body, "application/rss+xml");
          });
  }
  // Head and the first part of the body, then nothing until the server stops.
  s.Get("/stall", [&s](const httplib::Request&, httplib::Response& res) {
    res.set_chunked_content_provider("application/rss+xml", [&s](size_t, httplib::DataSink& sink) {
      // The 40 bytes end just after "Café" in the channel title: 35 bytes of tags, then 5 of text.
      // The client has received the head and some data when the silence begins.
      sink.write(kFeed.data(), 40);
      // The condition is never true, so the wait lasts until the server stops, long after the
      // client's 2 s are over.
      s.WaitUntil([] { return false; });
      return false;
    });
  });
  s.Get("/silent", [&s](const httplib::Request&, httplib::Response& res) {
    // Unlike /stall, not even a status line is sent before the client gives up, which tests the
    // time-out while waiting for the head.
    s.WaitUntil([] { return false; });
    res.status = 503;
  });
  // The whole feed in pieces 500 ms apart: 3 s in all, longer than the stall time-out, but
  // never that long without a byte.
  s.Get("/trickle", [](const httplib::Request&, httplib::Response& res) {
    res.set_chunked_content_provider("application/rss+xml", [](size_t, httplib::DataSink& sink) {
      // Rounded up so that there are at most seven pieces: 172 / 7 + 1 = 25 bytes each, the last
      // one 22. Seven pieces have six pauses between them, 6 x 500 ms = 3 s.
      const std::size_t piece = kFeed.size() / 7 + 1;
      for (std::size_t at = 0; at < kFeed.size(); at += piece) {
        if (at > 0) std::this_thread::sleep_for(std::chrono::milliseconds(500));
        // A failed write means the client has gone, so the remaining pieces and pauses are
        // dropped.
        if (!sink.write(kFeed.data() + at, std::min(piece, kFeed.size() - at))) return false;
      }
      // Ends the chunked body. Without it the provider would be called again and the feed sent a
      // second time.
      sink.done();
      return true;
    });
  });
  // Over the limit the test sets (4096 bytes) once decoded, but small on the wire.
  const std::string big = FeedTitled(std::string(8000, 'x'));
  s.Get("/big", feed(big, "application/rss+xml"));
  s.Get("/big-gzip", [big](const httplib::Request&, httplib::Response& res) {
    res.set_header("Content-Encoding", "gzip");
    // A run of 8000 equal characters shrinks to far less than 4096 bytes, so only a limit counted
    // on the decoded data can stop this one. Accept-Encoding is not checked here.
    res.set_content(Deflated(big, 31), "application/rss+xml");
  });

  // The charset of an XML media type against the declaration.
  const std::string latin1Declared =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + FeedTitled(kLatin1Title);
  // The lone E9 byte is invalid in the declared UTF-8; the title comes out right only if the
  // header's charset is used.
  s.Get("/charset/header-latin1-declaration-utf8",
        feed(latin1Declared, "application/rss+xml; charset=ISO-8859-1"));
  // Tests the quoted form of the parameter, with no space before it. With no declaration the
  // fallback would be UTF-8, which this byte breaks.
  s.Get("/charset/header-quoted-latin1-no-declaration",
        feed(FeedTitled(kLatin1Title), "text/xml;charset=\"iso-8859-1\""));
  // The opposite case: the bytes are UTF-8 and the declaration is wrong. Read as windows-1252, C3
  // A9 would give "CafÃ© deals".
  s.Get("/charset/header-utf8-declaration-1252",
        feed("<?xml version='1.0' encoding='windows-1252' standalone='yes'?>" + kFeed,
             "application/xml; charset=utf-8"));
  // A declaration is present but has no encoding to replace, and the charset is given by the alias
  // latin1.
  s.Get("/charset/header-latin1-declaration-without-encoding",
        feed("<?xml version=\"1.0\"?>" + FeedTitled(kLatin1Title),
             "application/rss+xml; charset=latin1"));
  // Media type, parameter name and charset have to be matched without regard to case.
  s.Get("/charset/header-in-capitals",
        feed(FeedTitled(kLatin1Title), "APPLICATION/RSS+XML; CHARSET=ISO-8859-1"));
  // The mark and the text agree on UTF-8; if the header won, the é would turn into two characters.
  s.Get("/charset/bom-over-header", feed("\xEF\xBB\xBF" + kFeed, "text/xml; charset=iso-8859-1"));
  // Not an XML type: read as a file is, whatever the header says.
  s.Get("/charset/text-plain-header-ignored", feed(kFeed, "text/plain; charset=iso-8859-1"));
  s.Get("/charset/text-xml-without-charset",
        feed("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + FeedTitled(kLatin1Title),
             "text/xml"));
  // A charset the reader cannot use must neither fail the load nor hide the declaration, which is
  // correct here.
  s.Get("/charset/unknown-charset-ignored",
        feed("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + FeedTitled(kLatin1Title),
             "application/rss+xml; charset=no-such-encoding"));
}

TEST_P(LoadFromHTTP, GivesTheDocumentOrSaysWhatHappened) {
  const TRow& row = GetParam();
  TCurlHTTPClient client;
  // Longer than the 500 ms gaps of /trickle but shorter than its 3 s in all, so that row passes
  // only if the time-out restarts whenever data arrives.
  client.SetStallTimeout(std::chrono::seconds(2));
  client.SetMaxBodySize(4096);
  TSimpleRSS rss;
  rss.SetIndyHTTP(&client);
  // A feed read before: a failure must leave it as it was.
  rss.LoadFromHTTP(Base() + "/feed");
  // No route serves this title, so finding it afterwards proves that the model was not touched;
  // the title of kFeed could also come from a fresh load.
  rss.Channel()->Required()->SetTitle("before");

  THTTPResponse response;
  const std::string url = Base() + row.Path;
  // The response is assigned only when the load returns. After an exception it is still a default
  // object, so the checks on it come after the early return below.
  const std::string outcome = Outcome([&] { response = rss.LoadFromHTTP(url); });
  // The braces are escaped because a regular expression would otherwise take them for a repetition
  // count.
  const std::string expected = std::regex_replace(row.Outcome, std::regex("\\{base\\}"), Base());
  EXPECT_EQ(outcome, expected);
  // Checked for failures too: an exception must not leave the client marked as busy.
  EXPECT_FALSE(client.Busy());
  if (expected != "ok") {
    // Only transport errors are held to leaving the old feed in place. The HtmlPage row fails in
    // the reader, after the answer has arrived, and nothing is checked there about the model.
    if (std::string_view(row.Outcome).starts_with("EHTTP")) {
      EXPECT_EQ(rss.Channel()->Required()->Title(), "before") << "a transport failure loaded";
      EXPECT_EQ(rss.DocumentURL(), Base() + "/feed");
    }
    return;
  }
  EXPECT_EQ(rss.Channel()->Required()->Title(), row.Title);
  // Rows without a redirection leave FinalPath empty and expect the requested address back.
  const std::string finalURL = *row.FinalPath ? Base() + row.FinalPath : url;
  EXPECT_EQ(response.URL, finalURL);
  EXPECT_EQ(rss.DocumentURL(), finalURL);
  EXPECT_EQ(response.Status, 200);
  // MovedTo follows permanent redirections only up to the first temporary one. 301 then 302 gives
  // /redirect/302/feed, the target of the 301; 302 then 301 gives nothing, as the permanent step
  // comes too late.
  EXPECT_EQ(response.MovedTo, *row.MovedToPath ? Base() + row.MovedToPath : "");
}

// The expected title in UTF-8, the same for all encodings the routes send.
const char* const kCafe = "Caf\u00E9 deals";

// A row's Name becomes part of the test's name, so it has to be unique and made of letters and
// digits only. The two time-out rows take about 2 s each and SlowTrickle about 3 s.
INSTANTIATE_TEST_SUITE_P(
    Rows, LoadFromHTTP,
    ::testing::Values(
        TRow{"Plain", "/feed", "ok", kCafe},
        // Statuses outside 2xx: the status line and the address that gave it.
        TRow{"NotFound", "/status/404",
             "EHTTPStatusError: HTTP/1.1 404 Not Found ({base}/status/404)"},
        TRow{"ServerError", "/status/500",
             "EHTTPStatusError: HTTP/1.1 500 Internal Server Error ({base}/status/500)"},
        TRow{"Gone", "/status/410", "EHTTPStatusError: HTTP/1.1 410 Gone ({base}/status/410)"},
        TRow{"NotModifiedUnasked", "/status/304",
             "EHTTPStatusError: HTTP/1.1 304 Not Modified ({base}/status/304)"},
        TRow{"NotFoundAfterRedirection", "/redirect/302/status/404",
             "EHTTPStatusError: HTTP/1.1 404 Not Found ({base}/status/404)"},
        TRow{"RedirectionWithoutLocation", "/redirect-without-location",
             "EHTTPStatusError: HTTP/1.1 302 Found ({base}/redirect-without-location)"},
        // A body that is not a feed: the reader's message.
        TRow{"HtmlPage", "/html", "ESimpleRSSException: unkown format: html"},
        // Each redirection kind; only permanent ones tell where the feed moved.
        TRow{"MovedPermanently", "/redirect/301/feed", "ok", kCafe, "/feed", "/feed"},
        TRow{"Found", "/redirect/302/feed", "ok", kCafe, "/feed"},
        TRow{"SeeOther", "/redirect/303/feed", "ok", kCafe, "/feed"},
        TRow{"TemporaryRedirect", "/redirect/307/feed", "ok", kCafe, "/feed"},
        TRow{"PermanentRedirect", "/redirect/308/feed", "ok", kCafe, "/feed", "/feed"},
        TRow{"PermanentChain", "/redirect/301/redirect/308/feed", "ok", kCafe, "/feed", "/feed"},
        TRow{"PermanentThenTemporary", "/redirect/301/redirect/302/feed", "ok", kCafe, "/feed",
             "/redirect/302/feed"},
        TRow{"TemporaryThenPermanent", "/redirect/302/redirect/301/feed", "ok", kCafe, "/feed"},
        TRow{"RelativeLocation", "/relative-redirect", "ok", kCafe, "/feed"},
        TRow{"RedirectionWithABody", "/redirect-with-body", "ok", kCafe, "/feed", "/feed"},
        TRow{"RedirectionWithABodyOverTheLimit", "/redirect-with-big-body",
             "EHTTPTooLargeError: The response body is larger than 4096 bytes."},
        TRow{"TenRedirections", "/chain/10", "ok", kCafe, "/feed"},
        TRow{"ElevenRedirections", "/chain/11",
             "EHTTPRedirectError: More than 10 redirections, the last to {base}/feed"},
        TRow{"Loop", "/loop",
             "EHTTPRedirectError: More than 10 redirections, the last to {base}/loop"},
        TRow{"ToFtp", "/to-ftp",
             "EHTTPRedirectError: Refused a redirection to a scheme other than http and https: "
             "ftp://127.0.0.1/feed"},
        // Compressed answers are decoded before the reader sees them.
        TRow{"Gzip", "/gzip", "ok", kCafe}, TRow{"Deflate", "/deflate", "ok", kCafe},
        TRow{"Brotli", "/br", "ok", kCafe},
        // Time-outs and limits (stall time-out 2 s, body limit 4096 bytes in this table).
        TRow{"StalledBody", "/stall",
             "EHTTPTimeoutError: Timed out after 2 s without data from {base}/stall"},
        TRow{"SilentServer", "/silent",
             "EHTTPTimeoutError: Timed out after 2 s without data from {base}/silent"},
        TRow{"SlowTrickle", "/trickle", "ok", kCafe},
        TRow{"Oversized", "/big",
             "EHTTPTooLargeError: The response body is larger than 4096 bytes."},
        TRow{"OversizedOnceDecoded", "/big-gzip",
             "EHTTPTooLargeError: The response body is larger than 4096 bytes."},
        // The charset of an XML Content-Type wins over the declaration; a BOM over both.
        TRow{"CharsetOverDeclaration", "/charset/header-latin1-declaration-utf8", "ok", kCafe},
        TRow{"QuotedCharsetWithoutDeclaration", "/charset/header-quoted-latin1-no-declaration",
             "ok", kCafe},
        TRow{"Utf8CharsetOverWindows1252", "/charset/header-utf8-declaration-1252", "ok", kCafe},
        TRow{"CharsetIntoDeclarationWithout", "/charset/header-latin1-declaration-without-encoding",
             "ok", kCafe},
        TRow{"CharsetInCapitals", "/charset/header-in-capitals", "ok", kCafe},
        TRow{"ByteOrderMarkOverCharset", "/charset/bom-over-header", "ok", kCafe},
        TRow{"TextPlainReadAsAFile", "/charset/text-plain-header-ignored", "ok", kCafe},
        TRow{"TextXmlWithoutCharsetUsesTheDeclaration", "/charset/text-xml-without-charset", "ok",
             kCafe},
        TRow{"UnknownCharsetLeavesTheDeclaration", "/charset/unknown-charset-ignored", "ok",
             kCafe}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(LoadFromHTTPFailures, RefusedConnectionNamesHostPortAndReason) {
  const int port = UnusedLoopbackPort();
  TCurlHTTPClient client;
  TSimpleRSS rss;
  rss.SetIndyHTTP(&client);
  try {
    rss.LoadFromHTTP("http://127.0.0.1:" + std::to_string(port) + "/feed");
    // Reached only when the load does not throw. It records the failure without throwing, and an
    // exception of another type escapes the try block and fails the test as well.
    ADD_FAILURE() << "no failure";
  } catch (const simplerss::EHTTPConnectError& error) {
    EXPECT_EQ(std::string(error.what()),
              "Cannot connect to 127.0.0.1 port " + std::to_string(port) + ": Connection refused");
    EXPECT_EQ(error.Host(), "127.0.0.1");
    EXPECT_EQ(error.Port(), port);
  }
}

// The component's conditional load: a 304 keeps the model and says so.
TEST(LoadFromHTTPFailures, ConditionalLoadKeepsTheModelOnNotModified) {
  TLoopbackServer server;
  int requests = 0;
  server.Get("/feed", [&](const httplib::Request& req, httplib::Response& res) {
    ++requests;
    // Set before the branch so that the 304 carries both headers too; the second response is
    // expected to hold the same validators as the first. The quotes belong to the ETag's value.
    res.set_header("ETag", "\"v1\"");
    res.set_header("Last-Modified", "Wed, 16 Dec 2026 05:00:00 GMT");
    // Both validators must come back unchanged. If either is lost or altered, the full feed is
    // sent and the NotModified check fails.
    if (req.get_header_value("If-None-Match") == "\"v1\"" &&
        req.get_header_value("If-Modified-Since") == "Wed, 16 Dec 2026 05:00:00 GMT") {
      res.status = 304;
      return;
    }
    res.set_content(kFeed, "application/rss+xml");
  });
  server.Start();
  TCurlHTTPClient client;
  TSimpleRSS rss;
  rss.SetIndyHTTP(&client);
  const THTTPResponse first = rss.LoadFromHTTP(server.Url("/feed"));
  EXPECT_FALSE(first.NotModified);
  EXPECT_EQ(first.Validators,
            (simplerss::THTTPValidators{"\"v1\"", "Wed, 16 Dec 2026 05:00:00 GMT"}));
  // Differs from the title the server sends, so it survives only if the second load leaves the
  // model alone.
  rss.Channel()->Required()->SetTitle("kept");
  const THTTPResponse second = rss.LoadFromHTTP(server.Url("/feed"), first.Validators);
  EXPECT_TRUE(second.NotModified);
  // Here the 304 is a normal result because validators were sent. Without them it is an error, as
  // the NotModifiedUnasked row shows.
  EXPECT_EQ(second.Status, 304);
  EXPECT_EQ(second.Validators, first.Validators);
  EXPECT_EQ(rss.Channel()->Required()->Title(), "kept");
  // The second load did ask the server, and did so once, with no unconditional request after the
  // 304.
  EXPECT_EQ(requests, 2);
}

// The Content-Location of the answer, relative or absolute, is the base of the document's
// relative addresses; without one, the address that answered is.
TEST(LoadFromHTTPBase, ContentLocationIsTheDocumentsAddress) {
  TLoopbackServer server;
  // Holds two relative addresses: the item's link, and an image inside the escaped HTML of its
  // description.
  const std::string feed =
      "<rss version='2.0'><channel><title>t</title><link>l</link><description>d</description>"
      "<item><title>i</title><link>post/1</link>"
      "<description>&lt;img src=\"pic.png\"&gt;</description></item></channel></rss>";
  server.Get("/(.*)", [&](const httplib::Request& req, httplib::Response& res) {
    // The blanks around the value are deliberate: the expected ContentLocation has none.
    if (req.matches[1] == "relative") res.set_header("Content-Location", " feeds/main.xml ");
    if (req.matches[1] == "absolute")
      res.set_header("Content-Location", "http://elsewhere.example.org/x/feed");
    res.set_content(feed, "application/rss+xml");
  });
  server.Start();
  // Base is the directory of the document's address: for /relative the header resolves to
  // /feeds/main.xml, so post/1 becomes /feeds/post/1. For /plain the requested address itself
  // counts, and post/1 lands directly under the root.
  struct {
    const char* Path;
    std::string ContentLocation;
    std::string Base;
  } const cases[] = {
      {"/relative", "feeds/main.xml", server.Url("/feeds/")},
      {"/absolute", "http://elsewhere.example.org/x/feed", "http://elsewhere.example.org/x/"},
      {"/plain", "", server.Url("/")},
  };
  // One client serves all three loads while each gets a new TSimpleRSS, so a Content-Location
  // carried over from an earlier answer would show up in the /plain case.
  TCurlHTTPClient client;
  for (const auto& c : cases) {
    TSimpleRSS rss;
    rss.SetIndyHTTP(&client);
    const THTTPResponse response = rss.LoadFromHTTP(server.Url(c.Path));
    // The header's value is kept as sent, apart from the blanks, and is not resolved; URL still
    // names the address that answered.
    EXPECT_EQ(response.ContentLocation, c.ContentLocation) << c.Path;
    EXPECT_EQ(response.URL, server.Url(c.Path));
    EXPECT_EQ(rss.Items()->Items(0)->Link(), c.Base + "post/1") << c.Path;
    // Addresses inside the description's HTML are made absolute as well, against the same base as
    // the link.
    EXPECT_EQ(rss.Items()->Items(0)->Description(), "<img src=\"" + c.Base + "pic.png\">")
        << c.Path;
  }
}

}  // namespace
