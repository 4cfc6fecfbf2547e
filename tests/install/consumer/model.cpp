// feed-model FILE: uses the installed feed library's model as a standard C++ program would:
// moves components into a vector, reads one through const access with <ranges> and
// <algorithm>, asks a date for its instant, and catches every refusal through the one base.
#include <feed/simple_rss.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iostream>
#include <ranges>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: feed-model FILE\n";
    return 2;
  }
  std::vector<simplerss::TSimpleRSS> feeds;
  try {
    std::ifstream file(argv[1], std::ios::binary);
    simplerss::TSimpleRSS loaded;
    loaded.LoadFromStream(file);
    feeds.push_back(std::move(loaded));
    feeds.emplace_back();  // moves the first as the vector grows
  } catch (const simplerss::ESimpleRSSError& error) {
    std::cerr << "feed-model: " << error.what() << '\n';
    return 1;
  }
  const simplerss::TSimpleRSS& rss = feeds.front();
  const simplerss::TRSSItems& items = *rss.Items();
  std::cout << rss.Channel()->Required()->Title() << '\n'
            << items.size() << " items, "
            << std::ranges::count_if(items,
                                     [](const simplerss::TRSSItem* item) {
                                       return item->PubDate()->Instant().has_value();
                                     })
            << " dated\n";
  for (const simplerss::TRSSItem* item : items | std::views::take(1))
    std::cout << "first: " << item->Title() << " at "
              << item->PubDate()->Instant()->time_since_epoch().count() << '\n';
  std::cout << "version " << rss.SimpleRSSVersion() << ' ' << SIMPLERSS_VERSION << '\n';
  for (auto refused : {+[](const simplerss::TSimpleRSS& r) { r.Items()->Items(99); },
                       +[](const simplerss::TSimpleRSS&) {
                         simplerss::FeedFormatName(static_cast<simplerss::TXMLType>(99));
                       }}) {
    try {
      refused(rss);
    } catch (const simplerss::ESimpleRSSError& error) {
      std::cout << error.what() << '\n';
    }
  }
}
