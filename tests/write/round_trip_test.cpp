// Round trips: every fixture that reads, written by each writer and read back, keeps every
// field the format carries and gains none it does not.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "feed/simple_rss.h"
#include "tests/write/write_test_support.h"

using namespace simplerss;
using kestrel::testing::TFormat;

namespace {

struct TRoundTripCase {
  std::string Fixture;  // path below tests/data
  TFormat Format;
};

// The fixtures of the reader, writer and golden tests that read (the others show failures).
std::vector<std::string> ReadableFixtures() {
  std::vector<std::string> fixtures;
  for (const char* folder : {"golden", "rss", "rdf", "atom", "itunes", "fuzz", "write", "json"}) {
    const std::filesystem::path path = std::filesystem::path(KESTREL_TEST_DATA) / folder;
    for (const auto& entry : std::filesystem::directory_iterator(path)) {
      // Documents, not the expected models beside the golden ones (X.xml.json).
      const std::filesystem::path& name = entry.path();
      if (!name.stem().extension().empty() ||
          (name.extension() != ".xml" && name.extension() != ".json"))
        continue;
      std::ifstream file(entry.path(), std::ios::binary);
      try {
        TSimpleRSS rss;
        rss.LoadFromStream(file);
      } catch (const std::exception&) {
        continue;
      }
      fixtures.push_back(std::string(folder) + "/" + entry.path().filename().string());
    }
  }
  std::sort(fixtures.begin(), fixtures.end());
  return fixtures;
}

std::vector<TRoundTripCase> Cases() {
  std::vector<TRoundTripCase> cases;
  for (const std::string& fixture : ReadableFixtures())
    for (TFormat format :
         {kestrel::testing::fmRSS, kestrel::testing::fmITunes, kestrel::testing::fmRDF,
          kestrel::testing::fmAtom, kestrel::testing::fmJSON})
      cases.push_back({fixture, format});
  return cases;
}

void PrintTo(const TRoundTripCase& c, std::ostream* out) {
  *out << c.Fixture << " to " << kestrel::testing::FormatName(c.Format);
}

class RoundTrip : public testing::TestWithParam<TRoundTripCase> {};

}  // namespace

TEST_P(RoundTrip, KeepsWhatTheFormatCarriesAndInventsNothing) {
  std::ifstream file(std::string(KESTREL_TEST_DATA) + "/" + GetParam().Fixture, std::ios::binary);
  TSimpleRSS source;
  source.LoadFromStream(file);
  const std::string expected = kestrel::testing::ExpectedAfterRoundTrip(source, GetParam().Format);
  TSimpleRSS copy;
  kestrel::testing::RoundTrip(source, GetParam().Format, copy);
  EXPECT_EQ(kestrel::testing::TextAfterRoundTrip(copy, source, GetParam().Format), expected)
      << kestrel::testing::Serialized(source);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, RoundTrip, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<TRoundTripCase>& info) {
                           std::string name = info.param.Fixture + "_to_" +
                                              kestrel::testing::FormatName(info.param.Format);
                           std::replace_if(
                               name.begin(), name.end(),
                               [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); },
                               '_');
                           return name;
                         });

// The table stands on the fixtures that read: the realistic ones must be among them.
TEST(RoundTripTable, HoldsTheGoldenFixtures) {
  const std::vector<std::string> fixtures = ReadableFixtures();
  for (const char* golden : {"golden/atom_feed_with_head.xml", "golden/atom_feed_without_head.xml",
                             "golden/itunes_podcast_feed.xml", "golden/rdf_site_feed.xml",
                             "golden/rss_news_feed.xml", "golden/json_feed_podcast.json"})
    EXPECT_NE(std::find(fixtures.begin(), fixtures.end(), golden), fixtures.end()) << golden;
}

// Whatever the source's format and version, a document states its own format's version.
TEST(Conversion, DocumentsStateTheirOwnFormatsVersion) {
  const struct {
    TFormat Format;
    const char* Version;  // the root's version attribute; null: none
  } cases[] = {{kestrel::testing::fmRSS, "2.0"},
               {kestrel::testing::fmITunes, "2.0"},
               {kestrel::testing::fmRDF, nullptr},
               {kestrel::testing::fmAtom, nullptr}};
  for (const auto& c : cases) {
    std::ifstream file(std::string(KESTREL_TEST_DATA) + "/write/atom03_feed.xml");
    TSimpleRSS rss;
    rss.LoadFromStream(file);
    ASSERT_EQ(rss.Version(), "0.3");
    kestrel::testing::Generate(rss, c.Format);
    const pugi::xml_attribute version = rss.XMLFile()->DocumentElement().Raw().attribute("version");
    if (c.Version)
      EXPECT_STREQ(version.value(), c.Version) << kestrel::testing::FormatName(c.Format);
    else
      EXPECT_FALSE(version) << kestrel::testing::FormatName(c.Format);
    EXPECT_EQ(rss.Version(), "0.3");  // the model keeps what it read
  }
}
