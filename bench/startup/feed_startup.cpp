// kestrel-startup-feed FILE: a program as a feed library user writes it: links kestrel_feed
// only, reads FILE into the component's model once and prints the item count. Timed as a whole
// fresh process by bench/startup.py, beside kestrel-startup-pugixml.
#include <fstream>
#include <iostream>

#include "feed/simple_rss.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: kestrel-startup-feed FILE\n";
    return 2;
  }
  std::ifstream file(argv[1], std::ios::binary);
  if (!file) {
    std::cerr << "kestrel-startup-feed: cannot read " << argv[1] << "\n";
    return 1;
  }
  try {
    simplerss::TSimpleRSS rss;
    rss.LoadFromStream(file);
    std::cout << rss.Items()->Count() << "\n";
  } catch (const std::exception& error) {
    std::cerr << "kestrel-startup-feed: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
