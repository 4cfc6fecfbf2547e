// kestrel-startup-pugixml FILE: the floor of bench/startup.py: links pugixml only, loads FILE
// into a DOM once and prints the number of item elements of its channel.
#include <iostream>
#include <pugixml.hpp>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: kestrel-startup-pugixml FILE\n";
    return 2;
  }
  // pugixml's own file load: one read of the whole file into the buffer it parses in place.
  pugi::xml_document document;
  if (!document.load_file(argv[1])) {
    std::cerr << "kestrel-startup-pugixml: cannot read " << argv[1] << "\n";
    return 1;
  }
  int items = 0;
  for (pugi::xml_node item : document.child("rss").child("channel").children("item")) {
    (void)item;
    ++items;
  }
  std::cout << items << "\n";
  return 0;
}
