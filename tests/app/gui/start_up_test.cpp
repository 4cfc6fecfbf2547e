// Start-up helpers of the program: one running copy per user, and a clean end on SIGTERM and
// SIGINT through the event loop.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <atomic>
#include <csignal>
#include <thread>

#include "app/quit_signals.h"
#include "app/single_instance.h"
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

TEST(SingleInstance, ASecondCopyHandsOverToTheRunningOneWhichShowsItsWindow) {
  testing::TTempDir dir;
  const QString name = QString::fromStdString((dir.Path() / "kestrel.socket").string());
  TSingleInstance first(name);
  EXPECT_FALSE(first.HandOver());  // nobody listens yet: this copy runs
  int shows = 0;
  ASSERT_TRUE(first.Listen([&] { ++shows; }));

  // The second copy blocks while it hands over, so it runs on its own thread and this one's
  // event loop plays the running copy.
  std::atomic<bool> done = false;
  bool handedOver = false;
  std::thread second([&] {
    TSingleInstance instance(name);
    handedOver = instance.HandOver();
    done = true;
  });
  const bool shown = WaitUntil([&] { return shows == 1 && done; });
  second.join();
  EXPECT_TRUE(shown);
  EXPECT_TRUE(handedOver);
  EXPECT_EQ(shows, 1);
}

TEST(SingleInstance, ASocketLeftByACrashedCopyIsTakenOver) {
  testing::TTempDir dir;
  const QString name = QString::fromStdString((dir.Path() / "kestrel.socket").string());
  dir.Write("kestrel.socket", "");  // a stale file where the socket goes
  TSingleInstance instance(name);
  EXPECT_FALSE(instance.HandOver());
  EXPECT_TRUE(instance.Listen([] {}));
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
