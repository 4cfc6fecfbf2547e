// The lock file and the QLocalServer/QLocalSocket hand-over between copies of the program.
#include "app/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <QThread>
#include <cstring>
#include <iostream>

namespace kestrel {

namespace {

constexpr int kAnswerMilliseconds = 3000;
constexpr int kRetryMilliseconds = 20;
constexpr char kShowRequest[] = "show\n";
constexpr char kShownAnswer[] = "shown\n";

QString LockFilePath(const QString& name) {
  const QString path = name.contains('/') ? name : QDir::tempPath() + '/' + name;
  return path + ".lock";
}

}  // namespace

QString SingleInstanceName() {
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (runtime.startsWith('/') && QDir(runtime).exists()) return runtime + "/kestrel.socket";
  return QString("kestrel-%1").arg(::getuid());
}

TSingleInstance::TSingleInstance(QString name) : FName(std::move(name)) {
  FServer.setSocketOptions(QLocalServer::UserAccessOption);
  connect(&FServer, &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* peer = FServer.nextPendingConnection()) {
      connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
      connect(peer, &QLocalSocket::readyRead, this, [this, peer] {
        if (!peer->readAll().contains('\n')) return;
        if (FOnShow) FOnShow();
        peer->write(kShownAnswer);
        peer->disconnectFromServer();
      });
    }
  });
}

TSingleInstance::~TSingleInstance() {
  if (FLockFile >= 0) ::close(FLockFile);
}

TSingleInstance::TRole TSingleInstance::Start(std::function<void()> onShow,
                                              std::chrono::milliseconds wait) {
  FOnShow = std::move(onShow);
  QElapsedTimer clock;
  clock.start();
  for (;;) {
    if (TryLock()) {
      // Holding the lock, this copy is the only one allowed to listen: a socket left by a
      // copy that crashed can go.
      if (!Listen()) std::cerr << "kestrel: later copies cannot reach this one\n";
      return TRole::Run;
    }
    if (HandOver()) return TRole::HandedOver;
    if (clock.hasExpired(wait.count())) return TRole::NoAnswer;
    QThread::msleep(kRetryMilliseconds);
  }
}

bool TSingleInstance::TryLock() {
  if (FLockFile < 0) {
    const QByteArray path = QFile::encodeName(LockFilePath(FName));
    FLockFile = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (FLockFile < 0) {
      std::cerr << "kestrel: cannot open the lock file " << path.constData() << ": "
                << std::strerror(errno) << "; a second copy could run at the same time\n";
      return true;
    }
  }
  return ::flock(FLockFile, LOCK_EX | LOCK_NB) == 0;
}

// True only when the running copy answers that it showed its window: a copy that is ending
// (no longer listening, or closing the connection unanswered) does not count.
bool TSingleInstance::HandOver() {
  QLocalSocket socket;
  socket.connectToServer(FName);
  if (!socket.waitForConnected(kAnswerMilliseconds)) return false;
  socket.write(kShowRequest);
  if (!socket.waitForBytesWritten(kAnswerMilliseconds)) return false;
  QByteArray answer;
  while (!answer.contains('\n') && socket.waitForReadyRead(kAnswerMilliseconds)) {
    answer += socket.readAll();
  }
  answer += socket.readAll();
  return answer == kShownAnswer;
}

bool TSingleInstance::Listen() {
  if (FServer.listen(FName)) return true;
  QLocalServer::removeServer(FName);
  return FServer.listen(FName);
}

void TSingleInstance::StopListening() { FServer.close(); }

}  // namespace kestrel
