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
#include "fuzz/namespace_rewrite.h"

namespace {

namespace fs = std::filesystem;

const fs::path kCorpus = fs::path(KESTREL_TEST_DATA) / "fuzz";

// Lists the seeds by bare file name, which serves both as the test parameter and as the name Bytes
// opens. Only files directly in the folder count, as the iterator does not descend, and a missing
// folder throws.
std::vector<std::string> SeedNames() {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(kCorpus))
    if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
  // Directory iteration has no specified order, so sorting keeps the order of the tests stable
  // between machines.
  std::sort(names.begin(), names.end());
  return names;
}

// Reads in binary mode so that line ends and odd bytes reach the parser unchanged. A file that
// cannot be opened gives an empty string, not an error.
std::string Bytes(const std::string& name) {
  std::ifstream file(kCorpus / name, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

class CorpusReplay : public ::testing::TestWithParam<std::string> {};

TEST_P(CorpusReplay, SeedRunsThroughEveryFuzzEntry) {
  const std::string data = Bytes(GetParam());
  // Stops here on an empty or unreadable seed, which would otherwise pass without testing
  // anything.
  ASSERT_FALSE(data.empty()) << GetParam();
  EXPECT_NO_THROW(kestrel::fuzz::LoadDocument(data));
  EXPECT_NO_THROW(kestrel::fuzz::ExpandEntities(data));
  for (const simplerss::TXMLType writer :
       {simplerss::xtRSS, simplerss::xtRDF, simplerss::xtiTunes}) {
    EXPECT_NO_THROW(kestrel::fuzz::WriteDocument(writer, data)) << static_cast<int>(writer);
  }
  EXPECT_NO_THROW(kestrel::fuzz::WriteJSONFeed(data));
}

TEST_P(CorpusReplay, SeedGivesTheSameModelUnderOtherPrefixes) {
  // A difference between the two models can show here only as an exception, since no result is
  // compared.
  EXPECT_NO_THROW(kestrel::fuzz::RenameNamespaces(Bytes(GetParam())));
}

INSTANTIATE_TEST_SUITE_P(Seeds, CorpusReplay, ::testing::ValuesIn(SeedNames()),
                         [](const auto& info) {
                           // Test names may hold only letters, digits and underscores, so a seed
                           // "a-1.xml" runs as "a_1_xml". Names must also be unique: seeds "a-1"
                           // and "a_1" would collide.
                           std::string name = info.param;
                           std::replace_if(
                               name.begin(), name.end(), [](char c) { return !std::isalnum(c); },
                               '_');
                           return name;
                         });

// The rewrite the namespace fuzzer reads again: were it to keep the prefixes, the fuzzer would
// compare a document with itself.
TEST(NamespaceRewrite, RenamesBoundPrefixesAndMovesTheirDeclarations) {
  simplerss::TXMLDocument document;
  document.LoadFromString(
      "<rss xmlns:d='http://purl.org/dc/elements/1.1/'><channel xmlns:m='urn:m'>"
      "<d:creator m:role='r'>A</d:creator><u:x>b</u:x><e xmlns='urn:e'/>"
      "<description>x <d:y>z</d:y></description></channel></rss>");
  using kestrel::fuzz::TDeclarations;
  // With dcRoot both declarations gather on the root, even the one for m from the channel. The
  // unbound u and the default namespace stay as they are. Inside description the names keep their
  // prefix, so d is declared again there.
  EXPECT_EQ(kestrel::fuzz::RewriteNamespaces(document, TDeclarations::dcRoot),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><rss "
            "xmlns:kq0=\"http://purl.org/dc/elements/1.1/\" xmlns:kq1=\"urn:m\"><channel>"
            "<kq0:creator kq1:role=\"r\">A</kq0:creator><u:x>b</u:x><e xmlns=\"urn:e\"/>"
            "<description xmlns:d=\"http://purl.org/dc/elements/1.1/\">x <d:y>z</d:y>"
            "</description></channel></rss>");
  // With dcUse the declarations sit on the element that uses them, and the root carries none.
  EXPECT_EQ(kestrel::fuzz::RewriteNamespaces(document, TDeclarations::dcUse),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><rss><channel>"
            "<kq0:creator kq1:role=\"r\" xmlns:kq0=\"http://purl.org/dc/elements/1.1/\" "
            "xmlns:kq1=\"urn:m\">A</kq0:creator><u:x>b</u:x><e xmlns=\"urn:e\"/>"
            "<description xmlns:d=\"http://purl.org/dc/elements/1.1/\">x <d:y>z</d:y>"
            "</description></channel></rss>");
  // Two attributes that would come to one name: no rewrite.
  document.LoadFromString("<r xmlns:a='urn:a' xmlns:b='urn:a'><e a:x='1' b:x='2'/></r>");
  // Both a and b are bound to urn:a, so a:x and b:x would share one new prefix and repeat an
  // attribute.
  EXPECT_EQ(kestrel::fuzz::RewriteNamespaces(document, TDeclarations::dcRoot), std::nullopt);
}

}  // namespace
