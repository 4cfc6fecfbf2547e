// The one fetch of a watch's offers against real loopback servers: the request it sends, the
// rows and their link base, and the message of each way it fails (the service refused or
// unreachable, a stand-in proxy that refuses or asks for credentials, pages and garbage).
#include "app/core/deal_source.h"

#include <gtest/gtest.h>

#include "feed/http/curl_http_client.h"
#include "tests/support/exception_message.h"
#include "tests/support/fake_deal_service.h"
#include "tests/support/loopback_server.h"

namespace kestrel {
namespace {

// Sample answer shared by most tests here. A row keeps only what follows "Prices from: " in an
// item's description, so the first item gives "$299.00 at 4 stores", and both links are absolute
// so that they come out unchanged.
constexpr const char* kTwoOffers = R"(<?xml version="1.0" encoding="UTF-8"?>
<rss version="2.0"><channel><title>Deals</title><link>http://h/</link><description>d</description>
<ttl>15</ttl>
<item><title>Zoom lens</title><link>http://h/offer/2</link>
<description>Prices from: $299.00 at 4 stores</description></item>
<item><title>Camera bag</title><link>http://h/offer/7</link>
<description>Prices from: $19.99 at 1 store</description></item>
</channel></rss>)";

class FetchDealsTest : public ::testing::Test {
 protected:
  // Service comes before Client on purpose: members are destroyed in reverse order, so the client
  // is gone before the server has to stop.
  testing::TFakeDealService Service{kTwoOffers};
  simplerss::TCurlHTTPClient Client;
};

TEST_F(FetchDealsTest, AsksWithTheRequestAddressAndGivesOneRowPerItem) {
  // The watch holds a space and an "&" because both must be escaped in the query. As
  // "zoom%20%26%20bag" it stays one parameter; a bare "&" would end the keyword after "zoom ".
  const TDealFetch fetch = FetchDeals(Client, Service.Url("/"), "zoom & bag");
  EXPECT_EQ(fetch.Rows,
            (std::vector<TDealRow>{{"Zoom lens", "$299.00 at 4 stores", "http://h/offer/2"},
                                   {"Camera bag", "$19.99 at 1 store", "http://h/offer/7"}}));
  // The channel's ttl element counts minutes, so 15 there becomes 15 minutes here.
  EXPECT_EQ(fetch.Ttl, std::chrono::minutes(15));
  EXPECT_FALSE(fetch.NotModified);
  // Comparing with a list of one address also shows that a single fetch sends exactly one request.
  EXPECT_EQ(Service.TakenTargets(),
            std::vector<std::string>{std::string(testing::kDealQuery) + "zoom%20%26%20bag"});
}

// A feed without items is a valid answer, not a failure: the rows are empty and no EDealLoadError
// is thrown, so a caller can tell "nothing found" from "could not load".
TEST_F(FetchDealsTest, AFeedWithoutItemsGivesNoRows) {
  Service.SetAnswer(
      "<rss version=\"2.0\"><channel><title>t</title><link>l</link>"
      "<description>d</description></channel></rss>");
  EXPECT_TRUE(FetchDeals(Client, Service.Url(""), "nothing").Rows.empty());
}

// Relative links resolve against the address that answered, after the redirection.
TEST_F(FetchDealsTest, RowsAreOneLineAndTheirLinksResolvedAgainstTheFinalAddress) {
  testing::TLoopbackServer service;
  // The final address lies in a folder, /feeds/, which the first address lacks. "offer/2"
  // therefore resolves to /feeds/offer/2 on this server, and would come out with another port and
  // path if the address first asked were the base.
  service.Get("/feeds/export_feeds.php", [](const httplib::Request&, httplib::Response& answer) {
    // Title, link and description hold line breaks, and the title a tab as well. In the expected
    // row each run of blanks inside a text is one space and the blanks around it are gone.
    answer.set_content(R"(<rss version="2.0"><channel><title>t</title><link>l</link>
<description>d</description><item><title>
      Zoom	lens
    </title><link>
      offer/2
    </link><description>Prices from: $299.00
at 4 stores</description></item></channel></rss>)",
                       "application/rss+xml");
  });
  service.Start();
  const auto redirect = [&service](const httplib::Request&, httplib::Response& answer) {
    answer.set_redirect(service.Url("/feeds/export_feeds.php"), 302);
  };
  // Declared after service, so it is destroyed first: its handler holds a reference to service and
  // must not outlive it.
  testing::TLoopbackServer front;
  front.Get("/export_feeds.php", redirect);
  front.Start();
  simplerss::TCurlHTTPClient client;  // gone before the servers, so they need not wait for it
  EXPECT_EQ(
      FetchDeals(client, front.Url(""), "zoom").Rows,
      (std::vector<TDealRow>{{"Zoom lens", "$299.00 at 4 stores", service.Url("/feeds/offer/2")}}));
}

// The reader resolved the links (xml:base, else the address that answered); the rows take them
// as it gave them, letter case and dot segments of absolute links included.
TEST_F(FetchDealsTest, RowsTakeTheLinksAsTheReaderResolvedThem) {
  // The first item's "../Deal" steps out of /deals/ in its xml:base and gives /Deal. The second
  // has no xml:base and an absolute link. Any further clean-up while building the rows would show
  // as a lower-case host or as /Deal/3 without the "./".
  Service.SetAnswer(
      R"(<rss version="2.0"><channel><title>t</title><link>l</link><description>d</description>
<item xml:base="HTTPS://Shop.Example/deals/"><title>Tripod</title><link>../Deal</link>
<description>Prices from: $49.00 at 2 stores</description></item>
<item><title>Flash</title><link>HTTPS://Shop.Example/Deal/./3</link>
<description>Prices from: $89.00 at 3 stores</description></item></channel></rss>)");
  EXPECT_EQ(
      FetchDeals(Client, Service.Url(""), "zoom").Rows,
      (std::vector<TDealRow>{{"Tripod", "$49.00 at 2 stores", "HTTPS://Shop.Example/Deal"},
                             {"Flash", "$89.00 at 3 stores", "HTTPS://Shop.Example/Deal/./3"}}));
}

TEST_F(FetchDealsTest, EachWayOfFailingNamesWhatFailed) {
  // Nothing listens on this port, so connecting to it is refused at once and needs no timeout.
  const int refusedPort = testing::UnusedLoopbackPort();
  const std::string refused = "http://127.0.0.1:" + std::to_string(refusedPort);
  // Built from the address without a final slash. The row that passes Service.Url("/") expects the
  // same text, so the message drops that slash.
  const std::string at = "The price-comparison service at " + Service.Url("");
  struct {
    const char* Name;
    std::string Host;
    // Status and Answer play no part in the "refused" row, since its Host does not lead to
    // Service.
    int Status;
    std::string Answer;
    // The whole message is compared. After an error status, a short plain body is added in
    // brackets without its final line feed; it is left out when it repeats the status text, is an
    // HTML page or, like the 5000 characters here, is long. With status 200, a web page gets a
    // message of its own and other bodies that are no feed give the reader's complaint. The
    // "garbage" bytes need their length of 6 spelled out, because a plain C string would end at
    // the zero byte.
    std::string Message;
  } const cases[] = {
      {"refused", refused, 200, kTwoOffers,
       std::string(kConnectionError) + "\n\nCannot connect to 127.0.0.1 port " +
           std::to_string(refusedPort) + ": Connection refused"},
      {"500", Service.Url(""), 500, kTwoOffers, at + " answered: 500 Internal Server Error"},
      {"500 saying its reason again", Service.Url(""), 500, "Internal Server Error\n",
       at + " answered: 500 Internal Server Error"},
      {"400 with a reason", Service.Url("/"), 400, "form_keyword holds no words.\n",
       at + " answered: 400 Bad Request (form_keyword holds no words.)"},
      {"503 with an HTML page", Service.Url(""), 503, "<html><body>Down</body></html>",
       at + " answered: 503 Service Unavailable"},
      {"500 with a long text", Service.Url(""), 500, std::string(5000, 'x'),
       at + " answered: 500 Internal Server Error"},
      // Followed: the address it points to is not served.
      {"redirect", Service.Url(""), 302, kTwoOffers, at + " answered: 404 Not Found"},
      {"not XML", Service.Url(""), 200, "Service busy, try later",
       at + " sent something other than a feed (No document element found)."},
      {"empty", Service.Url(""), 200, "",
       at + " sent something other than a feed (No document element found)."},
      {"garbage", Service.Url(""), 200, std::string("<\x01\x02\x00zz", 6),
       at + " sent something other than a feed (Invalid character U+0000)."},
      {"HTML", Service.Url(""), 200, "<html><body>Not a feed</body></html>",
       at + " sent a web page, not a feed."},
  };
  // All rows share one client and one service, so this also shows that a failed fetch does not
  // spoil the next one.
  for (const auto& c : cases) {
    Service.SetAnswer(c.Status, c.Answer);
    EXPECT_THROW_MSG(FetchDeals(Client, c.Host, "x"), EDealLoadError, c.Message) << c.Name;
  }
}

// The service answered: a redirection the client does not follow is the service's doing, not
// a connection that failed.
TEST_F(FetchDealsTest, ARedirectionNotFollowedNamesTheServiceAndWhereItPointed) {
  testing::TLoopbackServer front;
  front.Get("/export_feeds.php",
            [&front](const httplib::Request& request, httplib::Response& answer) {
              // The watch arrives as form_keyword and picks the redirection. "loop" leads back to
              // the same address and keyword, so each hop redirects again until the client gives
              // up after 10; the other watch points to an ftp address, which is refused on the
              // first hop.
              answer.set_redirect(request.get_param_value("form_keyword") == "loop"
                                      ? front.Url("/export_feeds.php?form_keyword=loop")
                                      : "ftp://127.0.0.1/feed.xml",
                                  302);
            });
  front.Start();
  const std::string at = "The price-comparison service at " + front.Url("");
  struct {
    // Sent as the keyword the handler looks at, and also the label of a failed row.
    const char* Watch;
    std::string Message;
  } const cases[] = {
      {"loop", at +
                   " sent a redirection that was not followed (More than 10 redirections, the "
                   "last to " +
                   front.Url("/export_feeds.php?form_keyword=loop") + ")."},
      {"ftp", at + " sent a redirection that was not followed (Refused a redirection to a scheme "
                   "other than http and https: ftp://127.0.0.1/feed.xml)."},
  };
  simplerss::TCurlHTTPClient client;  // gone before the server, so it need not wait for it
  for (const auto& c : cases)
    EXPECT_THROW_MSG(FetchDeals(client, front.Url(""), c.Watch), EDealLoadError, c.Message)
        << c.Watch;
}

// An answer over the client's limits is the service's doing too.
TEST_F(FetchDealsTest, AnAnswerOverTheLimitNamesTheService) {
  // The 5000 spaces alone exceed the limit of 4096 bytes set below, whatever the length of the
  // feed after them.
  Service.SetAnswer(200, std::string(5000, ' ') + kTwoOffers);
  simplerss::TCurlHTTPClient client;
  client.SetMaxBodySize(4096);
  EXPECT_THROW_MSG(FetchDeals(client, Service.Url(""), "x"), EDealLoadError,
                   "The price-comparison service at " + Service.Url("") +
                       " sent too much. The response body is larger than 4096 bytes.");
}

TEST_F(FetchDealsTest, AProxyThatFailsIsNamed) {
  const int refusedPort = testing::UnusedLoopbackPort();
  // Service is up, so only the proxy can fail here, and the message must say "proxy" and give the
  // proxy's port. It also shows that a loopback address is not exempt from the proxy.
  Client.SetProxy({"127.0.0.1", refusedPort, "", ""});
  EXPECT_THROW_MSG(FetchDeals(Client, Service.Url(""), "x"), EDealLoadError,
                   std::string(kConnectionError) + "\n\nCannot connect to proxy 127.0.0.1 port " +
                       std::to_string(refusedPort) + ": Connection refused");
  // A stand-in proxy that wants credentials for every request.
  testing::TLoopbackServer proxy;
  // Runs before any route is looked up, so one handler answers every request whatever its address.
  // Returning Handled ends the processing there.
  proxy.Server().set_pre_routing_handler([](const httplib::Request&, httplib::Response& answer) {
    answer.status = 407;
    // HTTP requires a 407 answer to name the scheme it wants, which tells the client how
    // credentials are to be sent.
    answer.set_header("Proxy-Authenticate", "Basic realm=\"shop\"");
    answer.set_content("Proxy Authentication Required", "text/plain");
    return httplib::Server::HandlerResponse::Handled;
  });
  proxy.Start();
  simplerss::TCurlHTTPClient client;  // gone before the proxy, so it need not wait for it
  // Credentials are given but refused, hence the advice in the message to check the user name and
  // password.
  client.SetProxy({"127.0.0.1", proxy.Port(), "alice", "wrong"});
  EXPECT_THROW_MSG(FetchDeals(client, Service.Url(""), "x"), EDealLoadError,
                   "The proxy 127.0.0.1 port " + std::to_string(proxy.Port()) +
                       " refused the request: 407 Proxy Authentication Required. Check the user "
                       "name and password in the proxy settings.");
}

// A cancel must arrive as the client's own EHTTPAborted, not wrapped in EDealLoadError, so that a
// caller does not show it as a failed load.
TEST_F(FetchDealsTest, ACancelledRequestPassesTheClientsAbortOn) {
  // The callback runs while the client waits for the answer, so the cancel strikes in the middle
  // of a request.
  Client.SetIdleCallback([this] { Client.Cancel(); });
  testing::TLoopbackServer slow;
  slow.Get("/export_feeds.php", [&slow](const httplib::Request&, httplib::Response& answer) {
    // The condition never holds, so the answer is kept back for up to five seconds. If the cancel
    // had no effect, a valid feed would follow and the test would fail for want of an exception.
    slow.WaitUntil([] { return false; }, std::chrono::seconds(5));
    answer.set_content(kTwoOffers, "application/rss+xml");
  });
  slow.Start();
  EXPECT_THROW(FetchDeals(Client, slow.Url(""), "x"), simplerss::EHTTPAborted);
}

}  // namespace
}  // namespace kestrel
