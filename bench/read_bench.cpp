// Loading and parsing each format from memory into the feed model, beside a bare pugixml DOM
// load of the same bytes (a bare simdjson DOM parse for JSON Feed): the floor that no reader
// built on that parser can go below. For JSON Feed also a bare nlohmann-json parse, the other
// parser Debian offers, by which the reader's parser was chosen.
#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include "bench/bench_support.h"

namespace kestrel::bench {

namespace {

constexpr int kCounts[] = {10, 1000, 50000};

void SetCounters(benchmark::State& state, std::size_t bytes, int items) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
  state.SetItemsProcessed(state.iterations() * items);
}

void ReadFeed(benchmark::State& state, std::string_view format, int count) {
  Guarded(state, [&] {
    const std::string& bytes = FeedBytes(format, count);
    for (auto _ : state) {
      simplerss::TSimpleRSS rss;
      LoadFeed(rss, bytes);
      // A reader that silently dropped items would look fast; it fails here instead.
      if (rss.Items()->Count() != static_cast<std::size_t>(count))
        throw std::runtime_error("read " + std::to_string(rss.Items()->Count()) + " items");
      benchmark::DoNotOptimize(rss.Items());
    }
    SetCounters(state, bytes.size(), count);
  });
}

void LoadPugixml(benchmark::State& state, std::string_view format, int count) {
  Guarded(state, [&] {
    const std::string& bytes = FeedBytes(format, count);
    for (auto _ : state) {
      pugi::xml_document document;
      const pugi::xml_parse_result result = document.load_buffer(bytes.data(), bytes.size());
      if (!result) throw std::runtime_error(result.description());
      benchmark::DoNotOptimize(document.first_child());
    }
    SetCounters(state, bytes.size(), count);
  });
}

void ParseSimdjson(benchmark::State& state, std::string_view format, int count) {
  Guarded(state, [&] {
    const std::string& bytes = FeedBytes(format, count);
    for (auto _ : state) ParseBareJSON(bytes);
    SetCounters(state, bytes.size(), count);
  });
}

void ParseNlohmann(benchmark::State& state, std::string_view format, int count) {
  Guarded(state, [&] {
    const std::string& bytes = FeedBytes(format, count);
    for (auto _ : state) {
      const nlohmann::json root = nlohmann::json::parse(bytes);
      benchmark::DoNotOptimize(root.size());
    }
    SetCounters(state, bytes.size(), count);
  });
}

const bool registered = [] {
  for (std::string_view format : kFormats) {
    for (int count : kCounts) {
      const std::string suffix = "/" + std::string(format) + "/" + std::to_string(count);
      benchmark::RegisterBenchmark(("BM_Read" + suffix).c_str(), ReadFeed, format, count)
          ->Unit(benchmark::kMillisecond);
      if (format == "json") {
        benchmark::RegisterBenchmark(("BM_SimdjsonParse" + suffix).c_str(), ParseSimdjson, format,
                                     count)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_NlohmannParse" + suffix).c_str(), ParseNlohmann, format,
                                     count)
            ->Unit(benchmark::kMillisecond);
      } else {
        benchmark::RegisterBenchmark(("BM_PugixmlLoad" + suffix).c_str(), LoadPugixml, format,
                                     count)
            ->Unit(benchmark::kMillisecond);
      }
    }
  }
  return true;
}();

}  // namespace

}  // namespace kestrel::bench
