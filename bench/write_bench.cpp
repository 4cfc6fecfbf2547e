// Generating each writer's document (model to XML or JSON Feed text) from models of 1,000 and
// 50,000 items, beside pugixml saving a DOM of the same XML document to a string (the floor of
// writing through a tree). The model is read once from the generated RSS (or, for the iTunes
// writer, podcast) document. Bytes processed are the bytes of the document written.
#include <pugixml.hpp>
#include <stdexcept>
#include <string>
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

// copy: each write is also saved to a string of the caller's (SaveToString), as a program that
// keeps the text does; without, the text stays in the component's document, as `convert` and
// SaveToStream write it.
void WriteFeed(benchmark::State& state, simplerss::TXMLType writer, int count, bool copy) {
  Guarded(state, [&] {
    simplerss::TSimpleRSS rss;
    LoadFeed(rss, FeedBytes(SourceFormat(writer), count));
    std::size_t written = 0;
    for (auto _ : state) {
      simplerss::MakeParser(writer, &rss)->Generate();
      if (copy) {
        const std::string text =
            writer == simplerss::xtJSONFeed ? rss.JSONDocument() : rss.XMLFile()->SaveToString();
        written = text.size();
        benchmark::DoNotOptimize(text.data());
      }
    }
    if (!copy) written = rss.XMLFile()->SaveToString().size();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * written));
    state.SetItemsProcessed(state.iterations() * count);
  });
}

// Appends what pugixml writes to a string, as a program saving a DOM to memory does.
class TStringSink : public pugi::xml_writer {
 public:
  explicit TStringSink(std::string& text) : FText(text) {}
  void write(const void* data, std::size_t size) override {
    FText.append(static_cast<const char*>(data), size);
  }

 private:
  std::string& FText;
};

// The same writer's document, loaded into a pugixml DOM once and saved raw each iteration.
void SaveDom(benchmark::State& state, simplerss::TXMLType writer, int count) {
  Guarded(state, [&] {
    simplerss::TSimpleRSS rss;
    LoadFeed(rss, FeedBytes(SourceFormat(writer), count));
    simplerss::MakeParser(writer, &rss)->Generate();
    const std::string written = rss.XMLFile()->SaveToString();
    pugi::xml_document document;
    if (!document.load_buffer(written.data(), written.size(), pugi::parse_full))
      throw std::runtime_error("pugixml cannot load the written document");
    std::size_t size = 0;
    for (auto _ : state) {
      std::string text;
      TStringSink sink(text);
      document.save(sink, "", pugi::format_raw | pugi::format_no_declaration);
      size = text.size();
      benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
  });
}

const bool registered = [] {
  for (const simplerss::TFeedFormat& writer : simplerss::FeedFormats()) {
    for (int count : kCounts) {
      const std::string name = "BM_Write/" + std::string(writer.Name) + "/" + std::to_string(count);
      benchmark::RegisterBenchmark(name.c_str(), WriteFeed, writer.Type, count, true)
          ->Unit(benchmark::kMillisecond);
      // The JSON Feed writer has no document to keep and no DOM to set beside it.
      if (writer.Type == simplerss::xtJSONFeed) continue;
      const std::string kept =
          "BM_WriteKept/" + std::string(writer.Name) + "/" + std::to_string(count);
      benchmark::RegisterBenchmark(kept.c_str(), WriteFeed, writer.Type, count, false)
          ->Unit(benchmark::kMillisecond);
      const std::string floor =
          "BM_WritePugixmlSave/" + std::string(writer.Name) + "/" + std::to_string(count);
      benchmark::RegisterBenchmark(floor.c_str(), SaveDom, writer.Type, count)
          ->Unit(benchmark::kMillisecond);
    }
  }
  return true;
}();

}  // namespace

}  // namespace kestrel::bench
