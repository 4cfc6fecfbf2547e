// Self-pipe for SIGTERM and SIGINT.
#include "app/quit_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <system_error>

namespace kestrel {

namespace {

// Global because a signal handler gets no context pointer. WriteSignal writes to end 1 and the
// notifier watches end 0.
int gSignalPipe[2] = {-1, -1};

// errno is put back because the interrupted code may be about to read it. A byte that no longer
// fits in a full pipe can be dropped: the unread ones already wake the notifier.
void WriteSignal(int signal) {
  const int saved = errno;
  const char byte = static_cast<char>(signal);
  [[maybe_unused]] const ssize_t written = ::write(gSignalPipe[1], &byte, 1);
  errno = saved;
}

void SetHandler(void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signal : {SIGTERM, SIGINT}) ::sigaction(signal, &action, nullptr);
}

}  // namespace

TQuitSignals::TQuitSignals(std::function<void()> onSignal) : FOnSignal(std::move(onSignal)) {
  if (::pipe2(gSignalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    throw std::system_error(errno, std::generic_category(), "pipe2");
  }
  FNotifier = std::make_unique<QSocketNotifier>(gSignalPipe[0], QSocketNotifier::Read);
  connect(FNotifier.get(), &QSocketNotifier::activated, this, [this] {
    char bytes[16];
    // Empties the pipe, or the notifier would fire again for the leftover bytes; O_NONBLOCK makes
    // the last read fail instead of blocking. Signals read together give one FOnSignal call.
    while (::read(gSignalPipe[0], bytes, sizeof bytes) > 0) {
    }
    FOnSignal();
  });
  // Comes last, so a handler finds the pipe open.
  SetHandler(WriteSignal);
}

TQuitSignals::~TQuitSignals() {
  // The handlers go before the pipe they write to, and the notifier before the descriptor it
  // watches.
  SetHandler(SIG_DFL);
  FNotifier.reset();
  ::close(gSignalPipe[0]);
  ::close(gSignalPipe[1]);
  gSignalPipe[0] = gSignalPipe[1] = -1;
}

}  // namespace kestrel
