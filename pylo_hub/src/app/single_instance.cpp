#include "app/single_instance.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QUrl>

#ifdef Q_OS_WIN
#include <vector>

#include <windows.h>

#include <sddl.h>
#endif

#include "app/app_log.h"

namespace pylo::hub {

namespace {

constexpr int kConnectMs = 1000;
constexpr int kWriteMs = 3000;
constexpr int kLockMs = 5000;

#ifdef Q_OS_WIN
// The security identifier of the user this process runs as; empty when it cannot be read.
QString currentUserSid() {
    HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token))
        return {};
    QString sid;
    DWORD size = 0;
    ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<char> buffer(size);
    if (size > 0 && ::GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) {
        LPWSTR text = nullptr;
        if (::ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER *>(buffer.data())->User.Sid, &text)) {
            sid = QString::fromWCharArray(text);
            ::LocalFree(text);
        }
    }
    ::CloseHandle(token);
    return sid;
}

// Who runs this process: the security identifier, else the account's domain and name.
QString currentUserIdentity() {
    const QString sid = currentUserSid();
    if (!sid.isEmpty())
        return sid;
    return qEnvironmentVariable("USERDOMAIN") + QLatin1Char('\\') + qEnvironmentVariable("USERNAME");
}
#endif

QString serverNameFor(const QString &key) {
#ifdef Q_OS_WIN
    return SingleInstance::windowsPipeName(key, currentUserIdentity());
#else
    // A bare name would land in the shared temporary directory, where every user of the machine
    // could connect to (or take over) another user's instance.
    QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        runtime = QDir::tempPath() + QStringLiteral("/pylo-hub-") + qEnvironmentVariable("USER");
    QDir().mkpath(runtime);
    return QDir(runtime).filePath(key);
#endif
}

// The lock that makes two launches at one moment take turns: beside the socket, or on Windows in
// the user's own temporary directory (a pipe name is no path).
QString lockFileFor(const QString &serverName) {
#ifdef Q_OS_WIN
    return QDir(QDir::tempPath()).filePath(serverName + QStringLiteral(".lock"));
#else
    return serverName + QStringLiteral(".lock");
#endif
}

// The state of one incoming connection.
struct Incoming {
    QByteArray bytes;
    bool finished = false;
};

} // namespace

SingleInstance::SingleInstance(QString key, QObject *parent)
    : QObject(parent), m_key(std::move(key)), m_serverName(serverNameFor(m_key)) {}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::windowsPipeName(const QString &key, const QString &userIdentity) {
    return key + QLatin1Char('-') + QString::fromLatin1(QUrl::toPercentEncoding(userIdentity));
}

bool SingleInstance::isListening() const { return m_server && m_server->isListening(); }

QByteArray SingleInstance::encodeMessage(const QStringList &arguments) {
    return QJsonDocument(QJsonArray::fromStringList(arguments)).toJson(QJsonDocument::Compact);
}

std::optional<QStringList> SingleInstance::parseMessage(const QByteArray &bytes) {
    if (bytes.size() > kMaxMessageBytes)
        return std::nullopt;
    const qsizetype zero = bytes.indexOf('\0');
    const QByteArray text = zero < 0 ? bytes : bytes.left(zero);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = utf8(text);
    if (utf8.hasError())
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(decoded.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    QStringList arguments;
    for (const auto &value : document.array()) {
        if (!value.isString())
            return std::nullopt;
        arguments << value.toString();
    }
    return arguments;
}

SingleInstance::Claim SingleInstance::claim(const QStringList &arguments) {
    QLockFile lock(lockFileFor(m_serverName));
    const bool locked = lock.tryLock(kLockMs);
    if (!locked)
        qCWarning(rootLog).noquote() << "Single instance: the lock" << lock.fileName()
                                     << "stayed taken; going on without it";
    if (sendTo(arguments))
        return Claim::HandedOver;
    return listen() ? Claim::Primary : Claim::PrimaryWithoutChannel;
}

bool SingleInstance::sendTo(const QStringList &arguments) {
    QLocalSocket socket;
    socket.connectToServer(m_serverName, QIODevice::WriteOnly);
    if (!socket.waitForConnected(kConnectMs))
        return false;
    const QByteArray message = encodeMessage(arguments);
    socket.write(message);
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(kWriteMs)) {
            qCWarning(rootLog).noquote() << "Single instance: the running instance did not take the arguments:"
                                         << socket.errorString();
            break;
        }
    }
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(kWriteMs);
    // Another instance answered: it runs, whatever became of the message.
    return true;
}

bool SingleInstance::listen() {
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    m_server->setMaxPendingConnections(8);
    // Nothing answered, so a socket file still there was left by an instance that crashed.
    QLocalServer::removeServer(m_serverName);
    if (!m_server->listen(m_serverName)) {
        qCWarning(rootLog).noquote() << "Pipe create failed:" << m_serverName << m_server->errorString();
        m_server.reset();
        return false;
    }
    connect(m_server.get(), &QLocalServer::newConnection, this, &SingleInstance::onNewConnection);
    return true;
}

void SingleInstance::onNewConnection() {
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        socket->setParent(this);
        socket->setReadBufferSize(kMaxMessageBytes + 1);
        auto incoming = std::make_shared<Incoming>();
        // Reads what came; a message over the limit ends the connection unread.
        auto read = [socket, incoming] {
            if (incoming->finished)
                return;
            // At most one byte past the limit is taken in, however much the sender writes.
            incoming->bytes += socket->read(kMaxMessageBytes + 1 - incoming->bytes.size());
            if (incoming->bytes.size() > kMaxMessageBytes) {
                incoming->finished = true;
                qCWarning(rootLog).noquote()
                    << "[MultiInstanceHandler]: ERROR: ignored a message longer than" << kMaxMessageBytes << "bytes";
                socket->abort();
                socket->deleteLater();
            }
        };
        // The sender closed: the message is complete.
        auto finish = [this, socket, incoming, read] {
            read();
            if (incoming->finished)
                return;
            incoming->finished = true;
            if (const auto arguments = parseMessage(incoming->bytes))
                emit argumentsReceived(*arguments);
            else
                qCWarning(rootLog).noquote()
                    << "[MultiInstanceHandler]: ERROR: ignored a message that is not a JSON array of texts ("
                    << incoming->bytes.size() << "bytes)";
            socket->deleteLater();
        };
        connect(socket, &QLocalSocket::readyRead, this, read);
        connect(socket, &QLocalSocket::disconnected, this, finish);
        connect(socket, &QLocalSocket::errorOccurred, this, [socket](QLocalSocket::LocalSocketError error) {
            if (error != QLocalSocket::PeerClosedError)
                qCWarning(rootLog).noquote() << "[MultiInstanceHandler]: ERROR:" << socket->errorString();
        });
        read();
        if (socket->state() == QLocalSocket::UnconnectedState)
            finish();
    }
}

} // namespace pylo::hub
