/*
 * Decides whether the running lesson's notification is shown and what it says. A show first makes
 * sure the platform is set up, then compares the quiet hours with the system clock, builds the
 * texts, hands them to the platform under one fixed id and records a usage event. A cancel goes
 * straight to the platform. The working coroutines are static and hold the shared State by value,
 * so a call under way stays valid even if the service object is destroyed before it ends.
 */
#include "core/notifications/notification_service.h"

#include "core/analytics/analytics_events.h"
#include "core/analytics/usage_recording.h"

namespace pylo::hub {

namespace {

const QString kNoValue = QStringLiteral("—");

// Two digits, ":", two digits, and a time of the day; anything else answers none.
std::optional<int> minuteOfDay(const QString &text) {
    if (text.size() != 5 || text.at(2) != QLatin1Char(':'))
        return std::nullopt;
    // The positions skip index 2, where the colon was already checked.
    int digits[4] = {};
    const int positions[4] = {0, 1, 3, 4};
    for (int i = 0; i < 4; ++i) {
        const QChar c = text.at(positions[i]);
        // Comparing against '0' to '9' also turns away digits of other scripts, so the subtraction
        // below always gives 0 to 9.
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        digits[i] = c.unicode() - '0';
    }
    const int hours = digits[0] * 10 + digits[1];
    const int minutes = digits[2] * 10 + digits[3];
    if (hours > 23 || minutes > 59)
        return std::nullopt;
    // The result lies between 0 and 1439; "07:30" gives 7 * 60 + 30 = 450.
    return hours * 60 + minutes;
}

// A missing key and a text that does not parse both end in the fallback.
int minuteOf(const core::PreferencesStore &preferences, const char *key, int fallback) {
    const std::optional<QString> text = preferences.getString(QString::fromLatin1(key));
    return (text ? minuteOfDay(*text) : std::nullopt).value_or(fallback);
}

} // namespace

// The room decides both the location line and the details, so a teacher without a room appears in
// neither. When the room is known, a missing teacher is left out of the location line but shown as
// a dash in the details, as is a missing end time.
OngoingPairTexts buildOngoingPairTexts(const OngoingPair &pair) {
    OngoingPairTexts texts;
    if (!pair.subject.isEmpty()) {
        texts.subjectLine = QStringLiteral("⏳ ");
        if (!pair.typeLabel.isEmpty())
            texts.subjectLine += pair.typeLabel + QStringLiteral(": ");
        texts.subjectLine += pair.subject;
    }
    if (!pair.room.isEmpty()) {
        texts.locationLine = QStringLiteral("📍 ") + pair.room;
        if (!pair.teacher.isEmpty())
            texts.locationLine += QStringLiteral(" • 👤 ") + pair.teacher;
        const QString end = pair.endTime ? pair.endTime->time().toString(QStringLiteral("HH:mm")) : kNoValue;
        texts.details = QStringLiteral("📍 Аудитория: ") + pair.room + QLatin1Char('\n') +
                        QStringLiteral("👤 Преподаватель: ") + (pair.teacher.isEmpty() ? kNoValue : pair.teacher) +
                        QLatin1Char('\n') + QStringLiteral("⏳ Время окончания: ") + end;
    }
    return texts;
}

// Title and body fall back independently: with neither subject nor room, both are the countdown
// text.
LocalNotification ongoingPairNotification(const OngoingPair &pair) {
    const OngoingPairTexts texts = buildOngoingPairTexts(pair);
    return LocalNotification{texts.subjectLine.isEmpty() ? pair.countdownText : texts.subjectLine,
                             texts.details.isEmpty() ? pair.countdownText : texts.details};
}

QuietHours readQuietHours(const core::PreferencesStore &preferences) {
    const QuietHours defaults;
    QuietHours quiet;
    quiet.enabled = preferences.getBool(QString::fromLatin1(notification_keys::quietEnabled)).value_or(false);
    quiet.startMinute = minuteOf(preferences, notification_keys::quietStart, defaults.startMinute);
    quiet.endMinute = minuteOf(preferences, notification_keys::quietEnd, defaults.endMinute);
    return quiet;
}

// With the default 22:00 to 07:00 the limits are 1320 and 420, so the period wraps: 23:30 is 1410
// and passes the first test, 07:00 is 420 and passes the second, 07:01 is 421 and passes neither.
// Seconds are dropped, so the end minute counts in full. Equal start and end leave a period of one
// minute.
bool quietHoursInForce(const QuietHours &quiet, QTime now) {
    if (!quiet.enabled)
        return false;
    const int minute = now.hour() * 60 + now.minute();
    if (quiet.endMinute < quiet.startMinute)
        return minute >= quiet.startMinute || minute <= quiet.endMinute;
    return quiet.startMinute <= minute && minute <= quiet.endMinute;
}

NotificationService::NotificationService(std::shared_ptr<LocalNotifications> platform,
                                         std::shared_ptr<core::PreferencesStore> preferences,
                                         std::shared_ptr<AnalyticsRepository> analytics,
                                         std::function<QDateTime()> systemNow)
    : m_state(std::make_shared<State>(
          State{std::move(platform), std::move(preferences), std::move(analytics), std::move(systemNow), false})) {}

QCoro::Task<void> NotificationService::init() { return initialize(m_state); }

QCoro::Task<void> NotificationService::initialize(std::shared_ptr<State> state) {
    // Qt reads the system's time-zone data itself, so only the platform needs setting up.
    if (state->initialized)
        co_return;
    co_await state->platform->initialize();
    state->initialized = true;
}

QCoro::Task<bool> NotificationService::requestPermissions() {
    co_await initialize(m_state);
    co_return true;
}

QCoro::Task<void> NotificationService::showOngoingPairNotification(OngoingPair pair) {
    return show(m_state, std::move(pair));
}

QCoro::Task<void> NotificationService::cancelNotification() { return cancel(m_state); }

QCoro::Task<void> NotificationService::show(std::shared_ptr<State> state, OngoingPair pair) {
    co_await initialize(state);
    // Read on each show, so a changed setting takes effect at the next refresh. Returning here
    // does not remove a notification that is already on screen.
    if (quietHoursInForce(readQuietHours(*state->preferences), state->systemNow().time()))
        co_return;
    co_await state->platform->show(kOngoingPairId, ongoingPairNotification(pair));
    // Reached only when the platform's show did not throw, so suppressed and failed notifications
    // are not counted.
    core::Json props = core::Json::object();
    props[analytics::prop::notificationType] = "pair_reminder";
    props[analytics::prop::appState] = "foreground";
    // The notification is on screen; a lost record of it changes nothing for the caller.
    recordUsage(state->analytics, analytics::event::pushReceived, std::move(props));
}

QCoro::Task<void> NotificationService::cancel(std::shared_ptr<State> state) {
    co_await state->platform->cancel(kOngoingPairId);
}

} // namespace pylo::hub
