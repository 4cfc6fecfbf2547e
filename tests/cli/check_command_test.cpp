// `kestrel-feed check`, run as a real process: one line per source (ok, ok with warnings, or
// the failure on one line) and exit status 1 when any source failed.
#include <gtest/gtest.h>

#include "tests/cli/run_tool.h"
#include "tests/support/loopback_server.h"
#include "tests/support/temp_dir.h"

namespace kestrel::testing {
namespace {

// Runs the check subcommand on mixes of readable, repairable, malformed and absent sources and
// compares its whole standard output, so both the wording and the order of the lines are fixed.
// Sources are reported in argument order, and one that fails does not stop those after it. In the
// mixed run the failures are part of the report on standard output, and standard error stays
// empty.
const std::string kGood = std::string(KESTREL_TEST_DATA) + "/golden/rss_news_feed.xml";
// The word soon is neither an integer for ttl nor a date for pubDate, which gives the two warnings
// counted below.
const std::string kTwoWarnings =
    "<rss><channel><title>t</title><link>l</link><description>d</description><ttl>soon</ttl>"
    "<item><title>i</title><pubDate>soon</pubDate></item></channel></rss>";

TEST(CheckCommand, PrintsOneLinePerSourceAndFailsWhenAnyFailed) {
  TTempDir folder;
  const std::string warned = folder.Write("warned.xml", kTwoWarnings).string();
  const std::string broken = folder.Write("broken.xml", "<rss><channel></rss>").string();
  const std::string missing = folder.File("missing.xml").string();
  const TToolRun run = RunTool({"check", kGood, warned, broken, missing});
  EXPECT_EQ(run.ExitStatus, 1);
  // A parse error has line breaks between reason, line number and text elsewhere; here they become
  // "; " so that a source keeps to one line.
  EXPECT_EQ(run.Out, kGood + ": ok\n" + warned + ": ok with 2 warnings\n" + broken +
                         ": Start-end tags mismatch; Line: 1; <rss><channel></rss>\n" + missing +
                         ": Cannot open file \"" + missing + "\". No such file or directory\n");
  EXPECT_EQ(run.Err, "");
}

TEST(CheckCommand, SucceedsWhenEverySourceReads) {
  TTempDir folder;
  const std::string warned = folder.Write("warned.xml", kTwoWarnings).string();
  const TToolRun run = RunTool({"check", warned, kGood});
  EXPECT_EQ(run.ExitStatus, 0);
  EXPECT_EQ(run.Out, warned + ": ok with 2 warnings\n" + kGood + ": ok\n");
}

TEST(CheckCommand, StrictReportsTheFirstWarningAsTheFailure) {
  const TToolRun run = RunTool({"check", "--strict", "-"}, kTwoWarnings);
  EXPECT_EQ(run.ExitStatus, 1);
  // The channel's ttl is reported ahead of the item's date, so of the two problems it is the one
  // that strict turns into the failure.
  EXPECT_EQ(run.Out, "-: ttl: 'soon' is not a valid integer value\n");
}

TEST(CheckCommand, AnAddressIsShownWithoutItsUserNameAndPassword) {
  TLoopbackServer server;
  server.Get("/feed.xml", [](const httplib::Request&, httplib::Response& response) {
    response.set_content(kTwoWarnings, "application/rss+xml");
  });
  server.Start();
  const std::string port = std::to_string(server.Port());
  const TToolRun run = RunTool({"check", "http://alice:s3cret@127.0.0.1:" + port + "/feed.xml",
                                "http://alice:s3cret@127.0.0.1:" + port + "/gone.xml"});
  EXPECT_EQ(run.ExitStatus, 1);
  EXPECT_EQ(run.Out, server.Url("/feed.xml") + ": ok with 2 warnings\n" + server.Url("/gone.xml") +
                         ": HTTP/1.1 404 Not Found (" + server.Url("/gone.xml") + ")\n");
}

TEST(CheckCommand, NeedsASource) {
  const TToolRun run = RunTool({"check"});
  EXPECT_EQ(run.ExitStatus, 2);
  EXPECT_EQ(run.Out, "");
}

}  // namespace
}  // namespace kestrel::testing
