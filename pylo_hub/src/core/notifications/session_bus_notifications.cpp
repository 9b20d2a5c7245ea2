#include "core/notifications/session_bus_notifications.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QHash>
#include <QLoggingCategory>
#include <QStringList>
#include <QVariantMap>
#include <qcoro/qcorodbuspendingcall.h>

#include "core/utils/desktop_entry_id.h"
#include "error/exceptions.h"
#include "platform/log_channels.h"

namespace pylo::hub {

namespace {

const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
const QString kAppName = QStringLiteral("Pylo Hub");
// The notification stays until it is replaced or closed: its owner refreshes and removes it.
constexpr qint32 kNeverExpires = 0;

const QLoggingCategory &notificationsLog() { return core::logChannel(QStringLiteral("PYLO_HUB_NOTIFICATIONS")); }

} // namespace

struct SessionBusLocalNotifications::State {
    struct Slot {
        quint32 serverId = 0; // 0: nothing of ours on screen under this id
        quint64 cancels = 0;  // bumped by each cancel, so a show that was under way learns of it
    };

    QString service;
    QHash<int, Slot> byId;
    // Until the server has answered, bodies are escaped: markup text reads right on a server that
    // takes markup, and plain text must never be taken as markup.
    bool bodyMarkup = true;
    // The previous call failed too: a server that is missing is logged once, not once a minute.
    bool failing = false;
};

namespace {

using State = SessionBusLocalNotifications::State;

[[noreturn]] void fail(State &state, const QString &what, const QString &code, const QString &message) {
    if (state.failing)
        qCDebug(notificationsLog()).noquote() << what << "failed again:" << code << message;
    else
        qCWarning(notificationsLog()).noquote() << what << "failed:" << code << message;
    state.failing = true;
    throw core::PlatformError(code, message);
}

QDBusMessage methodCall(const State &state, const QString &method) {
    return QDBusMessage::createMethodCall(state.service, kPath, kInterface, method);
}

QCoro::Task<QDBusMessage> call(std::shared_ptr<State> state, QDBusMessage message) {
    const QString what = message.member();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        fail(*state, what, QStringLiteral("no-session-bus"), bus.lastError().message());
    const QDBusPendingCall pending = bus.asyncCall(message);
    const QDBusMessage reply = co_await pending;
    if (reply.type() != QDBusMessage::ReplyMessage)
        fail(*state, what, reply.errorName(), reply.errorMessage());
    if (state->failing)
        qCInfo(notificationsLog()).noquote() << what << "reached the notification server again";
    state->failing = false;
    co_return reply;
}

// Closing a notification that a later call made stale: its failure changes nothing for the caller.
QCoro::Task<void> closeStale(std::shared_ptr<State> state, quint32 serverId) {
    QDBusMessage message = methodCall(*state, QStringLiteral("CloseNotification"));
    message << serverId;
    try {
        co_await call(state, message);
    } catch (const core::PlatformError &) {
    }
}

QCoro::Task<void> initializeOn(std::shared_ptr<State> state) {
    const QDBusMessage reply = co_await call(state, methodCall(*state, QStringLiteral("GetCapabilities")));
    const QStringList capabilities = reply.arguments().value(0).toStringList();
    state->bodyMarkup = capabilities.contains(QStringLiteral("body-markup"));
}

QCoro::Task<void> showOn(std::shared_ptr<State> state, int id, LocalNotification notification) {
    const State::Slot before = state->byId.value(id);
    QDBusMessage message = methodCall(*state, QStringLiteral("Notify"));
    // The icon by its name in the icon theme, and the desktop entry it belongs to: a server that
    // reads the entry shows the program's name and icon from there.
    const QVariantMap hints{{QStringLiteral("desktop-entry"), kDesktopEntryId}};
    message << kAppName << before.serverId << kDesktopEntryId << notification.title
            << (state->bodyMarkup ? notification.body.toHtmlEscaped() : notification.body) << QStringList() << hints
            << kNeverExpires;
    const QDBusMessage reply = co_await call(state, message);
    const quint32 shown = reply.arguments().value(0).toUInt();
    State::Slot &slot = state->byId[id];
    if (slot.cancels != before.cancels) {
        // Cancelled while the server was showing it: it must not outlive the cancel.
        if (shown != 0)
            co_await closeStale(state, shown);
        co_return;
    }
    const quint32 overlapping = slot.serverId;
    slot.serverId = shown;
    // Another show under this id ran alongside this one and put up a notification of its own.
    if (overlapping != 0 && overlapping != shown && overlapping != before.serverId)
        co_await closeStale(state, overlapping);
}

QCoro::Task<void> cancelOn(std::shared_ptr<State> state, int id) {
    State::Slot &slot = state->byId[id];
    ++slot.cancels;
    const quint32 serverId = slot.serverId;
    if (serverId == 0)
        co_return;
    QDBusMessage message = methodCall(*state, QStringLiteral("CloseNotification"));
    message << serverId;
    // A failed close keeps the id, so the next show replaces that notification and the next
    // cancel tries again.
    co_await call(state, message);
    State::Slot &after = state->byId[id];
    if (after.serverId == serverId)
        after.serverId = 0;
}

} // namespace

SessionBusLocalNotifications::SessionBusLocalNotifications(QString service) : m_state(std::make_shared<State>()) {
    m_state->service = std::move(service);
}

SessionBusLocalNotifications::~SessionBusLocalNotifications() = default;

QCoro::Task<void> SessionBusLocalNotifications::initialize() { return initializeOn(m_state); }

QCoro::Task<void> SessionBusLocalNotifications::show(int id, LocalNotification notification) {
    return showOn(m_state, id, std::move(notification));
}

QCoro::Task<void> SessionBusLocalNotifications::cancel(int id) { return cancelOn(m_state, id); }

} // namespace pylo::hub
