#include "XQtInstanceChannel.h"

#include <QLocalSocket>

#include "XQtLoopDriver.h"
#include "vexa/platform/XPlatform.h"
#include "vexa/platform/XPlatformServices.h"

namespace vx {

bool TXQtInstanceChannel::Listen(const std::string& title) {
    Close();
    m_title = title;
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // In the user's private runtime folder, one per session: no other user, and no other session of this
    // user, reaches this instance.
    const std::string address = InstanceAddress(title);
    if (address.empty()) {
        Close();
        return false;
    }
    const QString name = QString::fromStdString(address);
    {
        // A live instance answers on the name; a socket left by a crashed one does not and may go.
        QLocalSocket probe;
        probe.connectToServer(name);
        if (probe.waitForConnected(200)) {
            Close();
            return false;
        }
    }
    QLocalServer::removeServer(name);
    if (!m_server->listen(name)) {
        Close();
        return false;
    }
    QObject::connect(m_server, &QLocalServer::newConnection, this, [this] { Accept(); });
    return true;
}

void TXQtInstanceChannel::Close() {
    if (!m_server) return;
    m_server->close();
    delete m_server;
    m_server = nullptr;
}

void TXQtInstanceChannel::Accept() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        auto buffer = std::make_shared<std::string>();
        QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QLocalSocket::readyRead, this, [this, socket, buffer] {
            QByteArray bytes = socket->readAll();
            buffer->append(bytes.constData(), static_cast<size_t>(bytes.size()));
            for (;;) {
                TXInstanceRequest request;
                int used = DecodeInstanceRequest(*buffer, request);
                if (used == 0) break;
                if (used < 0) {  // not our protocol: drop the connection
                    socket->abort();
                    return;
                }
                buffer->erase(0, static_cast<size_t>(used));
                const char answer = InstanceAnswerCharacter(DeliverInstanceRequest(m_loop, m_title, request));
                socket->write(&answer, 1);
            }
        });
    }
}

std::unique_ptr<IXLoopDriver> CreateLoopDriver() {
    return std::make_unique<TXQtLoopDriver>();
}

std::unique_ptr<IXInstanceChannel> CreateInstanceChannel(TXMessageLoop& loop) {
    return std::make_unique<TXQtInstanceChannel>(loop);
}

int SendInstanceRequestAnswer(const std::string& title, const TXInstanceRequest& request, int timeoutMs) {
    QLocalSocket socket;
    const std::string address = InstanceAddress(title);
    if (address.empty()) return kInstanceNotRunning;
    socket.connectToServer(QString::fromStdString(address));
    if (!socket.waitForConnected(timeoutMs)) return kInstanceNotRunning;
    // Connected: an instance listens, whether or not it answers in time.
    std::string data = EncodeInstanceRequest(request);
    socket.write(data.data(), static_cast<qint64>(data.size()));
    if (!socket.waitForBytesWritten(timeoutMs)) return kInstanceNoAnswer;
    // The instance answers each request it handed on with one digit.
    int answer = kInstanceNoAnswer;
    if (socket.waitForReadyRead(timeoutMs)) {
        const QByteArray reply = socket.read(1);
        if (reply.size() == 1 && reply[0] >= '0' && reply[0] <= '9') answer = reply[0] - '0';
    }
    socket.disconnectFromServer();
    return answer;
}

}  // namespace vx
