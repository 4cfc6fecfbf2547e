// kestrel-model-memory FILE...: for each document, what its model weighs and what freeing it
// costs. The model is the heap still in use (glibc's mallinfo2: uordblks + hblkhd) after
// LoadFromMemory and ClearXML (which drops the document and its parsed text, leaving the
// model), less the heap in use before the load; read and teardown are the best of five rounds
// of LoadFromMemory and of destroying the component. One line a document:
// "<file> bytes=<n> items=<n> model=<bytes> model/file=<x> read=<s> teardown=<s>
// teardown/read=<x>".
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>

#include "feed/simple_rss.h"

namespace {

std::size_t HeapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

double Seconds(std::chrono::steady_clock::duration duration) {
  return std::chrono::duration<double>(duration).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: kestrel-model-memory FILE...\n";
    return 2;
  }
  for (int i = 1; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    if (!in) {
      std::cerr << "kestrel-model-memory: cannot read " << argv[i] << "\n";
      return 1;
    }
    const std::string document{std::istreambuf_iterator<char>(in), {}};
    try {
      std::size_t items = 0;
      std::size_t model = 0;
      {
        const std::size_t before = HeapInUse();
        simplerss::TSimpleRSS rss;
        rss.LoadFromMemory(document);
        rss.ClearXML();
        model = HeapInUse() - before;
        items = rss.Items()->size();
      }
      double read = 1e9;
      double teardown = 1e9;
      for (int round = 0; round < 5; ++round) {
        auto rss = std::make_unique<simplerss::TSimpleRSS>();
        const auto start = std::chrono::steady_clock::now();
        rss->LoadFromMemory(document);
        const auto loaded = std::chrono::steady_clock::now();
        rss.reset();
        const auto freed = std::chrono::steady_clock::now();
        read = std::min(read, Seconds(loaded - start));
        teardown = std::min(teardown, Seconds(freed - loaded));
      }
      std::printf(
          "%s bytes=%zu items=%zu model=%zu model/file=%.2f read=%.3f teardown=%.3f "
          "teardown/read=%.2f\n",
          argv[i], document.size(), items, model,
          static_cast<double>(model) / static_cast<double>(document.size()), read, teardown,
          teardown / read);
    } catch (const std::exception& error) {
      std::cerr << "kestrel-model-memory: " << argv[i] << ": " << error.what() << "\n";
      return 1;
    }
  }
  return 0;
}
