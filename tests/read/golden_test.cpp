// Golden documents: every tests/data/golden/X.xml (and JSON Feed X.json) is read by the feed
// component and its model, in the JSON layout of `kestrel-feed read`, must equal X.xml.json
// (X.json.json).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <vector>

#include "cli/model_json.h"
#include "feed/simple_rss.h"

namespace simplerss {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> GoldenDocuments() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(fs::path(KESTREL_TEST_DATA) / "golden")) {
    const fs::path& path = entry.path();
    // A document's name has one extension; X.xml.json and X.json.json hold expected models.
    if (path.stem().extension().empty() &&
        (path.extension() == ".xml" || path.extension() == ".json"))
      names.push_back(path.filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

class Golden : public ::testing::TestWithParam<std::string> {};

TEST_P(Golden, ModelMatchesExpectedJson) {
  const fs::path document = fs::path(KESTREL_TEST_DATA) / "golden" / GetParam();
  std::ifstream expectedFile(document.string() + ".json");
  ASSERT_TRUE(expectedFile) << "no expected JSON beside " << GetParam();
  const nlohmann::json expected = nlohmann::json::parse(expectedFile);

  TSimpleRSS rss;
  std::ifstream input(document, std::ios::binary);
  ASSERT_TRUE(input);
  rss.LoadFromStream(input);
  // Through the text, as the tool prints it; compared as JSON values so layout does not count.
  const nlohmann::json actual = nlohmann::json::parse(kestrel::cli::ModelJsonText(rss));
  EXPECT_EQ(actual, expected) << "differences (expected -> actual):\n"
                              << nlohmann::json::diff(expected, actual).dump(2);
}

INSTANTIATE_TEST_SUITE_P(Documents, Golden, ::testing::ValuesIn(GoldenDocuments()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           std::string name = info.param.substr(0, info.param.find('.'));
                           std::replace_if(
                               name.begin(), name.end(),
                               [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); },
                               '_');
                           return name;
                         });

}  // namespace
}  // namespace simplerss
