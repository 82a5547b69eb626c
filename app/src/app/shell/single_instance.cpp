/*
 * Listening first and connecting only when the name is taken keeps two starts at the same
 * moment from both becoming the instance. The socket is bound in place (no access options,
 * which make Qt bind elsewhere and rename over a taken name); the runtime folder is the
 * user's own. The request is one line; anything a connection sends
 * counts as one request, and no more than a line is read from it.
 */
#include "app/shell/single_instance.h"

#include <QLocalSocket>
#include <QStandardPaths>

namespace app {

namespace {

constexpr int connectTimeoutMilliseconds = 1000;
constexpr char showRequest[] = "show\n";
constexpr qint64 requestLimit = 64;

} // namespace

SingleInstance::SingleInstance(QString socketPath, QObject *parent)
    : QObject(parent), socketPath_(std::move(socketPath))
{
    connect(&server_, &QLocalServer::newConnection, this, &SingleInstance::serve);
}

QString SingleInstance::defaultSocketPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) +
           QStringLiteral("/kestrune-instance");
}

SingleInstance::Claim SingleInstance::claim()
{
    if (server_.listen(socketPath_))
        return Claim::primary;
    if (server_.serverError() != QAbstractSocket::AddressInUseError)
        return Claim::unavailable;
    if (forwardToRunning())
        return Claim::forwarded;
    // Nobody answers on it: a socket left behind.
    QLocalServer::removeServer(socketPath_);
    return server_.listen(socketPath_) ? Claim::primary : Claim::unavailable;
}

bool SingleInstance::forwardToRunning()
{
    QLocalSocket socket;
    socket.connectToServer(socketPath_);
    if (!socket.waitForConnected(connectTimeoutMilliseconds))
        return false;
    socket.write(showRequest);
    const bool sent = socket.waitForBytesWritten(connectTimeoutMilliseconds);
    socket.disconnectFromServer();
    return sent;
}

void SingleInstance::serve()
{
    while (QLocalSocket *socket = server_.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            const QByteArray request = socket->read(requestLimit);
            if (request.isEmpty())
                return;
            // One request per connection.
            QObject::disconnect(socket, &QLocalSocket::readyRead, this, nullptr);
            socket->disconnectFromServer();
            emit reopenRequested();
        });
    }
}

} // namespace app
