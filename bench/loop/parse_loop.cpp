// kestrel-parse-loop TOOL FILE REPEATS: parses FILE from memory REPEATS times with TOOL
// ("kestrel": the feed component into its model; "pugixml": a bare DOM load, the floor of the
// XML formats; "simdjson": a bare DOM parse of a padded copy, the floor of JSON Feed) and
// prints one JSON line {"items", "best", "median", "best_cpu", "baseline_kb"} in the protocol every
// peer driver of bench/compare.py follows. The file is read before the clock starts.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iostream>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "bench/memory_stream.h"

namespace {

// Resident set size now, in KiB (VmRSS of /proc/self/status); 0 when unreadable.
long ResidentKb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return 0;
}

double CpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

int ParseOnce(const std::string& tool, const std::string& bytes) {
  if (tool == "kestrel") {
    simplerss::TSimpleRSS rss;
    kestrel::bench::LoadFeed(rss, bytes);
    return rss.Items()->Count();
  }
  if (tool == "simdjson") {
    kestrel::bench::ParseBareJSON(bytes);
    return -1;
  }
  pugi::xml_document document;
  const pugi::xml_parse_result result = document.load_buffer(bytes.data(), bytes.size());
  if (!result) throw std::runtime_error(result.description());
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string tools[] = {"kestrel", "pugixml", "simdjson"};
  if (argc != 4 || std::find(std::begin(tools), std::end(tools), argv[1]) == std::end(tools)) {
    std::cerr << "usage: kestrel-parse-loop kestrel|pugixml|simdjson FILE REPEATS\n";
    return 2;
  }
  const std::string tool = argv[1];
  std::ifstream file(argv[2], std::ios::binary);
  if (!file) {
    std::cerr << "kestrel-parse-loop: cannot read " << argv[2] << "\n";
    return 1;
  }
  // One read of the known size: a growing buffer would free blocks of up to half the file,
  // which raises glibc's mmap threshold to its 32 MB maximum before the clock starts, so the
  // timed parses would run under a different allocator state than a fresh process.
  file.seekg(0, std::ios::end);
  std::string bytes(static_cast<std::size_t>(file.tellg()), '\0');
  file.seekg(0);
  file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!file) {
    std::cerr << "kestrel-parse-loop: cannot read " << argv[2] << "\n";
    return 1;
  }
  const int repeats = std::max(1, std::stoi(argv[3]));
  const long baseline = ResidentKb();
  try {
    std::vector<double> seconds;
    double bestCpu = 0;
    int items = 0;
    for (int i = 0; i < repeats; ++i) {
      const auto start = std::chrono::steady_clock::now();
      const double cpu = CpuSeconds();
      items = ParseOnce(tool, bytes);
      const double used = CpuSeconds() - cpu;
      bestCpu = i == 0 ? used : std::min(bestCpu, used);
      seconds.push_back(
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(seconds.begin(), seconds.end());
    std::printf(
        "{\"items\": %d, \"best\": %.6f, \"median\": %.6f, \"best_cpu\": %.6f, "
        "\"baseline_kb\": %ld}\n",
        items < 0 ? 0 : items, seconds.front(), seconds[seconds.size() / 2], bestCpu, baseline);
  } catch (const std::exception& error) {
    std::cerr << "kestrel-parse-loop: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
