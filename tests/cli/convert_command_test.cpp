// `kestrel-feed convert`, run as a real process: it prints what the library's writer makes of
// the source, from a file or standard input, and keeps the tool's exit statuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "feed/simple_rss.h"
#include "tests/cli/run_tool.h"
#include "tests/support/scoped_env.h"
#include "tests/support/test_data.h"
#include "tests/write/write_test_support.h"

using kestrel::testing::RunTool;
using kestrel::testing::TToolRun;

namespace {

// Converts one podcast feed with the real tool and compares the result with what the library
// writes for the same bytes inside the test process. Expected loads the source, generates and
// serialises it, and MaskDate is applied to both sides because the generator comment carries the
// time of the run. Tests that depend on the language set LC_ALL before calling RunTool, since the
// child inherits the environment when it is spawned. The remaining tests fix the split between
// standard output, standard error and the exit statuses 0, 1 and 2.
const std::string kSource = std::string(KESTREL_TEST_DATA) + "/golden/itunes_podcast_feed.xml";
const std::string kDateHead = "SimpleRSS https://kestrel.example.org/ at ";

// The generator comment's date, which differs from run to run.
std::string DateOf(const std::string& document) {
  const size_t start = document.find(kDateHead);
  if (start == std::string::npos) return "";
  const size_t from = start + kDateHead.size();
  // Takes what stands between the head and the closing "-->", including a blank before it. If no
  // "-->" follows, find gives npos and substr clips the huge length to the end of the document.
  return document.substr(from, document.find("-->", from) - from);
}

std::string MaskDate(std::string document) {
  const std::string date = DateOf(document);
  // Without the head, find would give npos and adding the head's size would wrap round to a small
  // position, so a document with no generator comment is returned as it came.
  if (!date.empty())
    document.replace(document.find(kDateHead) + kDateHead.size(), date.size(), "<date>");
  return document;
}

// What the library itself writes for the source, date masked, with the line break the tool adds.
std::string Expected(const std::string& source, bool indent, simplerss::TXMLType writer) {
  simplerss::TSimpleRSS rss;
  std::istringstream stream(kestrel::testing::ReadBytes(source));
  rss.LoadFromStream(stream);
  // Generate fills the document that XMLFile returns, so it has to run before SaveToString.
  simplerss::MakeParser(writer, &rss)->Generate();
  std::string text = rss.XMLFile()->SaveToString(indent);
  if (text.back() != '\n') text += '\n';
  return MaskDate(text);
}

struct TFormat {
  const char* Name;
  simplerss::TXMLType Writer;
  const char* RootXPath;  // matches the root of a document of this format
};

// RSS and iTunes share the root name rss and are told apart by whether the itunes namespace is in
// scope. RDF and Atom roots are in a namespace, where a plain name test in XPath would not match,
// hence local-name and namespace-uri. The RSS row must stay first because the indent test uses
// kFormats[0].
const TFormat kFormats[] = {
    {"rss", simplerss::xtRSS, "/rss[not(namespace::itunes)]"},
    {"rdf", simplerss::xtRDF,
     "/*[local-name()=\"RDF\" and "
     "namespace-uri()=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"]"},
    {"itunes", simplerss::xtiTunes, "/rss[namespace::itunes]"},
    {"atom", simplerss::xtAtom,
     "/*[local-name()=\"feed\" and namespace-uri()=\"http://www.w3.org/2005/Atom\"]"},
};

}  // namespace

TEST(ConvertCommand, PrintsTheWritersDocumentFromAFileOrStandardInput) {
  kestrel::testing::TScopedEnv locale("LC_ALL", "C");
  for (const TFormat& format : kFormats) {
    const TToolRun fromFile = RunTool({"convert", "--to", format.Name, kSource});
    const TToolRun fromInput =
        RunTool({"convert", "--to", format.Name, "-"}, kestrel::testing::ReadBytes(kSource));
    for (const TToolRun& run : {fromFile, fromInput}) {
      EXPECT_EQ(run.ExitStatus, 0) << format.Name << run.Err;
      EXPECT_EQ(run.Err, "");
      EXPECT_EQ(MaskDate(run.Out), Expected(kSource, false, format.Writer)) << format.Name;
      // With --noout xmllint prints no document, so its exit status alone says whether the output
      // is well-formed, independently of the library's own parser.
      EXPECT_EQ(kestrel::testing::Xmllint("--noout", run.Out).ExitStatus, 0) << run.Out;
      EXPECT_EQ(kestrel::testing::XPathCount(format.RootXPath, run.Out), 1) << format.Name;
    }
  }
}

TEST(ConvertCommand, LimitWritesOnlyTheFirstItems) {
  const TToolRun run = RunTool({"convert", "--to", "rss", "--limit", "1", kSource});
  EXPECT_EQ(run.ExitStatus, 0);
  std::size_t items = 0;
  for (std::size_t at = run.Out.find("<item>"); at != std::string::npos;
       at = run.Out.find("<item>", at + 1))
    ++items;
  EXPECT_EQ(items, 1u) << run.Out;  // of the source's 2
}

// The JSON Feed writer's text, as is: the one format that is not XML, with or without --indent.
TEST(ConvertCommand, ToJsonPrintsTheJSONFeedWritersText) {
  simplerss::TSimpleRSS rss;
  std::istringstream stream(kestrel::testing::ReadBytes(kSource));
  rss.LoadFromStream(stream);
  simplerss::MakeParser(simplerss::xtJSONFeed, &rss)->Generate();
  for (const bool indent : {false, true}) {
    std::vector<std::string> arguments = {"convert", "--to", "json", kSource};
    if (indent) arguments.insert(arguments.begin() + 1, "--indent");
    const TToolRun run = RunTool(arguments);
    EXPECT_EQ(run.ExitStatus, 0) << run.Err;
    EXPECT_EQ(run.Err, "");
    EXPECT_EQ(run.Out, rss.JSONDocument());
    EXPECT_EQ(run.Out.rfind("{\n  \"version\": \"https://jsonfeed.org/version/1.1\",\n", 0), 0u)
        << run.Out;
  }
}

// Lossless: every JSON Feed fixture, converted to JSON Feed and read again, prints the same
// model as the fixture itself, its version aside (the writer states 1.1).
TEST(ConvertCommand, JSONFeedFixturesConvertedToJSONFeedReadBackAsTheSameModel) {
  std::vector<std::string> fixtures = {std::string(KESTREL_TEST_DATA) +
                                       "/golden/json_feed_podcast.json"};
  for (const auto& entry :
       std::filesystem::directory_iterator(std::string(KESTREL_TEST_DATA) + "/json"))
    fixtures.push_back(entry.path().string());
  ASSERT_GT(fixtures.size(), 3u);
  for (const std::string& fixture : fixtures) {
    const TToolRun read = RunTool({"read", fixture});
    const TToolRun converted = RunTool({"convert", "--to", "json", fixture});
    ASSERT_EQ(converted.ExitStatus, 0) << fixture << converted.Err;
    const TToolRun again = RunTool({"read", "-"}, converted.Out);
    ASSERT_EQ(read.ExitStatus, 0) << fixture << read.Err;
    ASSERT_EQ(again.ExitStatus, 0) << fixture << again.Err;
    nlohmann::json first = nlohmann::json::parse(read.Out);
    nlohmann::json second = nlohmann::json::parse(again.Out);
    EXPECT_EQ(second["Version"], "1.1");
    first.erase("Version");
    second.erase("Version");
    EXPECT_EQ(second, first) << fixture << "\n" << nlohmann::json::diff(first, second).dump(2);
  }
}

TEST(ConvertCommand, IndentOptionBreaksLinesAndKeepsTheDocument) {
  kestrel::testing::TScopedEnv locale("LC_ALL", "C");
  const TToolRun run = RunTool({"convert", "--indent", "--to", "rss", kSource});
  EXPECT_EQ(run.ExitStatus, 0) << run.Err;
  EXPECT_EQ(MaskDate(run.Out), Expected(kSource, true, kFormats[0].Writer));
  // Each level adds two blanks: channel, one level below the root, has two and title has four.
  EXPECT_NE(run.Out.find("\n  <channel>\n    <title>"), std::string::npos) << run.Out;
}

TEST(ConvertCommand, GeneratorCommentNamesTheDayInTheUsersLanguage) {
  kestrel::testing::TScopedEnv locale("LC_ALL", "de_DE.UTF-8");
  const TToolRun run = RunTool({"convert", "--to", "rdf", kSource});
  ASSERT_EQ(run.ExitStatus, 0) << run.Err;
  // Three bytes are enough to tell the language: a German day is two letters and a comma, as in
  // "Mo,", while the English "Mon" matches no entry. The test cannot know today's day, so it
  // accepts all seven.
  const std::string day = DateOf(run.Out).substr(0, 3);
  const std::string germanDays[] = {"Mo,", "Di,", "Mi,", "Do,", "Fr,", "Sa,", "So,"};
  EXPECT_NE(std::find(std::begin(germanDays), std::end(germanDays), day), std::end(germanDays))
      << DateOf(run.Out);
}

TEST(ConvertCommand, WarningsGoToStandardErrorAndStrictFailsOnThem) {
  const std::string feed =
      "<rss><channel><title>t</title><link>l</link><description>d</description>"
      "<ttl>soon</ttl></channel></rss>";
  const TToolRun lenient = RunTool({"convert", "--to", "rss", "-"}, feed);
  EXPECT_EQ(lenient.ExitStatus, 0);
  EXPECT_EQ(lenient.Err,
            "kestrel-feed: warning: channel: ttl: 'soon' is not a valid integer value\n");
  EXPECT_NE(lenient.Out.find("<title>t</title>"), std::string::npos) << lenient.Out;

  const TToolRun strict = RunTool({"convert", "--strict", "--to", "rss", "-"}, feed);
  EXPECT_EQ(strict.ExitStatus, 1);
  EXPECT_EQ(strict.Err, "kestrel-feed: ttl: 'soon' is not a valid integer value\n");
  EXPECT_EQ(strict.Out, "");
}

TEST(ConvertCommand, FailuresKeepTheToolsExitStatuses) {
  const std::string html = std::string(KESTREL_TEST_DATA) + "/write/html_page_is_no_feed.xml";
  struct {
    std::vector<std::string> Arguments;
    int ExitStatus;
    std::string Err;  // exact text; empty: not checked beyond being non-empty
  } const cases[] = {
      {{"convert", "--to", "rss", html}, 1, "kestrel-feed: unkown format: html\n"},
      {{"convert", "--to", "yaml", kSource}, 2, ""},
      {{"convert", "--to", "rss"}, 2, ""},
      {{"convert", kSource}, 2, ""},
  };
  for (const auto& c : cases) {
    const TToolRun run = RunTool(c.Arguments);
    EXPECT_EQ(run.ExitStatus, c.ExitStatus) << c.Arguments.back();
    EXPECT_EQ(run.Out, "") << c.Arguments.back();
    if (c.Err.empty())
      EXPECT_NE(run.Err, "") << c.Arguments.back();
    else
      EXPECT_EQ(run.Err, c.Err);
  }
}
