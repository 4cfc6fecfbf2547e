// read_memory: reads a feed held in memory (here a literal; a database field or a message
// body the same way) without copying it into a stream first.
#include <feed/simple_rss.h>

#include <iostream>
#include <string_view>

constexpr std::string_view kFeed = R"(<?xml version="1.0"?>
<rss version="2.0"><channel>
  <title>Harbour notices</title><link>https://harbour.example/</link>
  <description>Tides and closures</description>
  <item><title>Slipway closed on Friday</title><pubDate>Mon, 06 Sep 2021 16:45:00 +0100</pubDate></item>
</channel></rss>)";

int main() {
  simplerss::TSimpleRSS rss;
  rss.LoadFromMemory(kFeed);  // a std::span<const std::byte> works as well
  const simplerss::TRSSItem* item = rss.Items()->Items(0);
  std::cout << rss.Channel()->Required()->Title() << ": " << item->Title() << " ("
            << item->PubDate()->FormatRFC822() << ")\n";
}
