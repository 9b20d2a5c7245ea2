/*
 * Keeps the notification settings page's state in step with the preferences store. Loading reads
 * the stored values into one new state, and each change is written first and emitted only if the
 * write succeeded, so the page doesn't show a value that was not saved. Most setters share
 * storeThenShow(); the quiet-hours interval has its own path because it changes two keys together.
 * The server and permission requests run as coroutines that log their failures and never alter the
 * state.
 */
#include "presentation/settings/bloc/notifications_settings_cubit.h"

#include <cstdlib>
#include <type_traits>

#include <QLoggingCategory>

#include "core/notifications/notification_service.h"
#include "error/exceptions.h"
#include "platform/log_channels.h"
#include "utils/detach.h"

namespace pylo::hub {

namespace keys = notification_settings_keys;
using State = NotificationsSettingsState;

// The notification service owns these three names: it reads them before every notification.
const QString notification_settings_keys::quietEnabled = QString::fromLatin1(notification_keys::quietEnabled);
const QString notification_settings_keys::quietStart = QString::fromLatin1(notification_keys::quietStart);
const QString notification_settings_keys::quietEnd = QString::fromLatin1(notification_keys::quietEnd);

namespace {

const QLoggingCategory &settingsLog() { return core::logChannel(QStringLiteral("PYLO_HUB_NOTIFICATION_SETTINGS")); }

// The server's settings are asked for and not used: only whether the request worked is noted.
QCoro::Task<> askServerSettings(std::shared_ptr<NotificationApiService> api) {
    // The pointer is taken by value and so lives in the coroutine's frame, which keeps the service
    // alive until the answer comes.
    if (!api)
        co_return;
    try {
        (void)co_await api->getSettings();
    } catch (...) {
        // The exception ends here, so loadSettings() finishes normally even when the server can't
        // be reached.
        qCDebug(settingsLog()).noquote() << "server notification settings not read:"
                                         << core::textFormOf(std::current_exception());
    }
}

// The answer is dropped: a refused permission does not turn the master switch back off.
QCoro::Task<> askPermission(std::shared_ptr<NotificationService> notifications) {
    try {
        (void)co_await notifications->requestPermissions();
    } catch (...) {
        qCDebug(settingsLog()).noquote() << "notification permission not asked:"
                                         << core::textFormOf(std::current_exception());
    }
}

} // namespace

// Chooses the Russian form by the last digit: 1 and 21 give "минуту", 3 and 24 "минуты", 5 and 30
// "минут". The sign doesn't matter.
QString minutesWord(qint64 minutes) {
    const qint64 n = std::llabs(minutes);
    const qint64 lastTwo = n % 100;
    // Must come before the look at the last digit, or 11 would give "минуту" and 12 "минуты".
    // Taking the last two digits covers 111 and 112 as well.
    if (lastTwo >= 11 && lastTwo <= 19)
        return QStringLiteral("минут");
    switch (n % 10) {
    case 1:
        return QStringLiteral("минуту");
    case 2:
    case 3:
    case 4:
        return QStringLiteral("минуты");
    default:
        return QStringLiteral("минут");
    }
}

QString NotificationsSettingsState::textForm() const {
    const auto yes = [](bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); };
    // Covers eight of the fourteen fields, so states that differ only in, say, the exams or news
    // switch read the same. One arg() call fills all the markers in a single pass, so a percent
    // sign inside a stored time isn't taken for a marker.
    return QStringLiteral("NotificationsSettingsState(master: %1, quiet: %2 %3-%4, reminder: %5 %6 min, digest: %7 %8)")
        .arg(yes(isNotificationsEnabled), yes(isQuietHoursEnabled), quietHoursStart, quietHoursEnd,
             yes(isPairReminderEnabled), QString::number(pairReminderMinutes), yes(isDailyDigestEnabled), dailyDigestTime);
}

// The state starts with the defaults until loadSettings() has run. Each of the three pointers may
// be null, and the methods check before using them.
NotificationsSettingsCubit::NotificationsSettingsCubit(std::shared_ptr<NotificationApiService> api,
                                                       std::shared_ptr<core::PreferencesStore> preferences,
                                                       std::shared_ptr<NotificationService> notifications)
    : Cubit(State{}), m_api(std::move(api)), m_preferences(std::move(preferences)),
      m_notifications(std::move(notifications)) {}

// A QCoro task starts running at once, so the stored values are already in the state when the
// caller gets the task back; only the server request can still be pending.
QCoro::Task<> NotificationsSettingsCubit::loadSettings() {
    // Everything that touches this holder happens before the one wait below.
    std::shared_ptr<NotificationApiService> api = m_api;
    // After the wait this object may be gone, which is why the service pointer is copied to a
    // local and nothing below the wait uses a member.
    if (m_preferences && !isClosed()) {
        const core::PreferencesStore &p = *m_preferences;
        // A default state supplies the value for each key that has not been stored yet, so the
        // defaults are kept in one place.
        const State d;
        State loaded;
        loaded.isNotificationsEnabled = p.getBool(keys::masterEnabled).value_or(d.isNotificationsEnabled);
        loaded.isQuietHoursEnabled = p.getBool(keys::quietEnabled).value_or(d.isQuietHoursEnabled);
        loaded.quietHoursStart = p.getString(keys::quietStart).value_or(d.quietHoursStart);
        loaded.quietHoursEnd = p.getString(keys::quietEnd).value_or(d.quietHoursEnd);
        loaded.isPairReminderEnabled = p.getBool(keys::pairReminderEnabled).value_or(d.isPairReminderEnabled);
        loaded.pairReminderMinutes = int(p.getInt(keys::pairMinutes).value_or(d.pairReminderMinutes));
        loaded.isAuditoryChangeEnabled = p.getBool(keys::auditoryChangeEnabled).value_or(d.isAuditoryChangeEnabled);
        loaded.isPairCancellationEnabled = p.getBool(keys::pairCancellationEnabled).value_or(d.isPairCancellationEnabled);
        loaded.isDailyDigestEnabled = p.getBool(keys::dailyDigestEnabled).value_or(d.isDailyDigestEnabled);
        loaded.dailyDigestTime = p.getString(keys::dailyDigestTime).value_or(d.dailyDigestTime);
        loaded.isExamsScheduleEnabled = p.getBool(keys::examsScheduleEnabled).value_or(d.isExamsScheduleEnabled);
        loaded.isAppNewsEnabled = p.getBool(keys::appNewsEnabled).value_or(d.isAppNewsEnabled);
        loaded.isSecurityAlertsEnabled = p.getBool(keys::securityAlertsEnabled).value_or(d.isSecurityAlertsEnabled);
        loaded.isAdminBroadcastEnabled = p.getBool(keys::adminBroadcastEnabled).value_or(d.isAdminBroadcastEnabled);
        // One emission for all the fields, so listeners don't see a half-loaded state.
        emitState(loaded);
    }
    // Reached even without a store or after closing, as it needs nothing but the local pointer.
    co_await askServerSettings(std::move(api));
}

// The member pointer names the field to change, and T is deduced from both the field and the
// value, so the two types must agree exactly. When the holder is closed or has no store, the value
// is neither saved nor shown.
template <typename T> void NotificationsSettingsCubit::storeThenShow(const QString &key, T State::*field, T value) {
    if (isClosed() || !m_preferences)
        return;
    try {
        // The store's setter is picked at compile time. Every type other than bool and int goes to
        // setString(), so a field of a new type needs its own branch here.
        if constexpr (std::is_same_v<T, bool>)
            m_preferences->setBool(key, value);
        else if constexpr (std::is_same_v<T, int>)
            m_preferences->setInt(key, value);
        else
            m_preferences->setString(key, value);
    } catch (...) {
        // Unsaved: the page keeps showing the stored value.
        qCWarning(settingsLog()).noquote() << key << "not stored:" << core::textFormOf(std::current_exception());
        return;
    }
    // Reached only after a successful write.
    emitState(state().with(field, std::move(value)));
}

void NotificationsSettingsCubit::toggleMasterNotifications(bool value) {
    storeThenShow(keys::masterEnabled, &State::isNotificationsEnabled, value);
    // Only switching on asks for permission. The request is detached, so the switch shows its new
    // position without waiting for the user's answer.
    if (value && m_notifications && !isClosed())
        core::detach(askPermission(m_notifications), settingsLog());
}

void NotificationsSettingsCubit::toggleQuietHours(bool value) {
    storeThenShow(keys::quietEnabled, &State::isQuietHoursEnabled, value);
}

// Both ends go into one write and one emission. Two calls of storeThenShow() would pass through a
// mixed interval: changing 22:00-07:00 to 23:00-08:00 would briefly show 23:00-07:00. The texts
// are stored as given, without a check of their format or order.
void NotificationsSettingsCubit::setQuietHoursInterval(const QString &start, const QString &end) {
    if (isClosed() || !m_preferences)
        return;
    try {
        core::PreferencesBatch batch;
        batch.setString(keys::quietStart, start);
        batch.setString(keys::quietEnd, end);
        m_preferences->write(batch);
    } catch (...) {
        qCWarning(settingsLog()).noquote() << "quiet hours not stored:" << core::textFormOf(std::current_exception());
        return;
    }
    // A copy of the current state, so all the other settings carry over unchanged.
    State next = state();
    next.quietHoursStart = start;
    next.quietHoursEnd = end;
    emitState(next);
}

void NotificationsSettingsCubit::togglePairReminder(bool value) {
    storeThenShow(keys::pairReminderEnabled, &State::isPairReminderEnabled, value);
}

// The number is stored without a range check, and pairReminderSubtitle() follows it because both
// properties notify through stateChanged.
void NotificationsSettingsCubit::setPairReminderMinutes(int minutes) {
    storeThenShow(keys::pairMinutes, &State::pairReminderMinutes, minutes);
}

// Like the other plain switches below, this stores and shows the choice; it starts or cancels no
// notification itself.
void NotificationsSettingsCubit::toggleAuditoryChange(bool value) {
    storeThenShow(keys::auditoryChangeEnabled, &State::isAuditoryChangeEnabled, value);
}

void NotificationsSettingsCubit::togglePairCancellation(bool value) {
    storeThenShow(keys::pairCancellationEnabled, &State::isPairCancellationEnabled, value);
}

// The digest time has its own key, so switching the digest off and on again keeps the chosen time.
void NotificationsSettingsCubit::toggleDailyDigest(bool value) {
    storeThenShow(keys::dailyDigestEnabled, &State::isDailyDigestEnabled, value);
}

void NotificationsSettingsCubit::setDailyDigestTime(const QString &time) {
    storeThenShow(keys::dailyDigestTime, &State::dailyDigestTime, time);
}

void NotificationsSettingsCubit::toggleExamsSchedule(bool value) {
    storeThenShow(keys::examsScheduleEnabled, &State::isExamsScheduleEnabled, value);
}

void NotificationsSettingsCubit::toggleAppNews(bool value) {
    storeThenShow(keys::appNewsEnabled, &State::isAppNewsEnabled, value);
}

void NotificationsSettingsCubit::toggleSecurityAlerts(bool value) {
    storeThenShow(keys::securityAlertsEnabled, &State::isSecurityAlertsEnabled, value);
}

void NotificationsSettingsCubit::toggleAdminBroadcast(bool value) {
    storeThenShow(keys::adminBroadcastEnabled, &State::isAdminBroadcastEnabled, value);
}

// Worked out anew on each read, so there is no second copy to keep up to date. With 21 stored it
// reads "За 21 минуту до начала пары", with 3 "За 3 минуты до начала пары".
QString NotificationsSettingsCubit::pairReminderSubtitle() const {
    const int minutes = state().pairReminderMinutes;
    return QStringLiteral("За %1 %2 до начала пары").arg(minutes).arg(minutesWord(minutes));
}

} // namespace pylo::hub
