// The session-bus notifications against a real notification server (dunst, which the test
// session's bus starts on the first call to its name): the server must hold one notification
// that each show replaces and that a cancel removes, whatever order overlapping calls take.
// The server's own interface tells what it has on screen and what it has closed. What dunst keeps
// of a call leaves out its hints and an icon it cannot find, so a server of the suite's own on the
// same bus hears what a notification says of the program it comes from.
#include <QtTest>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>

#include "auth_test_support.h"
#include "core/notifications/notification_service.h"
#include "core/notifications/session_bus_notifications.h"
#include "core/utils/desktop_entry_id.h"
#include "error/exceptions.h"
#include "platform/preferences_store.h"
#include "test_await.h"

using namespace pylo::hub;
using pylo::test::await;

namespace {

const QString kServer = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kServerControl = QStringLiteral("org.dunstproject.cmd0");

QDBusMessage callServer(const QString &interface, const QString &method, const QVariantList &arguments = {}) {
    QDBusMessage message = QDBusMessage::createMethodCall(kServer, kPath, interface, method);
    message.setArguments(arguments);
    return QDBusConnection::sessionBus().call(message);
}

uint serverCount(const QString &property) {
    const QDBusMessage reply =
        callServer(QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"), {kServerControl, property});
    return reply.arguments().value(0).value<QDBusVariant>().variant().toUInt();
}

// Shown now or queued to be shown.
uint onScreen() { return serverCount(QStringLiteral("displayedLength")) + serverCount(QStringLiteral("waitingLength")); }

struct Closed {
    QString appName;
    QString title;
    QString body;
};

// What the server closed, newest first, of the notifications whose title holds `marker`.
QList<Closed> closedWith(const QString &marker) {
    const QDBusMessage reply = callServer(kServerControl, QStringLiteral("NotificationListHistory"));
    const QDBusArgument history = reply.arguments().value(0).value<QDBusArgument>();
    QList<Closed> closed;
    history.beginArray();
    while (!history.atEnd()) {
        QVariantMap entry;
        history >> entry;
        Closed c{entry.value(QStringLiteral("appname")).toString(), entry.value(QStringLiteral("summary")).toString(),
                 entry.value(QStringLiteral("body")).toString()};
        if (c.title.contains(marker))
            closed.append(c);
    }
    history.endArray();
    return closed;
}

OngoingPair pairIn(const QString &subject, const QString &room) {
    OngoingPair pair;
    pair.countdownText = QStringLiteral("До окончания 11:50");
    pair.endTime = QDateTime(QDate::currentDate(), QTime(11, 50));
    pair.typeLabel = QStringLiteral("Лекция");
    pair.room = room;
    pair.subject = subject;
    pair.teacher = QStringLiteral("Петрова А.С.");
    return pair;
}

} // namespace

// A notification server on a connection and under a bus name of its own, which answers every call
// as a server would and keeps what each Notify said.
class RecordingServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Notified {
        QString appName;
        QString appIcon;
        QVariantMap hints;
    };

    RecordingServer()
        : m_connectionName(QStringLiteral("recording-notification-server")),
          m_busName(QStringLiteral("org.pylo.test.notifications_%1").arg(QCoreApplication::applicationPid())) {
        QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, m_connectionName);
        m_registered = bus.registerService(m_busName) && bus.registerObject(kPath, this, QDBusConnection::ExportAllSlots);
    }
    ~RecordingServer() override { QDBusConnection::disconnectFromBus(m_connectionName); }

    bool registered() const { return m_registered; }
    QString busName() const { return m_busName; }
    QList<Notified> notified;

public slots:
    QStringList GetCapabilities() { return {QStringLiteral("body")}; }
    uint Notify(const QString &appName, uint, const QString &appIcon, const QString &, const QString &, const QStringList &,
                const QVariantMap &hints, int) {
        notified.append({appName, appIcon, hints});
        return uint(notified.size());
    }
    void CloseNotification(uint) {}

private:
    QString m_connectionName;
    QString m_busName;
    bool m_registered = false;
};

class NotificationDaemonTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void showReplacesAndCancelRemoves();
    void markupInTheTextsIsShownAsText();
    void overlappingCallsLeaveTheLastWord_data();
    void overlappingCallsLeaveTheLastWord();
    void missingServerIsAFailureOfTheCall();
    void theServerIsToldTheProgramsEntryAndIcon();
};

void NotificationDaemonTest::initTestCase() {
    QVERIFY2(QDBusConnection::sessionBus().isConnected(), "run the suite inside ./scripts/test-session.sh");
    const QDBusMessage info =
        callServer(QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("GetServerInformation"));
    QVERIFY2(info.type() == QDBusMessage::ReplyMessage,
             qPrintable(QStringLiteral("no notification server on the session bus (scripts/deps.sh installs dunst): ") +
                        info.errorMessage()));
    QCOMPARE(info.arguments().value(0).toString(), QStringLiteral("dunst"));
    callServer(kServerControl, QStringLiteral("NotificationCloseAll"));
    QCOMPARE(onScreen(), 0u);
}

void NotificationDaemonTest::cleanup() { callServer(kServerControl, QStringLiteral("NotificationCloseAll")); }

void NotificationDaemonTest::showReplacesAndCancelRemoves() {
    QTemporaryDir dir;
    auto preferences =
        std::make_shared<pylo::core::SettingsPreferencesStore>(dir.filePath(QStringLiteral("preferences.json")));
    auto analytics = std::make_shared<auth_test::RecordingAnalytics>();
    NotificationService service{std::make_shared<SessionBusLocalNotifications>(), preferences, analytics};
    await(service.init());
    QVERIFY(service.isInitialized());

    await(service.showOngoingPairNotification(pairIn(QStringLiteral("Механика [replace]"), QStringLiteral("101"))));
    QCOMPARE(onScreen(), 1u);
    // A minute later the card refreshes it with what changed.
    await(service.showOngoingPairNotification(pairIn(QStringLiteral("Механика [replace]"), QStringLiteral("202"))));
    QCOMPARE(onScreen(), 1u);
    QCOMPARE(analytics->events.size(), std::size_t(2));

    await(service.cancelNotification());
    QCOMPARE(onScreen(), 0u);
    // The server closed one notification, and it says what the refresh said.
    const QList<Closed> closed = closedWith(QStringLiteral("[replace]"));
    QCOMPARE(closed.size(), 1);
    QCOMPARE(closed[0].appName, QStringLiteral("Pylo Hub"));
    QCOMPARE(closed[0].title, QStringLiteral("⏳ Лекция: Механика [replace]"));
    QCOMPARE(closed[0].body, QStringLiteral("📍 Аудитория: 202\n👤 Преподаватель: Петрова А.С.\n⏳ Время окончания: 11:50"));

    // Nothing is left to close: a second cancel asks the server nothing and succeeds.
    await(service.cancelNotification());
}

void NotificationDaemonTest::markupInTheTextsIsShownAsText() {
    SessionBusLocalNotifications platform;
    await(platform.initialize());
    await(platform.show(
        7, LocalNotification{QStringLiteral("[markup]"), QStringLiteral("Ауд. <b>5</b> & <a href=\"x\">ссылка</a>")}));
    await(platform.cancel(7));
    const QList<Closed> closed = closedWith(QStringLiteral("[markup]"));
    QCOMPARE(closed.size(), 1);
    // The server reads bodies as markup, so the text reaches it escaped.
    QCOMPARE(closed[0].body, QStringLiteral("Ауд. &lt;b&gt;5&lt;/b&gt; &amp; &lt;a href=&quot;x&quot;&gt;ссылка&lt;/a&gt;"));
}

void NotificationDaemonTest::overlappingCallsLeaveTheLastWord_data() {
    QTest::addColumn<QStringList>("calls"); // started one after another, awaited only together
    QTest::addColumn<uint>("left");

    QTest::newRow("show, show") << QStringList{"show", "show"} << 1u;
    QTest::newRow("show, cancel") << QStringList{"show", "cancel"} << 0u;
    QTest::newRow("show, show, cancel") << QStringList{"show", "show", "cancel"} << 0u;
    QTest::newRow("show, cancel, show") << QStringList{"show", "cancel", "show"} << 1u;
    QTest::newRow("shown, then show, cancel") << QStringList{"show!", "show", "cancel"} << 0u;
    QTest::newRow("shown, then cancel, show") << QStringList{"show!", "cancel", "show"} << 1u;
}

void NotificationDaemonTest::overlappingCallsLeaveTheLastWord() {
    QFETCH(QStringList, calls);
    QFETCH(uint, left);
    SessionBusLocalNotifications platform;
    await(platform.initialize());
    std::vector<QCoro::Task<void>> running;
    // The server keeps the last twenty it closed: a marker of this row's own finds its ones.
    const QString marker = QStringLiteral("[%1]").arg(QString::fromUtf8(QTest::currentDataTag()));
    int shows = 0;
    for (const QString &call : calls) {
        if (call == QLatin1String("cancel")) {
            running.push_back(platform.cancel(3));
            continue;
        }
        ++shows;
        const LocalNotification notification{QStringLiteral("%1 %2").arg(marker).arg(shows),
                                             QStringLiteral("занятие %1").arg(shows)};
        if (call == QLatin1String("show!"))
            await(platform.show(3, notification)); // on screen before the rest start
        else
            running.push_back(platform.show(3, notification));
    }
    for (auto &task : running)
        await(std::move(task));
    // What the server still holds of them is what closing everything moves to its history.
    const qsizetype closedBefore = closedWith(marker).size();
    callServer(kServerControl, QStringLiteral("NotificationCloseAll"));
    QCOMPARE(uint(closedWith(marker).size() - closedBefore), left);
    QCOMPARE(onScreen(), 0u);
}

void NotificationDaemonTest::missingServerIsAFailureOfTheCall() {
    QTemporaryDir dir;
    auto preferences =
        std::make_shared<pylo::core::SettingsPreferencesStore>(dir.filePath(QStringLiteral("preferences.json")));
    auto analytics = std::make_shared<auth_test::RecordingAnalytics>();
    NotificationService service{
        std::make_shared<SessionBusLocalNotifications>(QStringLiteral("org.pylo.Test.NoNotificationServer")), preferences,
        analytics};

    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("^GetCapabilities failed: "
                                                           "org\\.freedesktop\\.DBus\\.Error\\.ServiceUnknown")));
    try {
        await(service.init());
        QFAIL("set-up succeeded without a server");
    } catch (const pylo::core::PlatformError &error) {
        QCOMPARE(error.code(), QStringLiteral("org.freedesktop.DBus.Error.ServiceUnknown"));
    }
    QVERIFY(!service.isInitialized());
    // Every later attempt fails the same way, without another warning each minute.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    QVERIFY_THROWS_EXCEPTION(pylo::core::PlatformError, await(service.showOngoingPairNotification(
                                                            pairIn(QStringLiteral("Оптика"), QStringLiteral("1")))));
    QVERIFY(analytics->events.empty());
}

void NotificationDaemonTest::theServerIsToldTheProgramsEntryAndIcon() {
    RecordingServer server;
    QVERIFY(server.registered());
    SessionBusLocalNotifications platform(server.busName());
    await(platform.initialize());
    await(platform.show(4, LocalNotification{QStringLiteral("⏳ Лекция: Оптика"), QStringLiteral("📍 Аудитория: 101")}));
    QCOMPARE(server.notified.size(), 1);
    const RecordingServer::Notified &call = server.notified[0];
    QCOMPARE(call.appName, QStringLiteral("Pylo Hub"));
    // The icon by its name in the icon theme, where the program's icon is installed under the
    // entry's name; and the entry itself, as text under the hint's standard name, where a server
    // finds the program's name and icon.
    QCOMPARE(call.appIcon, kDesktopEntryId);
    QCOMPARE(call.hints.value(QStringLiteral("desktop-entry")).metaType(), QMetaType::fromType<QString>());
    QCOMPARE(call.hints.value(QStringLiteral("desktop-entry")).toString(), kDesktopEntryId);
}

QTEST_GUILESS_MAIN(NotificationDaemonTest)
#include "tst_notification_daemon.moc"
