// Generating each writer's document (model to XML text) from models of 1,000 and 50,000 items.
// The model is read once from the generated RSS (or, for the iTunes writer, podcast) document.
// Bytes processed are the bytes of the document written.
#include <functional>
#include <memory>

#include "bench/bench_support.h"

namespace kestrel::bench {

namespace {

struct TWriterCase {
  std::string_view Name;
  std::string_view SourceFormat;
  std::function<std::unique_ptr<simplerss::TSimpleParserBase>(simplerss::TSimpleRSS*)> Make;
};

template <class TParser>
std::unique_ptr<simplerss::TSimpleParserBase> Make(simplerss::TSimpleRSS* rss) {
  return std::make_unique<TParser>(rss);
}

const TWriterCase kWriters[] = {
    {"rss", "rss", Make<simplerss::TSimpleParserRSS>},
    {"rdf", "rss", Make<simplerss::TSimpleParserRDF>},
    {"itunes", "itunes", Make<simplerss::TSimpleParseriTunes>},
    {"atom", "rss", Make<simplerss::TSimpleParserAtom>},
};
constexpr int kCounts[] = {1000, 50000};

void WriteFeed(benchmark::State& state, const TWriterCase& writer, int count) {
  Guarded(state, [&] {
    simplerss::TSimpleRSS rss;
    LoadFeed(rss, FeedBytes(writer.SourceFormat, count));
    std::size_t written = 0;
    for (auto _ : state) {
      writer.Make(&rss)->Generate();
      const std::string text = rss.XMLFile()->SaveToString();
      written = text.size();
      benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * written));
    state.SetItemsProcessed(state.iterations() * count);
  });
}

const bool registered = [] {
  for (const TWriterCase& writer : kWriters) {
    for (int count : kCounts) {
      const std::string name = "BM_Write/" + std::string(writer.Name) + "/" + std::to_string(count);
      benchmark::RegisterBenchmark(name.c_str(), WriteFeed, writer, count)
          ->Unit(benchmark::kMillisecond);
    }
  }
  return true;
}();

}  // namespace

}  // namespace kestrel::bench
