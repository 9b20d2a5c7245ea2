#include "network/network_info.h"

#include <QNetworkInformation>
#include <QNetworkInterface>
#include <QPointer>

#include "platform/app_config.h"
#include "platform/log_channels.h"
#include "utils/detach.h"

namespace pylo::core {

SystemInterfaceStatusSource::SystemInterfaceStatusSource(std::chrono::milliseconds pollInterval, QObject *parent)
    : InterfaceStatusSource(parent) {
    m_last = currentKinds();
    m_poll.setInterval(pollInterval);
    connect(&m_poll, &QTimer::timeout, this, &SystemInterfaceStatusSource::reread);
    m_poll.start();
}

void SystemInterfaceStatusSource::listenToTheSystem() {
    m_listening = true;
    if (QNetworkInformation::loadDefaultBackend()) {
        if (auto *info = QNetworkInformation::instance()) {
            connect(info, &QNetworkInformation::reachabilityChanged, this, &SystemInterfaceStatusSource::reread);
            connect(info, &QNetworkInformation::transportMediumChanged, this, &SystemInterfaceStatusSource::reread);
        }
    }
}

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
        case QNetworkInterface::CanBus:
            continue;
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

ConnectivityNetworkInfo::ConnectivityNetworkInfo(Options options, std::unique_ptr<InterfaceStatusSource> interfaces,
                                                 QObject *parent)
    : QObject(parent), m_options(std::move(options)), m_interfaces(std::move(interfaces)) {
    HttpClientOptions probe;
    probe.baseUrl = m_options.apiBaseUrl;
    probe.timeouts = {m_options.probeTimeout, m_options.probeTimeout, m_options.probeTimeout};
    probe.acceptAnyStatus = true;
    probe.security = m_options.security;
    probe.extraCaCertificates = m_options.extraCaCertificates;
    m_probe = std::make_unique<HttpClient>(probe);

    m_offlineTimer.setInterval(m_options.offlinePollInterval);
    connect(&m_offlineTimer, &QTimer::timeout, this, [this] { detach(poll(), lcNetworkInfo()); });
    connect(m_interfaces.get(), &InterfaceStatusSource::kindsChanged, this,
            [this](const QStringList &kinds) { detach(onKindsChanged(kinds), lcNetworkInfo()); });
    detach(initialCheck(), lcNetworkInfo());
}

ConnectivityNetworkInfo::~ConnectivityNetworkInfo() {
    m_closing = true;
    m_probe->abortAll();
}

bool ConnectivityNetworkInfo::isInterfaceOnline(const QStringList &kinds) {
    // The loopback is up on every machine and leads nowhere: it is no connection.
    for (const auto &k : kinds)
        if (k != QLatin1String("none") && k != QLatin1String("loopback"))
            return true;
    return false;
}

QCoro::Task<void> ConnectivityNetworkInfo::initialCheck() {
    QPointer<ConnectivityNetworkInfo> self(this);
    const bool online = co_await isOnline();
    if (self)
        self->updateStatus(online);
}

QCoro::Task<void> ConnectivityNetworkInfo::onKindsChanged(QStringList kinds) {
    QPointer<ConnectivityNetworkInfo> self(this);
    const bool online = co_await resolveOnline(std::move(kinds));
    if (self)
        self->updateStatus(online);
}

QCoro::Task<void> ConnectivityNetworkInfo::poll() {
    QPointer<ConnectivityNetworkInfo> self(this);
    const bool online = co_await checkFreshOnline();
    if (self)
        self->updateStatus(online);
}

QCoro::Task<bool> ConnectivityNetworkInfo::isOnline() {
    if (m_last)
        co_return *m_last;
    QPointer<ConnectivityNetworkInfo> self(this);
    const bool online = co_await checkFreshOnline();
    if (self)
        self->updateStatus(online);
    co_return online;
}

QCoro::Task<bool> ConnectivityNetworkInfo::checkFreshOnline() { return resolveOnline(m_interfaces->currentKinds()); }

QCoro::Task<bool> ConnectivityNetworkInfo::resolveOnline(QStringList kinds) {
    if (!isInterfaceOnline(kinds))
        co_return false;
    co_return co_await verifyReachability();
}

QCoro::Task<bool> ConnectivityNetworkInfo::verifyReachability() {
    // The probe may be destroyed with this object while it waits; the request then aborts and the
    // answer is simply "unreachable".
    try {
        co_await m_probe->transmit(m_probe->newRequest("HEAD", QStringLiteral("/")));
        co_return true;
    } catch (const TransportError &e) {
        qCDebug(lcNetworkInfo).noquote() << "API server unreachable:" << e.textForm();
        co_return false;
    }
}

void ConnectivityNetworkInfo::updateStatus(bool online) {
    if (m_closing)
        return;
    if (m_last != online) {
        m_last = online;
        m_status.add(online);
    }
    if (online)
        m_offlineTimer.stop();
    else if (!m_offlineTimer.isActive())
        m_offlineTimer.start();
}

} // namespace pylo::core
