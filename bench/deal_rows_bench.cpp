// The deal list's row building (kestrel::DealRows, the tray program's own) over a parsed
// product-search feed: title, price text (characters 14 to 43 of the description, counted in
// Unicode characters) and link per item.
#include <vector>

#include "app/core/deal_list.h"
#include "bench/bench_support.h"

namespace kestrel::bench {

namespace {

constexpr int kCounts[] = {10, 1000, 50000};

void BuildRows(benchmark::State& state, int count) {
  Guarded(state, [&] {
    simplerss::TSimpleRSS rss;
    LoadFeed(rss, FeedBytes("rss", count));
    for (auto _ : state) {
      std::vector<kestrel::TDealRow> rows = kestrel::DealRows(*rss.Items());
      benchmark::DoNotOptimize(rows.data());
    }
    state.SetItemsProcessed(state.iterations() * count);
  });
}

const bool registered = [] {
  for (int count : kCounts)
    benchmark::RegisterBenchmark(("BM_DealRows/" + std::to_string(count)).c_str(), BuildRows,
                                 count);
  return true;
}();

}  // namespace

}  // namespace kestrel::bench
