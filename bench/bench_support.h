// What the benchmark programs share: the folder of generated documents, the documents' bytes
// (read once per run) and a guard that turns a failure into the benchmark's error.
#pragma once

#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

#include "bench/memory_stream.h"
#include "feed/simple_rss.h"

namespace kestrel::bench {

inline constexpr std::string_view kFormats[] = {"rss", "atom", "rdf", "itunes", "json"};

// The folder make_feeds.py wrote to: --feeds=DIR, else the build's bench/feeds.
void SetFeedFolder(std::string folder);
// "<folder>/<format>-<count>.xml" ("json-<count>.json" for JSON Feed).
std::string FeedPath(std::string_view format, int count);
// The file's bytes, read on first use and kept for the run. Throws std::runtime_error
// "cannot read <path>: run bench/make_feeds.py <folder>" when it is missing.
const std::string& FeedBytes(std::string_view format, int count);

// Runs body; a failure becomes the benchmark's error text instead of ending the run.
template <class TBody>
void Guarded(benchmark::State& state, TBody body) {
  try {
    body();
  } catch (const std::exception& error) {
    state.SkipWithError(error.what());
  }
}

}  // namespace kestrel::bench
