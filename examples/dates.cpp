// dates: a date as written (clock time and zone text) and as an instant in UTC, a
// std::chrono time point; an item without a date has no instant at all.
#include <feed/simple_rss.h>

#include <chrono>
#include <iostream>

int main() {
  simplerss::TSimpleRSS rss;
  rss.LoadFromMemory(
      R"(<rss><channel><title>Harbour notices</title><link>L</link><description>D</description>
  <item><title>Slipway closed</title><pubDate>Mon, 06 Sep 2021 16:45:00 +0100</pubDate></item>
  <item><title>Undated</title></item>
</channel></rss>)");
  for (const simplerss::TRSSItem* item : *rss.Items()) {
    const simplerss::TRFC822DateTime& date = *item->PubDate();
    std::cout << item->Title() << ": ";
    if (const std::optional<simplerss::TInstant> instant = date.Instant()) {
      const auto day = std::chrono::floor<std::chrono::days>(*instant);
      const std::chrono::year_month_day ymd(day);
      const std::chrono::hh_mm_ss time(*instant - day);
      std::cout << date.FormatRFC822() << " = " << int(ymd.year()) << '-' << unsigned(ymd.month())
                << '-' << unsigned(ymd.day()) << ' ' << time.hours().count() << ':'
                << time.minutes().count() << " UTC, " << instant->time_since_epoch().count()
                << " s since 1970 (zone " << date.ZoneOffset().value_or(0) << " minutes)\n";
    } else {
      std::cout << "no date\n";
    }
  }
}
