// Start-up helpers of the program: one running copy per user (also when copies start at the
// same moment), and a clean end on SIGTERM and SIGINT through the event loop.
#include "app/single_instance.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <atomic>
#include <csignal>
#include <memory>
#include <thread>
#include <vector>

#include "app/quit_signals.h"
#include "tests/support/temp_dir.h"

namespace kestrel {
namespace {

// Runs the event loop until done() holds or 5 seconds passed.
bool WaitUntil(const std::function<bool()>& done) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.hasExpired(5000)) return false;
    QEventLoop loop;
    QTimer::singleShot(10, &loop, &QEventLoop::quit);
    loop.exec();
  }
  return true;
}

using TRole = TSingleInstance::TRole;

class SingleInstanceTest : public ::testing::Test {
 protected:
  // A later copy blocks while it hands over, so it runs on its own thread and this one's
  // event loop plays the running copy. Returns the later copy's role.
  TRole StartLater() {
    std::atomic<bool> done = false;
    TRole role = TRole::Run;
    std::thread later([&] {
      TSingleInstance instance(Name);
      role = instance.Start([] {}, std::chrono::milliseconds(500));
      done = true;
    });
    EXPECT_TRUE(WaitUntil([&] { return done.load(); }));
    later.join();
    return role;
  }

  testing::TTempDir Dir;
  const QString Name = QString::fromStdString((Dir.Path() / "kestrel.socket").string());
};

TEST_F(SingleInstanceTest, ALaterCopyHandsOverToTheRunningOneWhichShowsItsWindow) {
  TSingleInstance first(Name);
  int shows = 0;
  ASSERT_EQ(first.Start([&] { ++shows; }), TRole::Run);
  EXPECT_EQ(StartLater(), TRole::HandedOver);
  EXPECT_EQ(shows, 1);
}

TEST_F(SingleInstanceTest, OfCopiesStartedTogetherExactlyOneRuns) {
  // Each copy takes its own open of the lock file, as separate processes do.
  constexpr int kCopies = 4;
  std::vector<std::unique_ptr<TSingleInstance>> copies;
  for (int i = 0; i < kCopies; ++i) copies.push_back(std::make_unique<TSingleInstance>(Name));
  std::atomic<int> runs = 0, others = 0;
  std::vector<std::thread> threads;
  for (auto& copy : copies) {
    threads.emplace_back([&] {
      // Nobody here processes the hand-over, so the others find no answer.
      (copy->Start([] {}, std::chrono::milliseconds(300)) == TRole::Run ? runs : others)++;
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(others, kCopies - 1);
}

TEST_F(SingleInstanceTest, ACopyThatHoldsTheLockButDoesNotAnswerIsWaitedForThenGivenUp) {
  TSingleInstance silent(Name);
  ASSERT_EQ(silent.Start([] {}), TRole::Run);
  silent.StopListening();  // as a copy that is saving its files at its end
  QElapsedTimer clock;
  clock.start();
  TSingleInstance later(Name);
  EXPECT_EQ(later.Start([] {}, std::chrono::milliseconds(200)), TRole::NoAnswer);
  EXPECT_GE(clock.elapsed(), 200);
}

TEST_F(SingleInstanceTest, TheLockGoesWithTheCopyAndASocketItLeftIsTakenOver) {
  Dir.Write("kestrel.socket", "");  // a stale file where the socket goes, as after a crash
  {
    TSingleInstance first(Name);
    ASSERT_EQ(first.Start([] {}), TRole::Run);
  }
  TSingleInstance next(Name);
  EXPECT_EQ(next.Start([] {}), TRole::Run);
  EXPECT_EQ(StartLater(), TRole::HandedOver);
}

TEST(QuitSignals, SigTermAndSigIntReachTheEventLoop) {
  int quits = 0;
  TQuitSignals quitSignals([&] { ++quits; });
  for (int signal : {SIGTERM, SIGINT}) {
    const int before = quits;
    ASSERT_EQ(std::raise(signal), 0);
    EXPECT_TRUE(WaitUntil([&] { return quits == before + 1; })) << "signal " << signal;
  }
}

}  // namespace
}  // namespace kestrel
