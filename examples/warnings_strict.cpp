// warnings_strict FILE: reads a feed leniently and lists what was repaired or left out, then
// reads it again in strict mode, where the first such problem fails the load.
#include <feed/simple_rss.h>

#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: warnings_strict FILE\n";
    return 2;
  }
  std::ifstream file(argv[1], std::ios::binary);
  const std::string document((std::istreambuf_iterator<char>(file)), {});

  simplerss::TSimpleRSS rss;
  rss.LoadFromMemory(document);  // lenient: a damaged feed still reads
  std::cout << rss.Items()->Count() << " items, " << rss.Warnings().size() << " warnings\n";
  for (const std::string& warning : rss.Warnings()) std::cout << "warning: " << warning << '\n';

  rss.SetStrict(true);
  try {
    rss.LoadFromMemory(document);
    std::cout << "strict: read whole\n";
  } catch (const simplerss::ESimpleRSSError& error) {
    std::cout << "strict: " << error.what() << '\n';
    return 1;
  }
}
