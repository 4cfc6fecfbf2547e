// The benchmark programs' shared pieces (see bench_support.h) and their main, which takes
// --feeds=DIR before Google Benchmark reads its own flags.
#include "bench/bench_support.h"

#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace kestrel::bench {

namespace {

std::string& FeedFolder() {
  static std::string folder = KESTREL_BENCH_FEEDS;
  return folder;
}

}  // namespace

void SetFeedFolder(std::string folder) { FeedFolder() = std::move(folder); }

std::string FeedPath(std::string_view format, int count) {
  return FeedFolder() + "/" + std::string(format) + "-" + std::to_string(count) +
         (format == "json" ? ".json" : ".xml");
}

const std::string& FeedBytes(std::string_view format, int count) {
  static std::map<std::string, std::string> cache;
  const std::string path = FeedPath(format, count);
  if (auto found = cache.find(path); found != cache.end()) return found->second;
  std::ifstream file(path, std::ios::binary);
  if (!file)
    throw std::runtime_error("cannot read " + path + ": run bench/make_feeds.py " + FeedFolder());
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return cache.emplace(path, std::move(bytes).str()).first->second;
}

}  // namespace kestrel::bench

int main(int argc, char** argv) {
  // Google Benchmark refuses flags it does not know, so --feeds is taken out first.
  std::vector<char*> arguments;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--feeds=", 8) == 0)
      kestrel::bench::SetFeedFolder(argv[i] + 8);
    else
      arguments.push_back(argv[i]);
  }
  int count = static_cast<int>(arguments.size());
  benchmark::Initialize(&count, arguments.data());
  if (benchmark::ReportUnrecognizedArguments(count, arguments.data())) return 2;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
