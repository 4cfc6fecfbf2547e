// The deal list's logic: the request address and its percent-encoding, the price text cut by
// characters, rows on one line with resolved links.
#include "app/core/deal_list.h"

#include <gtest/gtest.h>

#include <mutex>

#include "feed/http/curl_http_client.h"
#include "tests/support/exception_message.h"
#include "tests/support/fake_deal_service.h"
#include "tests/support/loopback_server.h"

namespace kestrel {
namespace {

// The keyword is the last parameter and is left empty, so the expected address is simply host,
// query and encoded watch joined together.
constexpr const char* kQuery =
    "/export_feeds.php?pid=kovbxlq&document_type=rss&limit=10&topcat_id=all"
    "&category=topcat:all&col_description=1&form_keyword=";

// Encoding works on UTF-8 bytes, not characters: ü becomes %C3%BC and the euro sign three escapes.
// A blank becomes %20, never a plus sign, and a plus in the watch is itself escaped as %2B.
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
    // The query starts with a slash, so a host that already ends in one must not yield two.
    if (host.back() == '/') host.pop_back();
    EXPECT_EQ(DealRequestUrl(c.Host, c.Watch), host + kQuery + c.Keyword) << c.Watch;
  }
}

// The cut skips 13 characters, the length of "Prices from: ", and keeps at most the next 30. A
// text of 13 or fewer gives an empty price; one of 14 gives its last character.
TEST(DealList, PriceTextIsCharactersFourteenToFortyThree) {
  const std::string sixty = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWX";
  ASSERT_EQ(sixty.size(), 60u);
  // Each é takes two bytes, so skipping 13 characters means 26 bytes and keeping 30 means 60,
  // hence substr(26, 60). A cut at byte 13 would split the seventh é.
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
  // In the case ending in "€é", the euro sign is character 43 and stays whole despite its three
  // bytes, while é is character 44 and falls away.
  for (const auto& c : cases) EXPECT_EQ(PriceText(c.Description), c.Price) << c.Description;
}

TEST(DealList, RowsFollowTheItemsInFeedOrder) {
  simplerss::TRSSItems items;
  EXPECT_TRUE(DealRows(items).empty());
  const char* const fields[][3] = {
      {"Zoom lens", "Prices from: $299.00 at 4 stores", "http://h/offer/2"},
      {"Camera bag", "tiny", ""},
  };
  // Each entry holds title, description and link. "tiny" is too short to reach character 14, so
  // its row has an empty price but is still listed, and an empty link stays empty.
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

// A line break together with the blanks after it becomes one blank, and so does a tab, but two
// plain blanks inside a line stay two. Trim decides only about the ends: without it, " $12 at\n2
// stores " keeps its outer blanks.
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
