// Replays every seed of tests/data/fuzz through the entry functions the fuzzers run, so a seed
// that once crashed a fuzzer keeps guarding the fix in the ordinary (GCC, sanitizer) build.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/fuzz_entries.h"

namespace {

namespace fs = std::filesystem;

const fs::path kCorpus = fs::path(KESTREL_TEST_DATA) / "fuzz";

std::vector<std::string> SeedNames() {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(kCorpus))
    if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::string Bytes(const std::string& name) {
  std::ifstream file(kCorpus / name, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

class CorpusReplay : public ::testing::TestWithParam<std::string> {};

TEST_P(CorpusReplay, SeedRunsThroughEveryFuzzEntry) {
  const std::string data = Bytes(GetParam());
  ASSERT_FALSE(data.empty()) << GetParam();
  EXPECT_NO_THROW(kestrel::fuzz::LoadDocument(data));
  for (const simplerss::TXMLType writer :
       {simplerss::xtRSS, simplerss::xtRDF, simplerss::xtiTunes}) {
    EXPECT_NO_THROW(kestrel::fuzz::WriteDocument(writer, data)) << static_cast<int>(writer);
  }
  EXPECT_NO_THROW(kestrel::fuzz::WriteJSONFeed(data));
}

INSTANTIATE_TEST_SUITE_P(Seeds, CorpusReplay, ::testing::ValuesIn(SeedNames()),
                         [](const auto& info) {
                           std::string name = info.param;
                           std::replace_if(
                               name.begin(), name.end(), [](char c) { return !std::isalnum(c); },
                               '_');
                           return name;
                         });

}  // namespace
