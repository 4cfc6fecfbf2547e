// Tests of `kestrel-feed deals`, run as a real process against a real loopback service: the
// request it sends, the rows it prints, its failures and usage errors.
#include <gtest/gtest.h>

#include <mutex>

#include "tests/cli/run_tool.h"
#include "tests/support/fake_deal_service.h"
#include "tests/support/loopback_server.h"

namespace kestrel::testing {
namespace {

constexpr const char* kOffers = R"(<?xml version="1.0" encoding="UTF-8"?>
<rss version="2.0"><channel><title>Deals</title><link>http://h/</link><description>d</description>
<item><title>Zoom lens</title><link>http://h/offer/2</link>
<description>Prices from: $299.00 at 4 stores</description></item>
<item><title>Camera&#9;bag&#10;large</title><link>http://h/offer/7</link>
<description>Prix à partir de 19,99 € dans 1 magasin</description></item>
<item><title>Strap</title><link>http://h/offer/9</link><description>short</description></item>
</channel></rss>)";

// The fake service answers with the status and body of the current case.
class DealsCommandTest : public ::testing::Test {
 protected:
  std::vector<std::string> TakenTargets() { return Service.TakenTargets(); }

  // GoogleTest builds a new fixture for each test, so an answer set or a target recorded in one
  // test cannot reach another.
  TFakeDealService Service{kOffers};
};

TEST_F(DealsCommandTest, PrintsOneTabSeparatedRowPerOfferInFeedOrder) {
  const TToolRun run = RunTool({"deals", "--host", Service.Url(""), "zoom", "&", "bag #2"});
  EXPECT_EQ(run.ExitStatus, 0);
  EXPECT_EQ(run.Err, "");
  // The line break and tab of the second title print as blanks, keeping one row per line.
  EXPECT_EQ(run.Out,
            "Zoom lens\t$299.00 at 4 stores\thttp://h/offer/2\n"
            "Camera bag large\t de 19,99 € dans 1 magasin\thttp://h/offer/7\n"
            "Strap\t\thttp://h/offer/9\n");
  EXPECT_EQ(TakenTargets(),
            std::vector<std::string>{std::string(kDealQuery) + "zoom%20%26%20bag%20%232"});
}

TEST_F(DealsCommandTest, AHostWithATrailingSlashAsksTheSameAddress) {
  const TToolRun run = RunTool({"deals", "--host", Service.Url("/"), "Grüße"});
  EXPECT_EQ(run.ExitStatus, 0) << run.Err;
  EXPECT_EQ(TakenTargets(), std::vector<std::string>{std::string(kDealQuery) + "Gr%C3%BC%C3%9Fe"});
}

// The tray program's option name works here too.
TEST_F(DealsCommandTest, FeedHostNamesTheServiceAsTheTrayProgramsOptionDoes) {
  const TToolRun run = RunTool({"deals", "--feed-host", Service.Url(""), "camera"});
  EXPECT_EQ(run.ExitStatus, 0) << run.Err;
  EXPECT_EQ(TakenTargets(), std::vector<std::string>{std::string(kDealQuery) + "camera"});
}

TEST_F(DealsCommandTest, FailuresExitWithOneAndTheTrayProgramsMessage) {
  const int refusedPort = UnusedLoopbackPort();
  const std::string refused = "http://127.0.0.1:" + std::to_string(refusedPort);
  const std::string at = "kestrel-feed: The price-comparison service at " + Service.Url("");
  struct {
    std::string Host;
    int Status;
    std::string Body;
    std::string Err;
  } const cases[] = {
      {refused, 200, kOffers,
       "kestrel-feed: Error connecting to the Internet. Please check your Internet "
       "connection.\n\nCannot connect to 127.0.0.1 port " +
           std::to_string(refusedPort) + ": Connection refused\n"},
      {Service.Url(""), 500, kOffers, at + " answered: 500 Internal Server Error\n"},
      {Service.Url(""), 302, kOffers, at + " answered: 404 Not Found\n"},
      {Service.Url(""), 200, "<html><body>busy</body></html>",
       at + " sent a web page, not a feed.\n"},
  };
  for (const auto& c : cases) {
    Service.SetAnswer(c.Status, c.Body);
    const TToolRun run = RunTool({"deals", "--host", c.Host, "camera"});
    EXPECT_EQ(run.ExitStatus, 1) << c.Host << " " << c.Status;
    EXPECT_EQ(run.Err, c.Err);
    EXPECT_EQ(run.Out, "");
  }
}

TEST(DealsCommand, UsageErrorsExitWithTwoAndHelpWithZero) {
  // These cover no search words, an option without its value and an unknown option; none of them
  // needs a service.
  for (const auto& arguments : std::vector<std::vector<std::string>>{
           {"deals"}, {"deals", "--host"}, {"deals", "--nope", "camera"}}) {
    const TToolRun run = RunTool(arguments);
    EXPECT_EQ(run.ExitStatus, 2) << ::testing::PrintToString(arguments);
    EXPECT_NE(run.Err, "");
    EXPECT_EQ(run.Out, "");
  }
  const TToolRun help = RunTool({"deals", "--help"});
  EXPECT_EQ(help.ExitStatus, 0);
  EXPECT_NE(help.Out.find("--host"), std::string::npos) << help.Out;
}

}  // namespace
}  // namespace kestrel::testing
