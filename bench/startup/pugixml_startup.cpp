// kestrel-startup-pugixml FILE: the floor of bench/startup.py: links pugixml only, loads FILE
// into a DOM once and prints the number of item elements of its channel.
#include <fstream>
#include <iostream>
#include <iterator>
#include <pugixml.hpp>
#include <string>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: kestrel-startup-pugixml FILE\n";
    return 2;
  }
  std::ifstream file(argv[1], std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  pugi::xml_document document;
  if (!file || !document.load_buffer(bytes.data(), bytes.size())) {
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
