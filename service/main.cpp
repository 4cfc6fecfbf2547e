// kestrel-service: command-line options, the catalogue's default place, prices moved on by
// SIGUSR1, and a clean stop on SIGTERM and SIGINT.
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <system_error>
#include <thread>
#include <vector>

#include "service/catalogue.h"
#include "service/server.h"

namespace fs = std::filesystem;

namespace {

using kestrel::service::TCatalogue;
using kestrel::service::TDealService;

const char* const kCatalogueName = "catalogue.tsv";

// Beside the executable (a build tree or a portable copy), then the installed data folder.
fs::path DefaultCatalogue() {
  std::error_code error;
  const fs::path exeDir = fs::read_symlink("/proc/self/exe", error).parent_path();
  std::vector<fs::path> candidates;
  if (!error) {
    candidates.push_back(exeDir / kCatalogueName);
    candidates.push_back(exeDir.parent_path() / "share" / "kestrel" / kCatalogueName);
  }
  candidates.push_back(fs::path(KESTREL_SERVICE_DATADIR) / kCatalogueName);
  std::string tried;
  for (const auto& candidate : candidates) {
    if (fs::is_regular_file(candidate, error)) return candidate;
    tried += (tried.empty() ? "" : ", ") + candidate.string();
  }
  throw std::runtime_error("No catalogue found (looked for " + tried +
                           "); name one with --catalogue");
}

// The signals are blocked in every thread and taken here with sigwait, so the stop runs
// in an ordinary thread rather than in a signal handler.
void WatchSignals(const sigset_t& signals, TDealService& service) {
  int signal = 0;
  while (sigwait(&signals, &signal) == 0 && signal == SIGUSR1) {
    service.Clock().Advance();
    std::cerr << "kestrel-service: prices of period " << service.Clock().Period() << std::endl;
  }
  service.Stop();  // also holds when it comes before Listen runs
}

// Each connection holds a descriptor, idle ones included; the soft limit (often 1,024) would
// leave clients waiting in the listen queue long before the machine runs short.
void RaiseOpenFileLimit() {
  rlimit files{};
  if (getrlimit(RLIMIT_NOFILE, &files) != 0 || files.rlim_cur >= files.rlim_max) return;
  files.rlim_cur = files.rlim_max;
  setrlimit(RLIMIT_NOFILE, &files);
}

int Serve(const std::string& address, int port, const fs::path& cataloguePath,
          kestrel::service::TPriceOptions prices) {
  RaiseOpenFileLimit();
  TCatalogue catalogue = TCatalogue::Load(cataloguePath);
  const std::size_t products = catalogue.Products().size();
  // One write per line, so a message of another thread never lands inside it.
  const auto log = [](const std::string& line) { std::cerr << line + '\n' << std::flush; };
  TDealService service(std::move(catalogue), log, std::move(prices));
  service.Bind(address, port);

  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGUSR1);
  if (const int error = pthread_sigmask(SIG_BLOCK, &signals, nullptr); error != 0)
    throw std::system_error(error, std::generic_category(), "pthread_sigmask");
  std::thread watcher(WatchSignals, std::cref(signals), std::ref(service));

  std::cerr << "kestrel-service: serving " << products << " products from "
            << cataloguePath.string() << " on " << service.BaseUrl() << std::endl;
  const bool served = service.Listen();
  // Wakes the watcher when the server ended for another reason; after a signal the extra
  // one stays pending in a thread that no longer waits for it.
  pthread_kill(watcher.native_handle(), SIGTERM);  // NOLINT(bugprone-bad-signal-to-kill-thread)
  watcher.join();
  if (!served) throw std::runtime_error("Cannot serve on " + service.BaseUrl());
  std::cerr << "kestrel-service: stopped" << std::endl;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app("Stand-in price-comparison service: answers the deal feed requests of Kestrel.",
               "kestrel-service");
  app.set_version_flag("--version", std::string("kestrel-service ") + KESTREL_VERSION);
  std::string address = "127.0.0.1";
  int port = 8642;
  std::string cataloguePath;
  kestrel::service::TPriceOptions prices;
  long long step = 0;
  app.add_option("--address", address, "Address to listen on")->capture_default_str();
  app.add_option("--port", port, "Port to listen on (0: any free port)")
      ->check(CLI::Range(0, 65535))
      ->capture_default_str();
  app.add_option("--catalogue", cataloguePath,
                 "Product catalogue (tab-separated); by default the installed catalogue.tsv");
  app.add_option("--seed", prices.Seed, "Seed of the price moves: the same seed, the same prices")
      ->capture_default_str();
  app.add_option("--period", prices.FirstPeriod,
                 "Price period to start in (0: the catalogue's prices)")
      ->capture_default_str();
  app.add_option("--time-step", step, "Seconds per price period (0: prices move only on SIGUSR1)")
      ->check(CLI::NonNegativeNumber)
      ->capture_default_str();
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    return app.exit(error) == 0 ? 0 : 2;
  }
  try {
    prices.Step = std::chrono::seconds(step);
    return Serve(address, port,
                 cataloguePath.empty() ? DefaultCatalogue() : fs::path(cataloguePath),
                 std::move(prices));
  } catch (const std::exception& error) {
    std::cerr << "kestrel-service: " << error.what() << std::endl;
    return 1;
  }
}
