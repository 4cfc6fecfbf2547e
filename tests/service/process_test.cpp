// The kestrel-service executable: serves, logs each request, stops cleanly on SIGTERM and
// SIGINT, and reports a bad catalogue or bad options through its exit status.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

extern char** environ;

namespace {

// kestrel-service started with its standard error on a pipe the test reads.
class TServiceProcess {
 public:
  explicit TServiceProcess(std::vector<std::string> args) {
    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
    FErr = pipeEnds[0];
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDERR_FILENO);
    args.insert(args.begin(), KESTREL_SERVICE_EXE);
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    const int error =
        posix_spawn(&FPid, KESTREL_SERVICE_EXE, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    if (error != 0) throw std::runtime_error("cannot start " KESTREL_SERVICE_EXE);
  }
  ~TServiceProcess() {
    if (FPid > 0) {
      ::kill(FPid, SIGKILL);
      ::waitpid(FPid, nullptr, 0);
    }
    ::close(FErr);
  }

  // Reads standard error until a line holds text, or until it closes (or a generous safety
  // bound passes, which only guards against a hang). Returns the rest of that line after
  // text; std::nullopt when no such line came.
  std::optional<std::string> WaitFor(const std::string& text) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
      if (const auto at = FText.find(text); at != std::string::npos) {
        const auto end = FText.find('\n', at);
        if (end != std::string::npos) return FText.substr(at + text.size(), end - at - text.size());
      }
      pollfd fd{FErr, POLLIN, 0};
      if (std::chrono::steady_clock::now() > giveUp || ::poll(&fd, 1, 100) < 0) break;
      if (fd.revents == 0) continue;
      char buffer[4096];
      const ssize_t got = ::read(FErr, buffer, sizeof buffer);
      if (got <= 0) break;
      FText.append(buffer, static_cast<size_t>(got));
    }
    return std::nullopt;
  }
  // Waits for the exit; the exit status, or 128 + the signal that ended it.
  int Wait() {
    int status = 0;
    ::waitpid(FPid, &status, 0);
    FPid = -1;
    WaitFor("\x01never printed");  // drain to end of file
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  void Signal(int number) { ::kill(FPid, number); }
  const std::string& Err() const { return FText; }

 private:
  pid_t FPid = -1;
  int FErr = -1;
  std::string FText;
};

TEST(ServiceProcess, ServesLogsAndStopsCleanlyOnSigtermAndSigint) {
  for (const int signal : {SIGTERM, SIGINT}) {
    TServiceProcess process({"--port", "0", "--catalogue", KESTREL_SERVICE_CATALOGUE});
    const auto port = process.WaitFor(" on http://127.0.0.1:");
    ASSERT_TRUE(port) << process.Err();
    httplib::Client client("127.0.0.1", std::stoi(*port));
    const auto result =
        client.Get("/export_feeds.php?document_type=rss&limit=2&form_keyword=laptop");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200);
    ASSERT_TRUE(process.WaitFor("GET /export_feeds.php 200")) << process.Err();
    process.Signal(signal);
    EXPECT_EQ(process.Wait(), 0) << process.Err();
    EXPECT_THAT(process.Err(), ::testing::EndsWith("kestrel-service: stopped\n"));
  }
}

// The descriptions ("Prices from: ...") of a deal feed, in order.
std::vector<std::string> Prices(const std::string& feed) {
  std::vector<std::string> prices;
  const std::regex description("Prices from: [^<]*");
  for (auto it = std::sregex_iterator(feed.begin(), feed.end(), description);
       it != std::sregex_iterator(); ++it)
    prices.push_back(it->str());
  return prices;
}

// The prices of camera offers from a service started with --seed 42 and these options, and,
// when advance is set, after a SIGUSR1 moved it to its next period.
std::vector<std::string> CameraPrices(const std::vector<std::string>& options, bool advance) {
  std::vector<std::string> args = {"--port", "0",           "--seed",
                                   "42",     "--catalogue", KESTREL_SERVICE_CATALOGUE};
  args.insert(args.end(), options.begin(), options.end());
  TServiceProcess process(args);
  const auto port = process.WaitFor(" on http://127.0.0.1:");
  if (!port) {
    ADD_FAILURE() << process.Err();
    return {};
  }
  if (advance) {
    process.Signal(SIGUSR1);
    EXPECT_TRUE(process.WaitFor("kestrel-service: prices of period 1")) << process.Err();
  }
  httplib::Client client("127.0.0.1", std::stoi(*port));
  const auto answer =
      client.Get("/export_feeds.php?document_type=rss&limit=50&form_keyword=camera");
  EXPECT_TRUE(answer);
  return answer ? Prices(answer->body) : std::vector<std::string>{};
}

// A seed and SIGUSR1 make the prices move the same way in every run.
TEST(ServiceProcess, SigusrOneMovesThePricesToTheNextPeriodOfTheSeed) {
  const std::vector<std::string> first = CameraPrices({}, false);
  ASSERT_GE(first.size(), 10u);
  EXPECT_EQ(first[0], "Prices from: $859.00 at 14 stores");  // the catalogue's own
  const std::vector<std::string> moved = CameraPrices({}, true);
  EXPECT_NE(moved, first);
  EXPECT_EQ(CameraPrices({"--period", "1"}, false), moved);
}

TEST(ServiceProcess, BadCatalogueExits1NamingFileAndLine) {
  kestrel::testing::TTempDir dir;
  const auto path = dir.Write("broken.tsv", "# products\n1\tCameras\tCamera\tcheap\t3\n");
  TServiceProcess process({"--port", "0", "--catalogue", path.string()});
  EXPECT_EQ(process.Wait(), 1);
  EXPECT_EQ(process.Err(), "kestrel-service: " + path.string() +
                               ":2: price 'cheap' is not an amount in dollars such as 1199.00\n");
}

TEST(ServiceProcess, BadOptionsExit2) {
  for (const char* port : {"70000", "port"}) {
    TServiceProcess process({"--port", port});
    EXPECT_EQ(process.Wait(), 2) << port;
  }
}

}  // namespace
