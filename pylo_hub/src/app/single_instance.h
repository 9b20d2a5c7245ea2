#pragma once

#include <memory>
#include <optional>

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include "utils/input_limits.h"

class QLocalServer;
class QLocalSocket;

namespace pylo::hub {

// One running instance per user: a later launch hands its command-line arguments to the running
// one and ends. The channel is a local socket in the user's runtime directory; on Windows, whose
// pipes share one namespace for the whole machine, a named pipe whose name holds the user's
// security identifier. Either way users of one machine never see each other's instance. A socket
// left behind by a crashed instance is replaced.
//
// The message is the arguments as one compact JSON array of texts in UTF-8, written at once
// without a terminator; the connection's end closes it.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    static inline const QString kDefaultKey = QStringLiteral("pylo_hub_single_instance_checker");
    static constexpr qsizetype kMaxMessageBytes = core::limits::kInstanceMessageBytes;

    explicit SingleInstance(QString key = kDefaultKey, QObject *parent = nullptr);
    ~SingleInstance() override;

    // Where the channel lives: <runtime directory>/<key>; on Windows windowsPipeName().
    QString serverName() const { return m_serverName; }

    // The pipe of `key` on Windows for the user `userIdentity` (a security identifier such as
    // "S-1-5-21-…"): "<key>-<identity>", the identity's characters other than letters, digits,
    // "-", ".", "_" and "~" percent-encoded, so that no two users' names meet.
    static QString windowsPipeName(const QString &key, const QString &userIdentity);

    enum class Claim {
        // No other instance runs: this one listens now and receives later launches' arguments.
        Primary,
        // Another instance runs and has been given the arguments: end this process with 0.
        HandedOver,
        // No other instance runs, but the channel could not be opened: run without hand-overs.
        PrimaryWithoutChannel,
    };
    // Decides which of the three this process is. Two launches at the same moment take turns
    // through a lock file, so exactly one of them becomes the primary.
    Claim claim(const QStringList &arguments);
    bool isListening() const;

    // What a received message says: the texts of its array, or nothing when the bytes (cut at
    // the first zero byte) are not UTF-8 JSON holding an array of texts, or are too long.
    static std::optional<QStringList> parseMessage(const QByteArray &bytes);
    static QByteArray encodeMessage(const QStringList &arguments);

signals:
    // On the UI thread, once per message of a later launch.
    void argumentsReceived(const QStringList &arguments);

private:
    bool sendTo(const QStringList &arguments);
    bool listen();
    void onNewConnection();

    QString m_key;
    QString m_serverName;
    std::unique_ptr<QLocalServer> m_server;
};

} // namespace pylo::hub
