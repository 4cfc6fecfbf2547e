// read_file FILE: reads a feed file and prints its channel title, then each item's title.
#include <feed/simple_rss.h>

#include <fstream>
#include <iostream>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: read_file FILE\n";
    return 2;
  }
  std::ifstream file(argv[1], std::ios::binary);
  if (!file) {
    std::cerr << "read_file: cannot open " << argv[1] << '\n';
    return 1;
  }
  try {
    simplerss::TSimpleRSS rss;
    rss.LoadFromStream(file);  // RSS, RDF, Atom or iTunes: chosen by the root element
    std::cout << rss.Channel()->Required()->Title() << '\n';
    for (const simplerss::TRSSItem* item : *rss.Items()) std::cout << "- " << item->Title() << '\n';
  } catch (const simplerss::ESimpleRSSError& error) {  // every failure of the library
    std::cerr << "read_file: " << error.what() << '\n';
    return 1;
  }
}
