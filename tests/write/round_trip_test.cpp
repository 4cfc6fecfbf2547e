// Round trips: every fixture that reads, written by each writer and read back, keeps every
// field the format carries and gains none it does not.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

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

// JSON Feed through each format and back to JSON Feed: every key the format has a place for
// comes back with its value, and nothing comes back that the feed did not say (but the HTML
// form of a plain text with "<", which the XML formats carry as markup).
namespace {

using TJSON = nlohmann::json;

// The leaves of a JSON value by their JSON pointers; an array of texts is one leaf.
void Leaves(const TJSON& value, const std::string& path, std::map<std::string, TJSON>& leaves) {
  if (value.is_object()) {
    for (const auto& [key, member] : value.items()) Leaves(member, path + "/" + key, leaves);
  } else if (value.is_array() && !value.empty() && value[0].is_structured()) {
    for (std::size_t i = 0; i < value.size(); ++i)
      Leaves(value[i], path + "/" + std::to_string(i), leaves);
  } else {
    leaves[path] = value;
  }
}

std::map<std::string, TJSON> LeavesOf(const std::string& text) {
  std::map<std::string, TJSON> leaves;
  Leaves(TJSON::parse(text), "", leaves);
  return leaves;
}

// The blank-separated paths of text.
std::vector<std::string> Paths(const std::string& text) {
  std::vector<std::string> paths;
  std::istringstream words(text);
  for (std::string path; words >> path;) paths.push_back(path);
  return paths;
}

std::string JSONFeedOf(TSimpleRSS& rss) {
  kestrel::testing::Generate(rss, kestrel::testing::fmJSON);
  return rss.JSONDocument();
}

}  // namespace

TEST(JSONFeedRoundTrip, EachFormatKeepsTheKeysItHasAPlaceFor) {
  const std::vector<std::string> common = Paths(
      "/version /title /home_page_url /description /items/0/id /items/0/url /items/0/title "
      "/items/0/content_html /items/0/date_published /items/0/author/name "
      "/items/0/authors/0/name /items/1/title /items/1/date_published");
  const std::string rssKeys =
      "/icon /language /items/0/content_text /items/0/image /items/0/tags "
      "/items/0/attachments/0/url /items/0/attachments/0/mime_type "
      "/items/0/attachments/0/size_in_bytes /items/0/attachments/1/url "
      "/items/0/attachments/1/mime_type /items/0/attachments/1/size_in_bytes /items/1/id";
  const std::vector<std::string> rss = Paths(rssKeys);
  const std::vector<std::string> itunes =
      Paths(rssKeys + " /items/0/attachments/0/duration_in_seconds");
  const std::vector<std::string> rdf = Paths("/icon /items/0/content_text /items/0/image");
  const std::vector<std::string> atom = Paths(
      "/feed_url /next_url /favicon /language /author/name /author/url /authors/0/name "
      "/authors/0/url /authors/1/name /hubs/0/type /hubs/0/url /hubs/1/type /hubs/1/url "
      "/items/0/external_url /items/0/summary /items/0/banner_image /items/0/date_modified "
      "/items/0/author/url /items/0/authors/0/url /items/0/tags /items/0/attachments/0/url "
      "/items/0/attachments/0/mime_type /items/0/attachments/0/size_in_bytes "
      "/items/0/attachments/0/title /items/0/attachments/1/url "
      "/items/0/attachments/1/mime_type /items/0/attachments/1/size_in_bytes "
      "/items/1/content_text");
  const struct {
    kestrel::testing::TFormat Format;
    const std::vector<std::string>& Kept;  // beside the common keys
    std::set<std::string> Gained;
  } cases[] = {
      {kestrel::testing::fmRSS, rss, {"/items/1/content_html"}},
      {kestrel::testing::fmITunes, itunes, {"/items/1/content_html"}},
      {kestrel::testing::fmRDF, rdf, {"/items/1/content_html"}},
      {kestrel::testing::fmAtom, atom, {}},
  };
  for (const auto& c : cases) {
    const std::string name = kestrel::testing::FormatName(c.Format);
    TSimpleRSS source;
    std::ifstream file(std::string(KESTREL_TEST_DATA) + "/json/every_field_1_1.json");
    source.LoadFromStream(file);
    const std::map<std::string, TJSON> before = LeavesOf(JSONFeedOf(source));
    TSimpleRSS copy;
    kestrel::testing::RoundTrip(source, c.Format, copy);
    const std::map<std::string, TJSON> after = LeavesOf(JSONFeedOf(copy));
    for (const std::vector<std::string>* kept : {&common, &c.Kept}) {
      for (const std::string& path : *kept) {
        ASSERT_TRUE(before.contains(path)) << path;  // the fixture says it
        EXPECT_TRUE(after.contains(path) && after.at(path) == before.at(path))
            << name << " " << path << ": " << before.at(path).dump();
      }
    }
    for (const auto& [path, value] : after) {
      if (!before.contains(path)) {
        EXPECT_TRUE(c.Gained.contains(path)) << name << " gained " << path << ": " << value.dump();
      }
    }
  }
}
