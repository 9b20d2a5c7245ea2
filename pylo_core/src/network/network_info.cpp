/*
 * Decides whether the API server can be reached, in two steps: the active network interfaces are
 * listed, and only if one may lead outside is a HEAD request sent to the server.
 * SystemInterfaceStatusSource re-reads the list on a timer and signals changes;
 * ConnectivityNetworkInfo answers each signal with a new check. Results end in updateStatus, which
 * stores and publishes them and keeps a second timer running while the server is unreachable. The
 * checks are static coroutines on a shared State, so one may outlast the monitor that began it.
 */
#include "network/network_info.h"

#include <QNetworkInformation>
#include <QNetworkInterface>

#include "platform/app_config.h"
#include "platform/log_channels.h"
#include "utils/detach.h"

namespace pylo::core {

SystemInterfaceStatusSource::SystemInterfaceStatusSource(std::chrono::milliseconds pollInterval, QObject *parent)
    : InterfaceStatusSource(parent) {
    // Taken before the timer starts, so the first poll reports only what changed since
    // construction; the initial list itself is never signalled.
    m_last = currentKinds();
    m_poll.setInterval(pollInterval);
    connect(&m_poll, &QTimer::timeout, this, &SystemInterfaceStatusSource::reread);
    m_poll.start();
}

void SystemInterfaceStatusSource::listenToTheSystem() {
    // Set before the attempt and kept if no backend loads, so the load is tried once and not again
    // at every poll.
    m_listening = true;
    if (QNetworkInformation::loadDefaultBackend()) {
        if (auto *info = QNetworkInformation::instance()) {
            connect(info, &QNetworkInformation::reachabilityChanged, this, &SystemInterfaceStatusSource::reread);
            connect(info, &QNetworkInformation::transportMediumChanged, this, &SystemInterfaceStatusSource::reread);
        }
    }
}

// Returns each kind once and in sorted order, so that two reads can be compared as lists: Wi-Fi,
// loopback and two Ethernet cards give ethernet, loopback, wifi.
QStringList SystemInterfaceStatusSource::currentKinds() {
    QStringList kinds;
    for (const QNetworkInterface &iface : QNetworkInterface::allInterfaces()) {
        const auto flags = iface.flags();
        if (!(flags & QNetworkInterface::IsUp) || !(flags & QNetworkInterface::IsRunning))
            continue;
        QString kind;
        switch (iface.type()) {
        case QNetworkInterface::Loopback:
            kind = QStringLiteral("loopback");
            break;
        case QNetworkInterface::Ethernet:
            kind = QStringLiteral("ethernet");
            break;
        case QNetworkInterface::Wifi:
            kind = QStringLiteral("wifi");
            break;
        // Leaves the interface out entirely, as a CAN bus carries no IP traffic; with nothing else
        // active the result is "none".
        case QNetworkInterface::CanBus:
            continue;
        // Tunnels, PPP links and unknown types land here. "other" counts as a possible connection,
        // so the probe decides about them.
        default:
            kind = QStringLiteral("other");
            break;
        }
        if (!kinds.contains(kind))
            kinds << kind;
    }
    if (kinds.isEmpty())
        kinds << QStringLiteral("none");
    kinds.sort();
    return kinds;
}

void SystemInterfaceStatusSource::reread() {
    // The backend is a plugin that loads for tens of milliseconds on this thread: at the first
    // poll, not while the program starts. Until then the poll alone notices changes, as it does
    // wherever no backend loads.
    if (!m_listening)
        listenToTheSystem();
    const QStringList now = currentKinds();
    if (now == m_last)
        return;
    // Stored before the signal, so a slot that causes another read compares with the new list and
    // does not signal it twice.
    m_last = now;
    emit kindsChanged(now);
}

ConnectivityNetworkInfo::Options
ConnectivityNetworkInfo::Options::fromConfig(const AppConfig &config, std::shared_ptr<const TransportSecurity> security) {
    Options o;
    o.apiBaseUrl = config.apiBaseUrl;
    o.security = std::move(security);
    o.extraCaCertificates = config.extraCaCertificates;
    return o;
}

struct ConnectivityNetworkInfo::State {
    std::unique_ptr<InterfaceStatusSource> interfaces;
    std::unique_ptr<HttpClient> probe;
    // Empty until the first check ends, which is how askOnline knows that it has to probe.
    std::optional<bool> last;
    StreamController<bool> status;
    QTimer offlineTimer;
    bool closing = false;
};

ConnectivityNetworkInfo::ConnectivityNetworkInfo(Options options, std::unique_ptr<InterfaceStatusSource> interfaces,
                                                 QObject *parent)
    : QObject(parent), m_options(std::move(options)), m_state(std::make_shared<State>()) {
    m_state->interfaces = std::move(interfaces);
    HttpClientOptions probe;
    probe.baseUrl = m_options.apiBaseUrl;
    probe.timeouts = {m_options.probeTimeout, m_options.probeTimeout, m_options.probeTimeout};
    // Any status will do: a 404 or 503 to the probe still proves that the server answers.
    probe.acceptAnyStatus = true;
    probe.security = m_options.security;
    probe.extraCaCertificates = m_options.extraCaCertificates;
    m_state->probe = std::make_unique<HttpClient>(probe);

    // Only the interval is set here; updateStatus starts the timer at the first offline result.
    m_state->offlineTimer.setInterval(m_options.offlinePollInterval);
    // Both connections end with this object; a check already started ends on the shared state.
    connect(&m_state->offlineTimer, &QTimer::timeout, this,
            [this] { detach(refresh(m_state, checkFreshOnline(m_state)), lcNetworkInfo()); });
    connect(m_state->interfaces.get(), &InterfaceStatusSource::kindsChanged, this,
            [this](const QStringList &kinds) { detach(refresh(m_state, resolveOnline(m_state, kinds)), lcNetworkInfo()); });
    detach(askOnline(m_state), lcNetworkInfo());
}

ConnectivityNetworkInfo::~ConnectivityNetworkInfo() {
    // Must come before abortAll: the aborted probes end as "unreachable", and without the flag
    // updateStatus would publish that and start the timer again.
    m_state->closing = true;
    m_state->offlineTimer.stop();
    m_state->probe->abortAll();
}

Stream<bool> ConnectivityNetworkInfo::onStatusChanged() const { return m_state->status.stream(); }

bool ConnectivityNetworkInfo::isPolling() const { return m_state->offlineTimer.isActive(); }

std::optional<bool> ConnectivityNetworkInfo::lastStatus() const { return m_state->last; }

bool ConnectivityNetworkInfo::isInterfaceOnline(const QStringList &kinds) {
    // The loopback is up on every machine and leads nowhere: it is no connection.
    for (const auto &k : kinds)
        if (k != QLatin1String("none") && k != QLatin1String("loopback"))
            return true;
    return false;
}

// The check is already running when it arrives here, since QCoro tasks start at once. Unlike
// askOnline, this path ignores the stored status and so can correct it.
QCoro::Task<void> ConnectivityNetworkInfo::refresh(StatePtr state, QCoro::Task<bool> check) {
    const bool online = co_await std::move(check);
    updateStatus(*state, online);
}

QCoro::Task<bool> ConnectivityNetworkInfo::isOnline() { return askOnline(m_state); }

// Answers from the stored status when there is one, so the reply is as old as the last check.
// Callers that arrive before the first result each run a probe; equal results are published once.
QCoro::Task<bool> ConnectivityNetworkInfo::askOnline(StatePtr state) {
    if (state->last)
        co_return *state->last;
    const bool online = co_await checkFreshOnline(state);
    updateStatus(*state, online);
    co_return online;
}

QCoro::Task<bool> ConnectivityNetworkInfo::checkFreshOnline(StatePtr state) {
    // Read in a statement of its own: within one call, the state could be moved away before its
    // interfaces are used.
    QStringList kinds = state->interfaces->currentKinds();
    return resolveOnline(std::move(state), std::move(kinds));
}

QCoro::Task<bool> ConnectivityNetworkInfo::resolveOnline(StatePtr state, QStringList kinds) {
    if (!isInterfaceOnline(kinds))
        co_return false;
    co_return co_await verifyReachability(std::move(state));
}

QCoro::Task<bool> ConnectivityNetworkInfo::verifyReachability(StatePtr state) {
    // The monitor's end aborts the probe; the answer is then simply "unreachable".
    try {
        co_await state->probe->transmit(state->probe->newRequest("HEAD", QStringLiteral("/")));
        co_return true;
    } catch (const TransportError &e) {
        qCDebug(lcNetworkInfo).noquote() << "API server unreachable:" << e.textForm();
        co_return false;
    }
}

void ConnectivityNetworkInfo::updateStatus(State &state, bool online) {
    if (state.closing)
        return;
    // An empty status differs from both values, so the first result is published too, even if it
    // is false. The value is stored before listeners hear of it.
    if (state.last != online) {
        state.last = online;
        state.status.add(online);
    }
    // Starting an active QTimer begins its interval anew, so repeated offline results would keep
    // putting off the next poll: one arriving 3 s into a 4 s interval would delay it to 7 s.
    if (online)
        state.offlineTimer.stop();
    else if (!state.offlineTimer.isActive())
        state.offlineTimer.start();
}

} // namespace pylo::core
