// feed-title FILE: reads a feed file with the installed feed library and prints its channel
// title and item count, one per line.
#include <feed/simple_rss.h>

#include <exception>
#include <fstream>
#include <iostream>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: feed-title FILE" << std::endl;
    return 2;
  }
  std::ifstream file(argv[1], std::ios::binary);
  if (!file) {
    std::cerr << "feed-title: cannot open " << argv[1] << std::endl;
    return 1;
  }
  try {
    simplerss::TSimpleRSS rss;
    rss.LoadFromStream(file);
    std::cout << rss.Channel()->Required()->Title() << '\n' << rss.Items()->Count() << std::endl;
  } catch (const std::exception& e) {
    std::cerr << "feed-title: " << e.what() << std::endl;
    return 1;
  }
  return 0;
}
