// The deal feed: price texts, the RSS document the feed library writes and reads back.
#include "service/deal_feed.h"

#include <gtest/gtest.h>

#include <sstream>

#include "feed/model/text.h"

namespace {

using kestrel::service::TProduct;

TEST(DealFeed, PriceTextHasThousandsSeparatorsAndCents) {
  // Amounts are whole cents, so no rounding comes in. 5 needs a leading zero to become "$0.05",
  // 99999 and 100000 lie on either side of the first separator, and 123456789 needs two.
  const std::pair<long long, const char*> cases[] = {
      {0, "$0.00"},
      {5, "$0.05"},
      {99, "$0.99"},
      {100, "$1.00"},
      {99999, "$999.99"},
      {100000, "$1,000.00"},
      {119900, "$1,199.00"},
      {123456789, "$1,234,567.89"},
      {100000000, "$1,000,000.00"},
  };
  for (const auto& [cents, expected] : cases)
    EXPECT_EQ(kestrel::service::FormatPrice(cents), expected) << cents;
}

TEST(DealFeed, DescriptionPutsThePriceTextAtCharacters14To43) {
  const std::pair<TProduct, const char*> cases[] = {
      {{1, "Cameras", "A", 119900, 12}, "$1,199.00 at 12 stores"},
      {{2, "Kitchen", "B", 3450, 1}, "$34.50 at 1 store"},
  };
  for (const auto& [product, priceText] : cases) {
    const std::string description = kestrel::service::OfferDescription(product);
    EXPECT_EQ(description, std::string("Prices from: ") + priceText);
    // Utf8Substr counts from 0, so start 13 is character 14, and 30 characters from there end at
    // character 43. Both price texts are shorter than 30 and come back whole.
    EXPECT_EQ(simplerss::Utf8Substr(description, 13, 30), priceText);
  }
}

TEST(DealFeed, DocumentReadsBackAsRssWithOneItemPerProductInOrder) {
  // The first name holds characters that XML reserves. They must be escaped once on writing and
  // decoded once on reading, or the name would not compare equal below.
  const TProduct products[] = {
      {1001, "Kitchen", "Salt & Pepper <Duo> \"Grinder\"", 3450, 1},
      {1002, "Kitchen", "Crème Brûlée Torch", 2499, 6},
  };
  const std::string base = "http://127.0.0.1:8642";
  // The feed takes pointers to the products, and its items follow the order of this list and not
  // an order of their own.
  const std::string text =
      kestrel::service::DealFeedText("salt & torch", {&products[0], &products[1]}, base);

  simplerss::TSimpleRSS rss;
  std::istringstream in(text);
  rss.LoadFromStream(in);
  EXPECT_EQ(rss.XMLType(), simplerss::xtRSS);
  EXPECT_EQ(rss.Version(), "2.0");
  EXPECT_EQ(rss.Channel()->Required()->Title(), "Kestrel deals for salt & torch");
  // The channel links to the base address with a slash added, so the base itself is passed without
  // one.
  EXPECT_EQ(rss.Channel()->Required()->Link(), base + "/");
  ASSERT_EQ(rss.Items()->Count(), 2);
  for (int i = 0; i < 2; ++i) {
    const simplerss::TRSSItem* item = rss.Items()->Items(i);
    EXPECT_EQ(item->Title(), products[i].Name);
    EXPECT_EQ(item->Description(), kestrel::service::OfferDescription(products[i]));
    EXPECT_EQ(item->Link(), base + "/offer/" + std::to_string(products[i].Id));
  }
}

TEST(DealFeed, EmptyMatchGivesAChannelWithoutItems) {
  // With an empty list of products the feed still has its channel and title, and the load below
  // must not throw.
  const std::string text = kestrel::service::DealFeedText("nothing", {}, "http://h:1");
  // The reader stops at a channel without items, so the title is checked in the text.
  EXPECT_NE(text.find("<title>Kestrel deals for nothing</title>"), std::string::npos) << text;
  simplerss::TSimpleRSS rss;
  std::istringstream in(text);
  rss.LoadFromStream(in);
  EXPECT_EQ(rss.Items()->Count(), 0);
}

}  // namespace
