// The deal list's logic: the request address and its percent-encoding, the price text cut by
// characters, rows on one line with resolved links, and the rows and failure messages of
// LoadDeals against a real loopback service.
#include "app/core/deal_list.h"

#include <gtest/gtest.h>

#include <mutex>

#include "feed/http/curl_http_client.h"
#include "tests/support/exception_message.h"
#include "tests/support/fake_deal_service.h"
#include "tests/support/loopback_server.h"

namespace kestrel {
namespace {

constexpr const char* kQuery =
    "/export_feeds.php?pid=kovbxlq&document_type=rss&limit=10&topcat_id=all"
    "&category=topcat:all&col_description=1&form_keyword=";

TEST(DealList, RequestAddressEncodesEveryByteOutsideTheUnreservedSet) {
  struct {
    std::string Host;
    std::string Watch;
    std::string Keyword;
  } const cases[] = {
      {"http://127.0.0.1:8642", "digital camera", "digital%20camera"},
      {"http://127.0.0.1:8642", "", ""},
      {"http://127.0.0.1:8642", "  two  blanks ", "%20%20two%20%20blanks%20"},
      {"http://127.0.0.1:8642", "AT&T #1", "AT%26T%20%231"},
      {"http://127.0.0.1:8642", "50% off+/?=;", "50%25%20off%2B%2F%3F%3D%3B"},
      {"http://127.0.0.1:8642", "Az09-._~", "Az09-._~"},
      {"http://127.0.0.1:8642", "Grüße €", "Gr%C3%BC%C3%9Fe%20%E2%82%AC"},
      {"http://127.0.0.1:8642", "\r\n\t", "%0D%0A%09"},
      {"https://deals.example/", "tv", "tv"},
  };
  for (const auto& c : cases) {
    std::string host = c.Host;
    if (host.back() == '/') host.pop_back();
    EXPECT_EQ(DealRequestUrl(c.Host, c.Watch), host + kQuery + c.Keyword) << c.Watch;
  }
}

TEST(DealList, PriceTextIsCharactersFourteenToFortyThree) {
  const std::string sixty = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWX";
  ASSERT_EQ(sixty.size(), 60u);
  std::string accents;  // 60 two-byte characters
  for (int i = 0; i < 60; ++i) accents += "é";
  struct {
    std::string Description;
    std::string Price;
  } const cases[] = {
      {"", ""},
      {"short", ""},
      {"1234567890123", ""},                // 13 characters
      {"12345678901234", "4"},              // 14
      {"abcdefghijklmnopqrst", "nopqrst"},  // 20: the last 7
      {sixty, sixty.substr(13, 30)},        // 60: characters 14 to 43
      {"Prices from: $1,199.00 at 12 stores", "$1,199.00 at 12 stores"},
      {"ÄÖÜäöüßÄÖÜäöü€12,50 bei 3 Händlern", "€12,50 bei 3 Händlern"},
      {std::string(13, 'x') + std::string(29, 'y') + "€é", std::string(29, 'y') + "€"},
      {accents, accents.substr(26, 60)},
  };
  for (const auto& c : cases) EXPECT_EQ(PriceText(c.Description), c.Price) << c.Description;
}

TEST(DealList, RowsFollowTheItemsInFeedOrder) {
  simplerss::TRSSItems items;
  EXPECT_TRUE(DealRows(items).empty());
  const char* const fields[][3] = {
      {"Zoom lens", "Prices from: $299.00 at 4 stores", "http://h/offer/2"},
      {"Camera bag", "tiny", ""},
  };
  for (const auto& f : fields) {
    simplerss::TRSSItem* item = items.Add();
    item->SetTitle(f[0]);
    item->SetDescription(f[1]);
    item->SetLink(f[2]);
  }
  EXPECT_EQ(DealRows(items), (std::vector<TDealRow>{
                                 {"Zoom lens", "$299.00 at 4 stores", "http://h/offer/2"},
                                 {"Camera bag", "", ""},
                             }));
}

constexpr const char* kTwoOffers = R"(<?xml version="1.0" encoding="UTF-8"?>
<rss version="2.0"><channel><title>Deals</title><link>http://h/</link><description>d</description>
<item><title>Zoom lens</title><link>http://h/offer/2</link>
<description>Prices from: $299.00 at 4 stores</description></item>
<item><title>Camera bag</title><link>http://h/offer/7</link>
<description>Prices from: $19.99 at 1 store</description></item>
</channel></rss>)";

class LoadDealsTest : public ::testing::Test {
 protected:
  void SetUp() override { Rss.SetIndyHTTP(&Client); }
  std::vector<TDealRow> Load(const std::string& host, const std::string& watch) {
    std::vector<TDealRow> rows;
    LoadDeals(Rss, host, watch, [&rows](const TDealRow& row) { rows.push_back(row); });
    return rows;
  }

  testing::TFakeDealService Service{kTwoOffers};
  simplerss::TCurlHTTPClient Client;
  simplerss::TSimpleRSS Rss;
};

TEST_F(LoadDealsTest, AsksWithTheRequestAddressAndHandsOnOneRowPerItem) {
  EXPECT_EQ(Load(Service.Url(""), "zoom & bag"),
            (std::vector<TDealRow>{{"Zoom lens", "$299.00 at 4 stores", "http://h/offer/2"},
                                   {"Camera bag", "$19.99 at 1 store", "http://h/offer/7"}}));
  EXPECT_EQ(Service.TakenTargets(),
            std::vector<std::string>{std::string(kQuery) + "zoom%20%26%20bag"});
}

TEST_F(LoadDealsTest, AFeedWithoutItemsGivesNoRows) {
  Service.SetAnswer(
      "<rss version=\"2.0\"><channel><title>t</title><link>l</link>"
      "<description>d</description></channel></rss>");
  EXPECT_TRUE(Load(Service.Url(""), "nothing").empty());
}

TEST_F(LoadDealsTest, EachWayOfFailingHasItsOwnMessage) {
  const std::string refused = "http://127.0.0.1:" + std::to_string(testing::UnusedLoopbackPort());
  std::string withCredentials = Service.Url("");
  withCredentials.insert(withCredentials.find("://") + 3, "reader:s3cret@");
  struct {
    const char* Name;
    std::string Host;
    int Status;
    std::string Answer;
    std::string Message;
  } const cases[] = {
      {"refused", refused, 200, kTwoOffers, kConnectionError},
      {"500", Service.Url(""), 500, kTwoOffers,
       "The price-comparison service answered: 500 Internal Server Error"},
      // The host's user name and password are left out of the client's text too.
      {"500 from a host with credentials", withCredentials, 500, kTwoOffers,
       "The price-comparison service answered: 500 Internal Server Error"},
      {"400", Service.Url(""), 400, kTwoOffers,
       "The price-comparison service answered: 400 Bad Request"},
      {"400 with a reason", Service.Url(""), 400, "form_keyword holds no words.\n",
       "The price-comparison service answered: 400 Bad Request (form_keyword holds no words.)"},
      {"503 with an HTML page", Service.Url(""), 503, "<html><body>Down</body></html>",
       "The price-comparison service answered: 503 Service Unavailable"},
      {"500 with a long text", Service.Url(""), 500, std::string(5000, 'x'),
       "The price-comparison service answered: 500 Internal Server Error"},
      // Followed: the address it points to is not served.
      {"redirect", Service.Url(""), 302, kTwoOffers,
       "The price-comparison service answered: 404 Not Found"},
      {"not XML", Service.Url(""), 200, "Service busy, try later",
       "The answer was not a feed: No document element found\nLine: 1\nService busy, try later"
       "\nColumn: 23"},
      {"empty", Service.Url(""), 200, "",
       "The answer was not a feed: No document element found\nLine: 1\n\nColumn: 1"},
      {"HTML", Service.Url(""), 200, "<html><body>Not a feed</body></html>",
       "The answer was not a feed: unkown format: html"},
  };
  for (const auto& c : cases) {
    Service.SetAnswer(c.Status, c.Answer);
    std::vector<TDealRow> rows;
    EXPECT_THROW_MSG(LoadDeals(Rss, c.Host, "x", [&rows](const TDealRow& r) { rows.push_back(r); }),
                     EDealLoadError, c.Message)
        << c.Name;
    EXPECT_TRUE(rows.empty()) << c.Name;
  }
}

// The reader resolves the links (xml:base, else the address that answered); the rows take them
// as it gave them, letter case included.
TEST_F(LoadDealsTest, RowsAreOneLineWithTheLinksTheReaderResolved) {
  Service.SetAnswer(
      R"(<rss version="2.0"><channel><title>t</title><link>l</link><description>d</description>
<item><title>
      Zoom	lens
    </title><link>
      /offer/2
    </link><description>Prices from: $299.00
at 4 stores</description></item>
<item xml:base="HTTPS://Shop.Example/deals/"><title>Tripod</title><link>../Deal</link>
<description>Prices from: $49.00 at 2 stores</description></item>
<item><title>Flash</title><link>HTTPS://Shop.Example/Deal/./3</link>
<description>Prices from: $89.00 at 3 stores</description></item></channel></rss>)");
  EXPECT_EQ(
      Load(Service.Url(""), "zoom"),
      (std::vector<TDealRow>{{"Zoom lens", "$299.00 at 4 stores", Service.Url("/offer/2")},
                             {"Tripod", "$49.00 at 2 stores", "HTTPS://Shop.Example/Deal"},
                             {"Flash", "$89.00 at 3 stores", "HTTPS://Shop.Example/Deal/./3"}}));
}

TEST(DealList, SingleLineJoinsLinesAndKeepsPlainBlanks) {
  struct {
    const char* Text;
    bool Trim;
    const char* Line;
  } const cases[] = {
      {"", true, ""},
      {"Zoom lens", true, "Zoom lens"},
      {"Zoom  lens", true, "Zoom  lens"},
      {"Zoom\r\n   lens", true, "Zoom lens"},
      {"\n   Zoom lens\n  ", true, "Zoom lens"},
      {"  Zoom\tlens  ", true, "Zoom lens"},
      {" \n\t ", true, ""},
      {" $12 at\n2 stores ", false, " $12 at 2 stores "},
      {"a\rb\nc", false, "a b c"},
  };
  for (const auto& c : cases) EXPECT_EQ(SingleLine(c.Text, c.Trim), c.Line) << c.Text;
}

}  // namespace
}  // namespace kestrel
