// QLocalServer/QLocalSocket hand-over between copies of the program.
#include "app/single_instance.h"

#include <unistd.h>

#include <QDir>
#include <QLocalSocket>

namespace kestrel {

namespace {

constexpr int kWaitMilliseconds = 3000;
constexpr char kShowRequest[] = "show\n";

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
        if (peer->readAll().contains('\n') && FOnShow) FOnShow();
        peer->disconnectFromServer();
      });
    }
  });
}

bool TSingleInstance::HandOver() {
  QLocalSocket socket;
  socket.connectToServer(FName);
  if (!socket.waitForConnected(kWaitMilliseconds)) return false;
  socket.write(kShowRequest);
  if (!socket.waitForBytesWritten(kWaitMilliseconds)) return false;
  // The running copy closes the connection once it has read the request.
  return socket.state() == QLocalSocket::UnconnectedState ||
         socket.waitForDisconnected(kWaitMilliseconds);
}

bool TSingleInstance::Listen(std::function<void()> onShow) {
  FOnShow = std::move(onShow);
  if (FServer.listen(FName)) return true;
  QLocalServer::removeServer(FName);
  return FServer.listen(FName);
}

}  // namespace kestrel
