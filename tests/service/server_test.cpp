// TDealService served in-process on a free loopback port: the feed export, its query checks,
// offer pages, unknown paths, the session cookie and the request log.
#include "service/server.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <sstream>

#include "feed/feed_component.h"
#include "feed/http/curl_http_client.h"
#include "feed/model/text.h"
#include "tests/service/raw_client.h"
#include "tests/service/running_service.h"

namespace {

using kestrel::service::TCatalogue;
using kestrel::service::TDealService;

// The tray program's query, with the limit and the encoded keywords to fill in.
std::string FeedPath(int limit, const std::string& encodedKeywords) {
  // The keywords go in unchanged, so the caller must percent-encode them; a bare "&" would start
  // another parameter.
  return "/export_feeds.php?pid=kovbxlq&document_type=rss&limit=" + std::to_string(limit) +
         "&topcat_id=all&category=topcat:all&col_description=1&form_keyword=" + encodedKeywords;
}

// Tab-separated rows: the number used in /offer/ paths, category, title, price and store count.
// The feed tests expect matches in this row order. Numbers stop at 5, which makes /offer/6 an
// unknown offer, and the last row carries the characters that XML and HTML must escape.
const char* const kSmallCatalogue =
    "1\tCameras\tNikara Z50 Mirrorless Camera\t859.00\t14\n"
    "2\tCameras\tCanova PowerShot Digital Camera\t379.99\t22\n"
    "3\tCameras\tSonex Alpha Digital Camera\t998.00\t13\n"
    "4\tPhones\tGalaxa S25 Smartphone\t859.99\t34\n"
    "5\tKitchen\t<script>alert(\"x\")</script> & 'Co' Grinder\t34.50\t1\n";

// Gives each test its own service, port and log, so a moved clock or a logged line cannot leak
// into another test.
class DealServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::istringstream in(kSmallCatalogue);
    kestrel::service::TPriceOptions prices;
    // Called by the service while the test thread may be changing the time, hence the atomic. The
    // lambda holds this fixture's address, so the service must not outlive it.
    prices.Now = [this] { return now.load(); };
    running = std::make_unique<kestrel::testing::TRunningService>(TCatalogue::Parse(in, "test.tsv"),
                                                                  prices);
    port = running->Port();
    client = std::make_unique<httplib::Client>("127.0.0.1", port);
  }
  TDealService& Service() { return running->Service(); }
  httplib::Result Get(const std::string& path, const httplib::Headers& headers = {}) {
    auto result = client->Get(path, headers);
    // A fatal ASSERT cannot be used in a function that returns a value, so a missing answer is
    // only recorded here; a test that must not dereference an empty result asserts it again.
    EXPECT_TRUE(result) << "no answer for " << path;
    return result;
  }
  // Titles of the items of an RSS answer, read with the feed library.
  static std::vector<std::string> Titles(const std::string& body) {
    simplerss::TSimpleRSS rss;
    std::istringstream in(body);
    rss.LoadFromStream(in);
    std::vector<std::string> titles;
    // The titles are copied into strings because rss, which holds the items, ends with this
    // function.
    for (const auto* item : *rss.Items()) titles.emplace_back(item->Title());
    return titles;
  }

  // The service's clock: the wall clock at the start, moved on by hand.
  std::atomic<std::chrono::system_clock::time_point> now{
      std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now())};
  // Declared after now, so it is destroyed first: its destructor joins the serving thread while
  // the clock it reads still exists.
  std::unique_ptr<kestrel::testing::TRunningService> running;
  int port = 0;
  std::unique_ptr<httplib::Client> client;
};

struct TFeedCase {
  const char* EncodedKeywords;
  int Limit;
  // Compared as a whole, so both the order and the number of titles count.
  std::vector<std::string> Titles;
};

// DealServiceTest already derives from ::testing::Test, so the parameter comes from
// WithParamInterface; TestWithParam would bring in a second Test base.
class DealServiceFeed : public DealServiceTest, public ::testing::WithParamInterface<TFeedCase> {};

TEST_P(DealServiceFeed, AnswersRssWithTheMatchingOffersUpToTheLimit) {
  const auto result = Get(FeedPath(GetParam().Limit, GetParam().EncodedKeywords));
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status, 200);
  EXPECT_EQ(result->get_header_value("Content-Type"), "application/rss+xml; charset=utf-8");
  EXPECT_EQ(Titles(result->body), GetParam().Titles);
}

// "digital camera" must leave out the Nikara, whose title has only one of the two words. "phones"
// finds the Galaxa through its category, as the title has no such word. "camera" with limit 2
// drops the third match, and "tripod" shows that no match is still a 200 with an empty feed.
INSTANTIATE_TEST_SUITE_P(
    Queries, DealServiceFeed,
    ::testing::Values(
        TFeedCase{"digital%20camera",
                  10,
                  {"Canova PowerShot Digital Camera", "Sonex Alpha Digital Camera"}},
        TFeedCase{"camera", 2, {"Nikara Z50 Mirrorless Camera", "Canova PowerShot Digital Camera"}},
        TFeedCase{"CAMERA", 1, {"Nikara Z50 Mirrorless Camera"}},
        TFeedCase{"phones", 10, {"Galaxa S25 Smartphone"}}, TFeedCase{"tripod", 10, {}},
        // "&" and "<" stay inside the keyword value once encoded, and survive the XML.
        TFeedCase{"%3Cscript%3E%20%26", 10, {"<script>alert(\"x\")</script> & 'Co' Grinder"}}));

TEST_F(DealServiceTest, ItemsLinkToOfferPagesTheServiceServes) {
  const auto feed = Get(FeedPath(10, "smartphone"));
  ASSERT_TRUE(feed);
  simplerss::TSimpleRSS rss;
  std::istringstream in(feed->body);
  rss.LoadFromStream(in);
  // Must be fatal, since the next step takes item 0.
  ASSERT_EQ(rss.Items()->Count(), 1);
  const simplerss::TRSSItem* item = rss.Items()->Items(0);
  EXPECT_EQ(item->Link(), "http://127.0.0.1:" + std::to_string(port) + "/offer/4");
  // Skips the 13 characters of "Prices from: ". Asking for 30 where 20 are expected also catches
  // unwanted text after "stores".
  EXPECT_EQ(simplerss::Utf8Substr(item->Description(), 13, 30), "$859.99 at 34 stores");
  const auto page = Get("/offer/4");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_THAT(page->body, ::testing::HasSubstr("<h1>Galaxa S25 Smartphone</h1>"));
}

TEST_F(DealServiceTest, OfferPageEscapesEveryCatalogueText) {
  const auto page = Get("/offer/5");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_EQ(page->get_header_value("Content-Type"), "text/html; charset=utf-8");
  // Covers all five escaped characters: <, >, ", & and the single quote.
  EXPECT_THAT(page->body, ::testing::HasSubstr("<h1>&lt;script&gt;alert(&quot;x&quot;)&lt;/"
                                               "script&gt; &amp; &#39;Co&#39; Grinder</h1>"));
  // Searches the whole page, so an unescaped copy of the title outside the heading fails too.
  EXPECT_THAT(page->body, ::testing::Not(::testing::HasSubstr("<script>")));
}

struct TBadQuery {
  // Appended straight to the path, so it brings its own "?"; the empty one asks for the bare path.
  const char* Query;
  // Without the final newline, which the test adds before comparing the whole body.
  const char* Expected;
};

class DealServiceBadQuery : public DealServiceTest,
                            public ::testing::WithParamInterface<TBadQuery> {};

TEST_P(DealServiceBadQuery, Answers400WithTheProblem) {
  const auto result = Get(std::string("/export_feeds.php") + GetParam().Query);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status, 400);
  EXPECT_EQ(result->body, std::string(GetParam().Expected) + "\n");
}

// The empty query lacks everything yet expects kNoDocumentType, so that check comes first. "RSS"
// is refused because the type is case-sensitive. "%2B5" decodes to "+5", a sign the limit does not
// accept. "%20%09" is a keyword of only a space and a tab, reported differently from an absent
// one, and "%E9" alone starts a UTF-8 sequence that never completes.
INSTANTIATE_TEST_SUITE_P(
    Queries, DealServiceBadQuery,
    ::testing::Values(
        TBadQuery{"", TDealService::kNoDocumentType},
        TBadQuery{"?limit=10&form_keyword=camera", TDealService::kNoDocumentType},
        TBadQuery{"?document_type=atom&limit=10&form_keyword=camera", TDealService::kNotRss},
        TBadQuery{"?document_type=RSS&limit=10&form_keyword=camera", TDealService::kNotRss},
        TBadQuery{"?document_type=rss&form_keyword=camera", TDealService::kNoLimit},
        TBadQuery{"?document_type=rss&limit=&form_keyword=camera", TDealService::kBadLimit},
        TBadQuery{"?document_type=rss&limit=0&form_keyword=camera", TDealService::kBadLimit},
        TBadQuery{"?document_type=rss&limit=-1&form_keyword=camera", TDealService::kBadLimit},
        TBadQuery{"?document_type=rss&limit=%2B5&form_keyword=camera", TDealService::kBadLimit},
        TBadQuery{"?document_type=rss&limit=10x&form_keyword=camera", TDealService::kBadLimit},
        TBadQuery{"?document_type=rss&limit=99999999999&form_keyword=camera",
                  TDealService::kBadLimit},
        TBadQuery{"?document_type=rss&limit=10", TDealService::kNoKeyword},
        TBadQuery{"?document_type=rss&limit=10&form_keyword=%20%09", TDealService::kNoWords},
        TBadQuery{"?document_type=rss&limit=10&form_keyword=caf%E9",
                  TDealService::kKeywordNotUtf8}));

// Unchanged answers cost a 304 until the prices move; the validators then change with them.
TEST_F(DealServiceTest, ConditionalRequestsGet304UntilThePricesMove) {
  const std::string path = FeedPath(10, "camera");
  const auto first = Get(path);
  ASSERT_EQ(first->status, 200);
  const std::string etag = first->get_header_value("ETag");
  const std::string modified = first->get_header_value("Last-Modified");
  EXPECT_THAT(etag, ::testing::MatchesRegex("\"[0-9a-f]{16}\""));
  EXPECT_THAT(modified, ::testing::MatchesRegex("[A-Z][a-z]{2}, [0-9]{2} [A-Z][a-z]{2} [0-9]{4} "
                                                "[0-9]{2}:[0-9]{2}:[0-9]{2} GMT"));
  // If-None-Match may list several tags, and a W/ prefix still matches. When it is present it
  // decides alone: the fourth row has a matching date but a foreign tag and gets 200. A date that
  // cannot be parsed is ignored, so "yesterday" also gets the full answer.
  struct {
    httplib::Headers Headers;
    int Status;
  } const cases[] = {
      {{{"If-None-Match", etag}}, 304},
      {{{"If-None-Match", "\"other\", W/" + etag}}, 304},
      {{{"If-None-Match", "*"}}, 304},
      {{{"If-None-Match", "\"other\""}, {"If-Modified-Since", modified}}, 200},
      {{{"If-Modified-Since", modified}}, 304},
      {{{"If-Modified-Since", "Thu, 01 Jan 1970 00:00:00 GMT"}}, 200},
      {{{"If-Modified-Since", "yesterday"}}, 200},
  };
  for (const auto& c : cases) {
    const auto answer = Get(path, c.Headers);
    EXPECT_EQ(answer->status, c.Status) << c.Headers.begin()->second;
    EXPECT_EQ(answer->body.empty(), c.Status == 304);
    // The tag is sent with a 304 as well as with a 200.
    EXPECT_EQ(answer->get_header_value("ETag"), etag);
  }

  // The document names the second it was written in; that alone changes no tag.
  now = now.load() + std::chrono::seconds(1);
  const auto later = Get(path);
  EXPECT_EQ(later->get_header_value("ETag"), etag);
  EXPECT_EQ(later->get_header_value("Last-Modified"), modified);
  // Shows that the new second did reach the document, without which the equal tags above would
  // prove nothing.
  EXPECT_NE(later->body, first->body);
  EXPECT_EQ(Titles(later->body), Titles(first->body));

  // Moves the running service to its next price period, as if its time had come.
  Service().Clock().Advance();
  // Sends the old tag, which must no longer match.
  const auto moved = Get(path, {{"If-None-Match", etag}});
  EXPECT_EQ(moved->status, 200);
  EXPECT_NE(moved->get_header_value("ETag"), etag);
  // Same offers in the same order: the move changes prices, not the selection.
  EXPECT_EQ(Titles(moved->body), Titles(first->body));
  EXPECT_NE(moved->body, first->body);
  EXPECT_EQ(Get(path, {{"If-None-Match", moved->get_header_value("ETag")}})->status, 304);
}

TEST_F(DealServiceTest, OtherPathsAndUnknownOffersAre404) {
  // Near misses of the served paths: text added or cut, no number, letters, the numbers on either
  // side of 1 to 5, and twenty nines, which overflow 64 bits.
  for (const char* path : {"/", "/export_feeds.php/extra", "/export_feeds", "/offer/", "/offer/abc",
                           "/offer/6", "/offer/0", "/offer/99999999999999999999", "/offer/1/x"}) {
    const auto result = Get(path);
    ASSERT_TRUE(result) << path;
    EXPECT_EQ(result->status, 404) << path;
  }
}

TEST_F(DealServiceTest, FeedAnswerSetsASessionCookieUntilTheClientSendsOne) {
  const auto first = Get(FeedPath(10, "camera"));
  ASSERT_TRUE(first);
  EXPECT_THAT(first->get_header_value("Set-Cookie"),
              ::testing::MatchesRegex("kestrel_session=[0-9a-f]{64}; Path=/; HttpOnly"));
  // "abc" is not a token in the form the service issues, and it stands second in the header; a
  // cookie of that name is enough to stop a new one.
  const auto again = Get(FeedPath(10, "camera"), {{"Cookie", "theme=dark; kestrel_session=abc"}});
  ASSERT_TRUE(again);
  EXPECT_FALSE(again->has_header("Set-Cookie"));
}

TEST_F(DealServiceTest, LogsMethodPathAndStatusButNeitherQueryNorCookies) {
  // No offer matches this keyword, but the answer is still 200. Both the keyword and the token
  // would show up in the log if more than the path were written.
  Get(FeedPath(10, "secretword"), {{"Cookie", "kestrel_session=tok123"}});
  Get("/nope");
  Get("/export_feeds.php?limit=1");
  EXPECT_THAT(running->Log(),
              ::testing::UnorderedElementsAre("GET /export_feeds.php 200", "GET /nope 404",
                                              "GET /export_feeds.php 400"));
}

struct TLoggedPath {
  std::string Target;  // as sent on the request line
  const char* Line;
};

class DealServiceLoggedPath : public DealServiceTest,
                              public ::testing::WithParamInterface<TLoggedPath> {};

// Paths are decoded before they are logged: each byte that could end, split or colour the
// line, or pass for one of the escapes, is written as an escape.
TEST_P(DealServiceLoggedPath, IsOneLineWithEveryOtherByteEscaped) {
  // A raw connection puts the target on the wire byte for byte, including the escape and 0xff
  // bytes that an HTTP library might encode or reject.
  kestrel::testing::TRawClient raw(port);
  ASSERT_TRUE(raw.Send("GET " + GetParam().Target + " HTTP/1.1\r\nHost: a\r\n\r\n"));
  ASSERT_TRUE(raw.ReadAnswer());
  // ElementsAre demands exactly one entry, so a path cannot add a second one.
  EXPECT_THAT(running->Log(), ::testing::ElementsAre(GetParam().Line));
}

// The expected lines are raw strings, so \x0a there is four visible characters. The backslash is
// escaped as \x5c, which keeps a path spelling out "\x0a" distinct from one with a real newline.
// Printable characters such as "[" stay as they are, a space does not, and the query is dropped
// even when it holds an encoded newline.
INSTANTIATE_TEST_SUITE_P(
    Paths, DealServiceLoggedPath,
    ::testing::Values(TLoggedPath{"/offer/1", "GET /offer/1 200"},
                      TLoggedPath{"/offer/1?form_keyword=secret%0A", "GET /offer/1 200"},
                      TLoggedPath{"/a%0Ab", R"(GET /a\x0ab 404)"},
                      TLoggedPath{"/x%0D%0AGET%20/forged%20200",
                                  R"(GET /x\x0d\x0aGET\x20/forged\x20200 404)"},
                      TLoggedPath{"/%1B%5B31mred%1B%5B0m", R"(GET /\x1b[31mred\x1b[0m 404)"},
                      TLoggedPath{"/raw\x1b[2J", R"(GET /raw\x1b[2J 404)"},
                      TLoggedPath{"/nul%00byte", R"(GET /nul\x00byte 404)"},
                      TLoggedPath{"/tab%09del%7F", R"(GET /tab\x09del\x7f 404)"},
                      TLoggedPath{"/back%5Cx0a", R"(GET /back\x5cx0a 404)"},
                      TLoggedPath{"/caf%C3%A9", R"(GET /caf\xc3\xa9 404)"},
                      TLoggedPath{"/raw\xff\xfe", R"(GET /raw\xff\xfe 404)"}));

// Goes end to end with the shipped catalogue and the feed library's own HTTP client in place of
// httplib and the small test catalogue.
TEST(DealServiceShipped, TheTrayProgramsRequestReadsBackThroughTheFeedComponent) {
  kestrel::testing::TRunningService running(TCatalogue::Load(KESTREL_SERVICE_CATALOGUE));
  simplerss::TSimpleRSS rss;
  simplerss::TCurlHTTPClient http;
  rss.SetIndyHTTP(&http);
  rss.LoadFromHTTP("http://127.0.0.1:" + std::to_string(running.Port()) +
                   FeedPath(10, "digital%20camera"));
  // http is declared after rss and so destroyed before it; detaching it here leaves rss no pointer
  // to a dead client.
  rss.SetIndyHTTP(nullptr);

  EXPECT_EQ(rss.Channel()->Required()->Title(), "Kestrel deals for digital camera");
  // A lower bound lets the catalogue grow, and keeps the loop below from passing on an empty feed.
  ASSERT_GE(rss.Items()->Count(), 3);
  for (const auto* item : *rss.Items()) {
    // Allows a thousands comma in the price and the singular "1 store".
    EXPECT_THAT(simplerss::Utf8Substr(item->Description(), 13, 30),
                ::testing::MatchesRegex("\\$[0-9,]+\\.[0-9][0-9] at [0-9]+ stores?"))
        << item->Title();
    EXPECT_THAT(item->Title(), ::testing::ContainsRegex("[Dd]igital.*[Cc]amera"));
  }
}

}  // namespace
