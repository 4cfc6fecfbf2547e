// KDE Syndication driver: parses FILE with Syndication::parse REPEATS times and prints the JSON
// line of the bench/compare.py driver protocol. Built by compare.py against Debian's KF5.
#include <Syndication/DocumentSource>
#include <Syndication/Feed>
#include <Syndication/Item>
#include <Syndication/Syndication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

long ResidentKb() {
  std::ifstream status("/proc/self/status");
  // The number follows the six characters of the label; stol skips the blanks before it and stops
  // at the unit after it. Without such a line the result is 0.
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return 0;
}

double CpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: syndication-driver FILE REPEATS\n";
    return 2;
  }
  std::ifstream file(argv[1], std::ios::binary);
  std::ostringstream buffer;
  buffer << file.rdbuf();
  const std::string text = std::move(buffer).str();
  const QByteArray bytes(text.data(), static_cast<int>(text.size()));
  // At least one pass runs even for 0 or a negative REPEATS, so walls has a front and a median to
  // print.
  const int repeats = std::max(1, std::stoi(argv[2]));
  // Taken once the input is in memory but before the first parse, so the baseline already includes
  // the document's bytes.
  const long baseline = ResidentKb();
  std::vector<double> walls;
  double bestCpu = 0;
  int items = 0;
  for (int i = 0; i < repeats; ++i) {
    const auto start = std::chrono::steady_clock::now();
    const double cpu = CpuSeconds();
    Syndication::FeedPtr feed =
        Syndication::parse(Syndication::DocumentSource(bytes, QStringLiteral("file:bench")));
    if (!feed) {
      std::cerr << "syndication-driver: no feed recognised\n";
      return 1;
    }
    // Counting the items falls inside both timings; the feed is released at the end of the pass,
    // after both have been taken.
    items = static_cast<int>(feed->items().size());
    const double used = CpuSeconds() - cpu;
    walls.push_back(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    // The first pass sets the minimum, since the initial 0 would otherwise win every comparison.
    bestCpu = i == 0 ? used : std::min(bestCpu, used);
  }
  // Sorting puts the fastest pass first and the median at size / 2: index 2 of 5 passes, and of 4
  // the upper of the middle two.
  std::sort(walls.begin(), walls.end());
  std::printf(
      "{\"items\": %d, \"best\": %.6f, \"median\": %.6f, \"best_cpu\": %.6f, "
      "\"baseline_kb\": %ld}\n",
      items, walls.front(), walls[walls.size() / 2], bestCpu, baseline);
  return 0;
}
