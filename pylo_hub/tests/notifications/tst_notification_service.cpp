// The ongoing-lesson notification over a recording platform: its texts, the quiet hours read
// from a real preferences file against an injected wall clock, set-up retries, and what is
// recorded. The session-bus platform against a real notification server has its own suite.
#include <QtTest>

#include <stdexcept>

#include "auth_test_support.h"
#include "core/notifications/notification_service.h"
#include "error/exceptions.h"
#include "platform/preferences_store.h"
#include "test_await.h"

using namespace pylo::hub;
using pylo::test::await;

namespace {

const QString kNone = QStringLiteral("<none>");
// A start or end cell that stores a boolean under the key instead of a text.
const QString kBool = QStringLiteral("<bool>");

class RecordingPlatform final : public LocalNotifications {
public:
    int initializeCalls = 0;
    int failingInitializations = 0; // the next this many set-ups throw
    bool failingShows = false;
    QList<QPair<int, LocalNotification>> shown;
    QList<int> cancelled;

    QCoro::Task<void> initialize() override {
        ++initializeCalls;
        if (failingInitializations > 0) {
            --failingInitializations;
            throw pylo::core::PlatformError(QStringLiteral("org.freedesktop.DBus.Error.ServiceUnknown"),
                                            QStringLiteral("no notification server"));
        }
        co_return;
    }
    QCoro::Task<void> show(int id, LocalNotification notification) override {
        if (failingShows)
            throw pylo::core::PlatformError(QStringLiteral("org.freedesktop.DBus.Error.NoReply"),
                                            QStringLiteral("no reply"));
        shown.append({id, notification});
        co_return;
    }
    QCoro::Task<void> cancel(int id) override {
        cancelled.append(id);
        co_return;
    }
};

OngoingPair lecture() {
    OngoingPair pair;
    pair.countdownText = QStringLiteral("До окончания 10:30");
    pair.endTime = QDateTime(QDate(2026, 3, 4), QTime(10, 30));
    pair.typeLabel = QStringLiteral("Лекция");
    pair.room = QStringLiteral("301");
    pair.subject = QStringLiteral("Математика");
    pair.teacher = QStringLiteral("Иванов И.И.");
    pair.summaryText = QStringLiteral("Лекция по Математика");
    return pair;
}

// One service over a fresh preferences file, a recording platform and analytics, and a wall
// clock the test sets (a Wednesday).
struct Fixture {
    QTemporaryDir dir;
    std::shared_ptr<pylo::core::SettingsPreferencesStore> preferences =
        std::make_shared<pylo::core::SettingsPreferencesStore>(dir.filePath(QStringLiteral("preferences.json")));
    std::shared_ptr<RecordingPlatform> platform = std::make_shared<RecordingPlatform>();
    std::shared_ptr<auth_test::RecordingAnalytics> analytics = std::make_shared<auth_test::RecordingAnalytics>();
    std::shared_ptr<QDateTime> now = std::make_shared<QDateTime>(QDate(2026, 3, 4), QTime(12, 0));
    NotificationService service{platform, preferences, analytics, [now = now] { return *now; }};

    void setTime(const QString &hhmm) { *now = QDateTime(now->date(), QTime::fromString(hhmm, QStringLiteral("HH:mm"))); }
    void storeTime(const char *key, const QString &cell) {
        if (cell == kBool)
            preferences->setBool(QString::fromLatin1(key), true);
        else if (cell != kNone)
            preferences->setString(QString::fromLatin1(key), cell);
    }
};

} // namespace

class NotificationServiceTest : public QObject {
    Q_OBJECT

private slots:
    void texts_data();
    void texts();
    void quietHours_data();
    void quietHours();
    void showsReplacesAndCancelsOneNotification();
    void failedSetUpIsTriedAgain();
    void failuresOfThePlatformReachTheCaller();
    void lostRecordDoesNotFailTheShow();
};

void NotificationServiceTest::texts_data() {
    QTest::addColumn<QString>("typeLabel");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("room");
    QTest::addColumn<QString>("teacher");
    QTest::addColumn<QString>("end"); // "HH:mm:ss" or none
    QTest::addColumn<QString>("subjectLine");
    QTest::addColumn<QString>("locationLine");
    QTest::addColumn<QString>("details");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("body");

    const QString countdown = QStringLiteral("До окончания 10:30");
    const QString fullDetails = QStringLiteral("📍 Аудитория: 301\n👤 Преподаватель: Иванов И.И.\n⏳ Время окончания: 10:30");
    QTest::newRow("every field") << "Лекция"
                                 << "Математика"
                                 << "301"
                                 << "Иванов И.И."
                                 << "10:30:00"
                                 << "⏳ Лекция: Математика"
                                 << "📍 301 • 👤 Иванов И.И." << fullDetails << "⏳ Лекция: Математика" << fullDetails;
    QTest::newRow("no type label") << ""
                                   << "Математика"
                                   << "301"
                                   << "Иванов И.И."
                                   << "10:30:00"
                                   << "⏳ Математика"
                                   << "📍 301 • 👤 Иванов И.И." << fullDetails << "⏳ Математика" << fullDetails;
    const QString noTeacher = QStringLiteral("📍 Аудитория: 301\n👤 Преподаватель: —\n⏳ Время окончания: 10:30");
    QTest::newRow("empty teacher") << "Лекция"
                                   << "Математика"
                                   << "301"
                                   << ""
                                   << "10:30:00"
                                   << "⏳ Лекция: Математика"
                                   << "📍 301" << noTeacher << "⏳ Лекция: Математика" << noTeacher;
    const QString noEnd = QStringLiteral("📍 Аудитория: 301\n👤 Преподаватель: Иванов И.И.\n⏳ Время окончания: —");
    QTest::newRow("no end time") << "Лекция"
                                 << "Математика"
                                 << "301"
                                 << "Иванов И.И." << kNone << "⏳ Лекция: Математика"
                                 << "📍 301 • 👤 Иванов И.И." << noEnd << "⏳ Лекция: Математика" << noEnd;
    const QString early = QStringLiteral("📍 Аудитория: 7\n👤 Преподаватель: Иванов И.И.\n⏳ Время окончания: 09:05");
    QTest::newRow("end time in two digits, seconds dropped") << "ПЗ"
                                                             << "Физика"
                                                             << "7"
                                                             << "Иванов И.И."
                                                             << "09:05:59"
                                                             << "⏳ ПЗ: Физика"
                                                             << "📍 7 • 👤 Иванов И.И." << early << "⏳ ПЗ: Физика" << early;
    QTest::newRow("empty room: no location line, no details") << "Лекция"
                                                              << "Математика"
                                                              << ""
                                                              << "Иванов И.И."
                                                              << "10:30:00"
                                                              << "⏳ Лекция: Математика"
                                                              << ""
                                                              << ""
                                                              << "⏳ Лекция: Математика" << countdown;
    QTest::newRow("empty subject: no subject line") << "Лекция"
                                                    << ""
                                                    << "301"
                                                    << "Иванов И.И."
                                                    << "10:30:00"
                                                    << ""
                                                    << "📍 301 • 👤 Иванов И.И." << fullDetails << countdown << fullDetails;
}

void NotificationServiceTest::texts() {
    QFETCH(QString, typeLabel);
    QFETCH(QString, subject);
    QFETCH(QString, room);
    QFETCH(QString, teacher);
    QFETCH(QString, end);
    OngoingPair pair;
    pair.countdownText = QStringLiteral("До окончания 10:30");
    if (end != kNone)
        pair.endTime = QDateTime(QDate(2026, 3, 4), QTime::fromString(end, QStringLiteral("HH:mm:ss")));
    pair.typeLabel = typeLabel;
    pair.subject = subject;
    pair.room = room;
    pair.teacher = teacher;

    const OngoingPairTexts texts = buildOngoingPairTexts(pair);
    QTEST(texts.subjectLine, "subjectLine");
    QTEST(texts.locationLine, "locationLine");
    QTEST(texts.details, "details");
    const LocalNotification notification = ongoingPairNotification(pair);
    QTEST(notification.title, "title");
    QTEST(notification.body, "body");
}

void NotificationServiceTest::quietHours_data() {
    QTest::addColumn<QString>("enabled"); // "true", "false" or none
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("now");
    QTest::addColumn<bool>("shown");

    const QStringList overnight[] = {{"23:30", "quiet"}, {"06:59", "quiet"}, {"07:00", "quiet"}, {"22:00", "quiet"},
                                     {"07:01", "shown"}, {"21:59", "shown"}, {"00:00", "quiet"}};
    for (const QStringList &row : overnight)
        QTest::addRow("22:00-07:00 at %s", qPrintable(row[0])) << "true"
                                                               << "22:00"
                                                               << "07:00" << row[0] << (row[1] == QLatin1String("shown"));
    const QStringList daytime[] = {
        {"12:59", "shown"}, {"13:00", "quiet"}, {"14:00", "quiet"}, {"15:00", "quiet"}, {"15:01", "shown"}};
    for (const QStringList &row : daytime)
        QTest::addRow("13:00-15:00 at %s", qPrintable(row[0])) << "true"
                                                               << "13:00"
                                                               << "15:00" << row[0] << (row[1] == QLatin1String("shown"));
    QTest::newRow("10:00-10:00 at 09:59") << "true"
                                          << "10:00"
                                          << "10:00"
                                          << "09:59" << true;
    QTest::newRow("10:00-10:00 at 10:00") << "true"
                                          << "10:00"
                                          << "10:00"
                                          << "10:00" << false;
    QTest::newRow("10:00-10:00 at 10:01") << "true"
                                          << "10:00"
                                          << "10:00"
                                          << "10:01" << true;
    QTest::newRow("switched off") << "false"
                                  << "22:00"
                                  << "07:00"
                                  << "23:30" << true;
    QTest::newRow("never switched on") << kNone << "22:00"
                                       << "07:00"
                                       << "23:30" << true;
    QTest::newRow("no times stored: 22:00-07:00 at 23:30") << "true" << kNone << kNone << "23:30" << false;
    QTest::newRow("no times stored: 22:00-07:00 at 12:00") << "true" << kNone << kNone << "12:00" << true;

    // A start that does not read counts as 22:00: with the end at 23:00 the period is 22:00-23:00.
    // Read leniently, "9:00" would be 09:00 and hide the notification at 21:00.
    const QString badStarts[] = {"9:00",     "09:0",  "ab:cd", "24:00", "12:60", "09-00",
                                 "09:00:00", " 9:00", "",      "١٣:٠٠", kBool};
    for (const QString &start : badStarts) {
        QTest::addRow("start \"%s\" at 21:00", qPrintable(start)) << "true" << start << "23:00"
                                                                  << "21:00" << true;
        QTest::addRow("start \"%s\" at 22:30", qPrintable(start)) << "true" << start << "23:00"
                                                                  << "22:30" << false;
    }
    // An end that does not read counts as 07:00: from 13:00 the period then runs over midnight.
    const QString badEnds[] = {"15:0", "3pm", "25:00", kBool};
    for (const QString &end : badEnds) {
        QTest::addRow("end \"%s\" at 16:00", qPrintable(end)) << "true"
                                                              << "13:00" << end << "16:00" << false;
        QTest::addRow("end \"%s\" at 07:01", qPrintable(end)) << "true"
                                                              << "13:00" << end << "07:01" << true;
    }
}

void NotificationServiceTest::quietHours() {
    QFETCH(QString, enabled);
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QString, now);
    QFETCH(bool, shown);
    Fixture f;
    if (enabled != kNone)
        f.preferences->setBool(QString::fromLatin1(notification_keys::quietEnabled), enabled == QLatin1String("true"));
    f.storeTime(notification_keys::quietStart, start);
    f.storeTime(notification_keys::quietEnd, end);
    f.setTime(now);

    await(f.service.showOngoingPairNotification(lecture()));
    QCOMPARE(f.platform->shown.size(), shown ? 1 : 0);
    // Nothing shown, nothing recorded.
    QCOMPARE(f.analytics->events.size(), shown ? std::size_t(1) : std::size_t(0));
}

void NotificationServiceTest::showsReplacesAndCancelsOneNotification() {
    Fixture f;
    await(f.service.init());
    await(f.service.showOngoingPairNotification(lecture()));
    OngoingPair later = lecture();
    later.room = QStringLiteral("415");
    await(f.service.showOngoingPairNotification(later));

    QCOMPARE(f.platform->shown.size(), 2);
    // Both shows go under the one id, so the second replaces the first on screen.
    QCOMPARE(f.platform->shown[0].first, NotificationService::kOngoingPairId);
    QCOMPARE(f.platform->shown[1].first, NotificationService::kOngoingPairId);
    QVERIFY(f.platform->shown[1].second.body.startsWith(QStringLiteral("📍 Аудитория: 415\n")));
    QCOMPARE(f.analytics->texts(),
             QStringList(
                 2, QStringLiteral("push_received {\"notification_type\":\"pair_reminder\",\"app_state\":\"foreground\"}")));

    // The preferences are read afresh on each show.
    f.preferences->setBool(QString::fromLatin1(notification_keys::quietEnabled), true);
    f.preferences->setString(QString::fromLatin1(notification_keys::quietStart), QStringLiteral("11:00"));
    f.preferences->setString(QString::fromLatin1(notification_keys::quietEnd), QStringLiteral("13:00"));
    await(f.service.showOngoingPairNotification(lecture()));
    QCOMPARE(f.platform->shown.size(), 2);

    await(f.service.cancelNotification());
    QCOMPARE(f.platform->cancelled, QList<int>{NotificationService::kOngoingPairId});
    QCOMPARE(f.platform->initializeCalls, 1);
}

void NotificationServiceTest::failedSetUpIsTriedAgain() {
    Fixture f;
    f.platform->failingInitializations = 2;
    QVERIFY_THROWS_EXCEPTION(pylo::core::PlatformError, await(f.service.init()));
    QVERIFY(!f.service.isInitialized());
    // A show awaits the set-up, which fails again: nothing is shown or recorded.
    QVERIFY_THROWS_EXCEPTION(pylo::core::PlatformError, await(f.service.showOngoingPairNotification(lecture())));
    QVERIFY(f.platform->shown.isEmpty());
    QVERIFY(f.analytics->events.empty());

    QVERIFY(await(f.service.requestPermissions()));
    QVERIFY(f.service.isInitialized());
    await(f.service.init());
    await(f.service.showOngoingPairNotification(lecture()));
    QCOMPARE(f.platform->initializeCalls, 3);
    QCOMPARE(f.platform->shown.size(), 1);
}

void NotificationServiceTest::failuresOfThePlatformReachTheCaller() {
    Fixture f;
    f.platform->failingShows = true;
    QVERIFY_THROWS_EXCEPTION(pylo::core::PlatformError, await(f.service.showOngoingPairNotification(lecture())));
    // A notification that never appeared is not recorded as received.
    QVERIFY(f.analytics->events.empty());
}

void NotificationServiceTest::lostRecordDoesNotFailTheShow() {
    Fixture f;
    f.analytics->failing = true;
    await(f.service.showOngoingPairNotification(lecture()));
    QCOMPARE(f.platform->shown.size(), 1);
}

QTEST_GUILESS_MAIN(NotificationServiceTest)
#include "tst_notification_service.moc"
