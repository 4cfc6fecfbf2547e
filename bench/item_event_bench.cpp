// Reading the first 10 items of a 50,000-item document through the item event, paired in one
// run with reading it whole and with the document load alone (what the event cannot stop: the
// whole text is decoded and parsed before the first item is read; for JSON Feed the bare
// parse).
#include "bench/bench_support.h"

namespace kestrel::bench {

namespace {

constexpr int kCount = 50000;
constexpr int kFirst = 10;

void ReadFirstItems(benchmark::State& state, std::string_view format, int first) {
  Guarded(state, [&] {
    const std::string& bytes = FeedBytes(format, kCount);
    for (auto _ : state) {
      simplerss::TSimpleRSS rss;
      if (first > 0) {
        rss.SetOnItem([first](const simplerss::TRSSItem& item) {
          return item.Index() + 1 >= static_cast<std::size_t>(first)
                     ? simplerss::TItemAction::iaStop
                     : simplerss::TItemAction::iaContinue;
        });
      }
      LoadFeed(rss, bytes);
      const auto expected = static_cast<std::size_t>(first > 0 ? first : kCount);
      if (rss.Items()->Count() != expected)
        throw std::runtime_error("read " + std::to_string(rss.Items()->Count()) + " items");
      benchmark::DoNotOptimize(rss.Items());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
  });
}

void LoadDocument(benchmark::State& state, std::string_view format) {
  Guarded(state, [&] {
    const std::string& bytes = FeedBytes(format, kCount);
    for (auto _ : state) {
      // A JSON Feed's load is its parse, which checks the whole document first.
      if (format == "json") {
        ParseBareJSON(bytes);
        continue;
      }
      simplerss::TXMLDocument document;
      document.LoadFromString(bytes);
      benchmark::DoNotOptimize(document.DocumentElement());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
  });
}

const bool registered = [] {
  for (std::string_view format : kFormats) {
    const std::string suffix = "/" + std::string(format) + "/" + std::to_string(kCount);
    benchmark::RegisterBenchmark(("BM_ItemEventFirst10" + suffix).c_str(), ReadFirstItems, format,
                                 kFirst)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("BM_ItemEventWhole" + suffix).c_str(), ReadFirstItems, format, 0)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("BM_ItemEventLoadOnly" + suffix).c_str(), LoadDocument, format)
        ->Unit(benchmark::kMillisecond);
  }
  return true;
}();

}  // namespace

}  // namespace kestrel::bench
