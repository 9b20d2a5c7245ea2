#pragma once

#include <memory>
#include <optional>

#include <QObject>
#include <QStringList>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include "network/http_client.h"
#include "utils/stream.h"

namespace pylo::core {

struct AppConfig;

// Whether the API server can be reached now, and a stream of changes.
class NetworkInfo {
public:
    virtual ~NetworkInfo() = default;
    virtual QCoro::Task<bool> isOnline() = 0;
    // true when the server became reachable, false when it became unreachable; no replay.
    virtual Stream<bool> onStatusChanged() const = 0;
};

// The platform's view of the network interfaces: the kinds of the active ones ("ethernet",
// "wifi", "mobile", "loopback", "other", or just "none") and a signal when that list changes.
class InterfaceStatusSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual QStringList currentKinds() = 0;
signals:
    void kindsChanged(const QStringList &kinds);
};

// Reads QNetworkInterface and reports changes of the list; a QNetworkInformation backend, where
// one loads (from the first poll on), only prompts an earlier re-read and never decides on its own.
class SystemInterfaceStatusSource final : public InterfaceStatusSource {
    Q_OBJECT
public:
    explicit SystemInterfaceStatusSource(std::chrono::milliseconds pollInterval = std::chrono::seconds(2),
                                         QObject *parent = nullptr);
    QStringList currentKinds() override;

private:
    void reread();
    void listenToTheSystem();
    QTimer m_poll;
    QStringList m_last;
    bool m_listening = false;
};

class ConnectivityNetworkInfo final : public QObject, public NetworkInfo {
    Q_OBJECT
public:
    struct Options {
        QUrl apiBaseUrl;
        std::shared_ptr<const TransportSecurity> security;
        ExtraCertificates extraCaCertificates;
        std::chrono::milliseconds probeTimeout{3000};
        std::chrono::milliseconds offlinePollInterval{4000};

        // The probe is checked by the same transport-security object as the API client.
        static Options fromConfig(const AppConfig &config, std::shared_ptr<const TransportSecurity> security);
    };

    ConnectivityNetworkInfo(Options options, std::unique_ptr<InterfaceStatusSource> interfaces, QObject *parent = nullptr);
    ~ConnectivityNetworkInfo() override;

    QCoro::Task<bool> isOnline() override;
    Stream<bool> onStatusChanged() const override;

    const Options &options() const { return m_options; }
    bool isPolling() const;
    std::optional<bool> lastStatus() const;

    static bool isInterfaceOnline(const QStringList &kinds);

private:
    // What the checks touch after they wait: they hold it, so a check still running when the
    // monitor goes ends on it and finds it closed.
    struct State;
    using StatePtr = std::shared_ptr<State>;

    static QCoro::Task<bool> checkFreshOnline(StatePtr state);
    static QCoro::Task<bool> resolveOnline(StatePtr state, QStringList kinds);
    static QCoro::Task<bool> verifyReachability(StatePtr state);
    static QCoro::Task<void> refresh(StatePtr state, QCoro::Task<bool> check);
    static QCoro::Task<bool> askOnline(StatePtr state);
    static void updateStatus(State &state, bool online);

    Options m_options;
    StatePtr m_state;
};

} // namespace pylo::core
