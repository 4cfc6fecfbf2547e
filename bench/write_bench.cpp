// Generating each writer's document (model to XML or JSON Feed text) from models of 1,000 and
// 50,000 items. The model is read once from the generated RSS (or, for the iTunes writer, podcast)
// document. Bytes processed are the bytes of the document written.
#include <string_view>

#include "bench/bench_support.h"
#include "feed/feed_formats.h"

namespace kestrel::bench {

namespace {

// The iTunes writer is measured on a podcast model, every other writer on an RSS one.
std::string_view SourceFormat(simplerss::TXMLType writer) {
  return writer == simplerss::xtiTunes ? "itunes" : "rss";
}
constexpr int kCounts[] = {1000, 50000};

void WriteFeed(benchmark::State& state, simplerss::TXMLType writer, int count) {
  Guarded(state, [&] {
    simplerss::TSimpleRSS rss;
    LoadFeed(rss, FeedBytes(SourceFormat(writer), count));
    std::size_t written = 0;
    for (auto _ : state) {
      simplerss::MakeParser(writer, &rss)->Generate();
      const std::string text =
          writer == simplerss::xtJSONFeed ? rss.JSONDocument() : rss.XMLFile()->SaveToString();
      written = text.size();
      benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * written));
    state.SetItemsProcessed(state.iterations() * count);
  });
}

const bool registered = [] {
  for (const simplerss::TFeedFormat& writer : simplerss::FeedFormats()) {
    for (int count : kCounts) {
      const std::string name = "BM_Write/" + std::string(writer.Name) + "/" + std::to_string(count);
      benchmark::RegisterBenchmark(name.c_str(), WriteFeed, writer.Type, count)
          ->Unit(benchmark::kMillisecond);
    }
  }
  return true;
}();

}  // namespace

}  // namespace kestrel::bench
