// Tests of `kestrel-feed read`, run as a real process: sources (file, standard input, a real
// loopback HTTP server), exit statuses and the exact standard error.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

#include "tests/cli/run_tool.h"
#include "tests/support/loopback_server.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_data.h"

extern char** environ;

namespace kestrel::testing {
namespace {

// Runs the read subcommand on files, standard input and a loopback HTTP server, and compares its
// JSON, its messages and its exit status with exact texts. The golden feed and the JSON file
// beside it serve as the reference for the different kinds of source, so a feed must print the
// same model however it arrives. Lenient runs exit with 0 and report problems as warnings, both on
// standard error and in the JSON; strict runs exit with 1 and print no JSON. Most tests go through
// RunTool, but the one for unwritable output needs the shell.
const std::string kGolden = std::string(KESTREL_TEST_DATA) + "/golden/rss_news_feed.xml";

TEST(ReadCommand, FileAndStandardInputPrintTheGoldenJson) {
  const std::string expected = kestrel::testing::ReadBytes(kGolden + ".json");
  // An empty reference would let a tool that prints nothing pass the comparison below.
  ASSERT_FALSE(expected.empty());
  for (const TToolRun& run :
       {RunTool({"read", kGolden}), RunTool({"read", "-"}, kestrel::testing::ReadBytes(kGolden))}) {
    EXPECT_EQ(run.ExitStatus, 0);
    EXPECT_EQ(run.Err, "");
    EXPECT_EQ(run.Out, expected);
  }
}

TEST(ReadCommand, LoadFailuresExitWithOneAndTheMessageAloneOnStandardError) {
  TTempDir folder;
  struct {
    std::string Source;
    std::string Content;  // written to the file Source unless empty
    std::string Err;
  } const cases[] = {
      {folder.File("missing.xml").string(), "",
       "kestrel-feed: Cannot open file \"" + folder.File("missing.xml").string() +
           "\". No such file or directory\n"},
      {folder.Path().string(), "",
       "kestrel-feed: Cannot open file \"" + folder.Path().string() + "\". Is a directory\n"},
      {folder.File("broken.xml").string(), "<rss><channel></rss>",
       "kestrel-feed: Start-end tags mismatch\nLine: 1\n<rss><channel></rss>\nColumn: 17\n"},
      {folder.File("page.xml").string(), "<html><body/></html>",
       "kestrel-feed: unkown format: html\n"},
      {folder.File("no_channel.xml").string(), "<rss><link>l</link></rss>",
       "kestrel-feed: Required Field Missing. Field: title\n"},
  };
  for (const auto& c : cases) {
    if (!c.Content.empty()) folder.Write(std::filesystem::path(c.Source).filename(), c.Content);
    const TToolRun run = RunTool({"read", c.Source});
    EXPECT_EQ(run.ExitStatus, 1) << c.Source;
    EXPECT_EQ(run.Err, c.Err);
    EXPECT_EQ(run.Out, "");
  }
}

TEST(ReadCommand, OutputThatCannotBeWrittenIsAFailure) {
  TTempDir folder;
  // RunTool sends output to an ordinary file, so this test goes through the shell to reach
  // /dev/full, where writes fail for lack of space. With buffered output the error may show only
  // at the flush, so the tool has to check after flushing to exit with 1. The single quotes keep
  // paths with blanks whole.
  const std::string command = std::string(KESTREL_FEED_TOOL) + " read '" + kGolden +
                              "' >/dev/full 2>'" + folder.File("err").string() + "'";
  const int status = std::system(command.c_str());
  // std::system returns a wait status, not an exit status; WEXITSTATUS has a meaning only when
  // WIFEXITED holds.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(kestrel::testing::ReadBytes(folder.File("err")),
            "kestrel-feed: Cannot write to standard output\n");
}

// A reader that went away (`kestrel-feed read feed.xml | head -0`) is a failed write, reported
// as such, not a death by SIGPIPE.
TEST(ReadCommand, OutputIntoAClosedPipeIsAFailure) {
  TTempDir folder;
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  close(ends[0]);
  const std::string err = folder.File("err").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::string tool = KESTREL_FEED_TOOL, read = "read", source = kGolden;
  char* argv[] = {tool.data(), read.data(), source.data(), nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, tool.c_str(), &actions, nullptr, argv, environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  close(ends[1]);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status)) << "signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(ReadBytes(err), "kestrel-feed: Cannot write to standard output\n");
}

TEST(ReadCommand, StandardInputThatCannotBeReadSaysWhy) {
  TTempDir folder;
  const std::string command = std::string(KESTREL_FEED_TOOL) + " read - <'" +
                              folder.Path().string() + "' 2>'" + folder.File("err").string() + "'";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(ReadBytes(folder.File("err")),
            "kestrel-feed: Cannot read standard input. Is a directory\n");
}

TEST(ReadCommand, EmptyStandardInputIsAParseError) {
  const TToolRun run = RunTool({"read", "-"}, "");
  EXPECT_EQ(run.ExitStatus, 1);
  EXPECT_EQ(run.Err, "kestrel-feed: No document element found\nLine: 1\n\nColumn: 1\n");
}

TEST(ReadCommand, UsageErrorsExitWithTwoAndHelpWithZero) {
  for (const auto& arguments : std::vector<std::vector<std::string>>{
           {}, {"read"}, {"bogus"}, {"read", "a.xml", "b.xml"}, {"read", "--nope", "a.xml"}}) {
    const TToolRun run = RunTool(arguments);
    EXPECT_EQ(run.ExitStatus, 2) << ::testing::PrintToString(arguments);
    EXPECT_NE(run.Err, "");
    EXPECT_EQ(run.Out, "");
  }
  for (const auto& arguments :
       std::vector<std::vector<std::string>>{{"--help"}, {"read", "--help"}}) {
    const TToolRun run = RunTool(arguments);
    EXPECT_EQ(run.ExitStatus, 0);
    EXPECT_NE(run.Out.find("Usage: kestrel-feed"), std::string::npos) << run.Out;
  }
  // The statuses above, told where a user looks first.
  const std::string help = RunTool({"--help"}).Out;
  EXPECT_NE(help.find("Exit status: 0 on success; 1 when loading or parsing fails (for check: "
                      "when any source failed) or the output cannot be written, with the message "
                      "on standard error after \"kestrel-feed: \"; 2 for a usage error."),
            std::string::npos)
      << help;
}

TEST(ReadCommand, LimitReadsOnlyTheFirstItems) {
  // An XML feed and a JSON Feed of three items each.
  for (const std::string& path :
       {kGolden, std::string(KESTREL_TEST_DATA) + "/golden/json_feed_podcast.json"}) {
    const std::string golden = kestrel::testing::ReadBytes(path);
    const nlohmann::json whole = nlohmann::json::parse(RunTool({"read", path}).Out);
    ASSERT_EQ(whole["Items"].size(), 3u) << path;
    for (const std::size_t limit : {1u, 2u, 3u, 4u}) {
      const TToolRun run = RunTool({"read", "--limit", std::to_string(limit), "-"}, golden);
      EXPECT_EQ(run.ExitStatus, 0) << path << limit;
      EXPECT_EQ(run.Err, "") << path << limit;
      const nlohmann::json read = nlohmann::json::parse(run.Out);
      const std::size_t kept = std::min<std::size_t>(limit, 3);
      ASSERT_EQ(read["Items"].size(), kept) << path << limit;
      for (std::size_t i = 0; i < kept; ++i)
        EXPECT_EQ(read["Items"][i], whole["Items"][i]) << path << limit;
      EXPECT_EQ(read["Channel"]["Required"], whole["Channel"]["Required"]) << path << limit;
    }
  }
  for (const char* bad : {"0", "-1", "many"}) {
    const TToolRun run = RunTool({"read", "--limit", bad, kGolden});
    EXPECT_EQ(run.ExitStatus, 2) << bad;
    EXPECT_EQ(run.Out, "") << bad;
  }
}

TEST(ReadCommand, ATruncatedFeedReadsUpToTheCutWithAWarningAndStrictFails) {
  const std::string cut =
      "<rss><channel><title>T</title><link>l</link><description>d</description>"
      "<item><title>one</title></item><item><title>tw";
  const TToolRun run = RunTool({"read", "-"}, cut);
  EXPECT_EQ(run.ExitStatus, 0);
  EXPECT_EQ(run.Err,
            "kestrel-feed: warning: line 1, column 118, byte 117: Start-end tags mismatch, read "
            "up to there\n");
  EXPECT_EQ(nlohmann::json::parse(run.Out)["Items"].size(), 1u);
  const TToolRun strict = RunTool({"read", "--strict", "-"}, cut);
  EXPECT_EQ(strict.ExitStatus, 1);
  EXPECT_EQ(strict.Err,
            "kestrel-feed: Start-end tags mismatch\nLine: 1\n"
            "<rss><channel><title>T</title><link>l</l\nColumn: 118\n"
            "<title>one</title></item><item><title>tw\n");
}

TEST(ReadCommand, InvalidUtf8InTextsIsReplacedSoTheOutputStaysJson) {
  // "/w==" decodes to the single byte 0xFF, which no UTF-8 text holds.
  const TToolRun run =
      RunTool({"read", "-"},
              "<feed><title>T</title><entry><content mode='base64'>/w==</content></entry></feed>");
  ASSERT_EQ(run.ExitStatus, 0) << run.Err;
  // The parser throws on ill-formed UTF-8 as well as on bad syntax, so getting past this line
  // already shows that the raw byte 0xFF did not reach the output.
  const nlohmann::json model = nlohmann::json::parse(run.Out);
  EXPECT_EQ(model["XMLType"], "xtAtom");
  // These three bytes are U+FFFD, the replacement character, in UTF-8.
  EXPECT_EQ(model["Items"][0]["Description"], "\xEF\xBF\xBD");
}

TEST(ReadCommand, PrintsTheModelLaidOutAsNlohmannJsonDumpsIt) {
  // The JSON is written as the model is walked, not dumped from a tree; it must still be the
  // text dump(2) makes of the same value: commas, indents, empty [] and {}, escapes, U+FFFD.
  std::vector<std::string> documents;
  // Every golden feed is taken, so a new one joins this test by itself. The order of the listing
  // is unspecified but does not matter, as each document is run and compared alone.
  for (const auto& entry :
       std::filesystem::directory_iterator(std::string(KESTREL_TEST_DATA) + "/golden"))
    if (entry.path().extension() == ".xml")
      documents.push_back(kestrel::testing::ReadBytes(entry.path().string()));
  ASSERT_FALSE(documents.empty());
  // The base64 content decodes to 01 09 1F 7F " \ / FF C3 ( é 😀: control characters, quote,
  // backslash and slash, a byte no UTF-8 text holds, a cut-off sequence, then valid UTF-8.
  documents.push_back(
      "<feed><title>T</title><entry><content mode='base64'>AQkffyJcL//DKMOp8J+YgA==</content>"
      "</entry></feed>");
  for (const std::string& document : documents) {
    const TToolRun run = RunTool({"read", "-"}, document);
    ASSERT_EQ(run.ExitStatus, 0) << run.Err;
    // The expected text is made from the tool's own output, so this checks layout and escaping,
    // not the values. It needs ordered_json, which keeps keys in the order read; plain json sorts
    // them and would dump a different text.
    EXPECT_EQ(run.Out, nlohmann::ordered_json::parse(run.Out).dump(2) + "\n")
        << document.substr(0, 200);
  }
}

// An item whose date cannot be read: a warning of the lenient read, the failure of a strict one.
const std::string kUnreadableDate =
    "<rss><channel><title>t</title><link>l</link><description>d</description>"
    "<item><title>i</title><pubDate>soon</pubDate></item></channel></rss>";

TEST(ReadCommand, WarningsGoToStandardErrorAndIntoTheJson) {
  const TToolRun run = RunTool({"read", "-"}, kUnreadableDate);
  EXPECT_EQ(run.ExitStatus, 0);
  // Messages count items from 1, while the JSON array below is indexed from 0, so "item 1" is
  // Items[0].
  EXPECT_EQ(run.Err, "kestrel-feed: warning: item 1: 'soon' is not a valid date and time\n");
  const nlohmann::json model = nlohmann::json::parse(run.Out);
  EXPECT_EQ(model["Warnings"],
            nlohmann::json::array({"item 1: 'soon' is not a valid date and time"}));
  // The unreadable date does not drop the item: it stays in the model with its date marked as not
  // included.
  EXPECT_EQ(model["Items"][0]["PubDate"]["IncludeDate"], false);
}

TEST(ReadCommand, StrictFailsOnTheFirstWarning) {
  const TToolRun run = RunTool({"read", "--strict", "-"}, kUnreadableDate);
  EXPECT_EQ(run.ExitStatus, 1);
  // The strict failure is the bare reason, without the "item 1: " that the warning carries.
  EXPECT_EQ(run.Err, "kestrel-feed: 'soon' is not a valid date and time\n");
  EXPECT_EQ(run.Out, "");
}

TEST(ReadCommand, HttpSourceIsFetched) {
  const std::string feed = kestrel::testing::ReadBytes(kGolden);
  TLoopbackServer server;
  server.Get("/feed.xml", [&](const httplib::Request&, httplib::Response& response) {
    response.set_content(feed, "application/rss+xml");
  });
  server.Start();
  const TToolRun served = RunTool({"read", server.Url("/feed.xml")});
  EXPECT_EQ(served.ExitStatus, 0) << served.Err;
  EXPECT_EQ(served.Out, kestrel::testing::ReadBytes(kGolden + ".json"));
  // The scheme in any letter case.
  const TToolRun capitals = RunTool({"read", "HTTP" + server.Url("/feed.xml").substr(4)});
  EXPECT_EQ(capitals.ExitStatus, 0) << capitals.Err;
  EXPECT_EQ(capitals.Out, served.Out);

  const TToolRun missing = RunTool({"read", server.Url("/missing.xml")});
  EXPECT_EQ(missing.ExitStatus, 1);
  EXPECT_EQ(missing.Err,
            "kestrel-feed: HTTP/1.1 404 Not Found (" + server.Url("/missing.xml") + ")\n");
}

TEST(ReadCommand, HttpSourceSaysWhereItMovedAndWhatFailed) {
  const std::string feed = ReadBytes(kGolden);
  TLoopbackServer server;
  server.Get("/feed.xml", [&](const httplib::Request&, httplib::Response& response) {
    response.set_content(feed, "application/rss+xml");
  });
  server.Get("/old.xml", [&](const httplib::Request&, httplib::Response& response) {
    response.status = 301;
    response.set_header("Location", server.Url("/feed.xml"));
  });
  server.Start();
  const TToolRun moved = RunTool({"read", server.Url("/old.xml")});
  EXPECT_EQ(moved.ExitStatus, 0) << moved.Err;
  EXPECT_EQ(moved.Out, ReadBytes(kGolden + ".json"));
  EXPECT_EQ(moved.Err, "kestrel-feed: warning: " + server.Url("/old.xml") +
                           " has moved permanently to " + server.Url("/feed.xml") + "\n");

  // User name and password stay out of the warning, whether typed or sent back by the server.
  server.Get("/private.xml", [&](const httplib::Request&, httplib::Response& response) {
    response.status = 301;
    response.set_header(
        "Location", "http://bob:hunter2@127.0.0.1:" + std::to_string(server.Port()) + "/feed.xml");
  });
  const std::string withCredentials =
      "http://alice:s3cret@127.0.0.1:" + std::to_string(server.Port()) + "/private.xml";
  const TToolRun hidden = RunTool({"read", withCredentials});
  EXPECT_EQ(hidden.ExitStatus, 0) << hidden.Err;
  EXPECT_EQ(hidden.Err, "kestrel-feed: warning: " + server.Url("/private.xml") +
                            " has moved permanently to " + server.Url("/feed.xml") + "\n");

  const int port = UnusedLoopbackPort();
  const TToolRun refused =
      RunTool({"read", "http://127.0.0.1:" + std::to_string(port) + "/feed.xml"});
  EXPECT_EQ(refused.ExitStatus, 1);
  EXPECT_EQ(refused.Err, "kestrel-feed: Cannot connect to 127.0.0.1 port " + std::to_string(port) +
                             ": Connection refused\n");
}

}  // namespace
}  // namespace kestrel::testing
