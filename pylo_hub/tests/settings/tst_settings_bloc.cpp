// The devices page's state holder over the real settings repository and API client, talking
// HTTPS to a stand-in that keeps the account's sessions and ends them as the server would; the
// session row's texts; the notification preferences over a real preferences file; the reminder
// dialog's two values; and what the About page reads of the update holder.
#include <QtTest>

#include <QTemporaryDir>

#include "auth_test_support.h"
#include "core/notifications/notification_service.h"
#include "data/datasources/remote/auth_api_service.h"
#include "data/datasources/remote/notification_api_service.h"
#include "data/datasources/remote/settings_api_service.h"
#include "data/repositories/settings_repository_impl.h"
#include "di/service_locator.h"
#include "presentation/settings/bloc/notifications_settings_cubit.h"
#include "presentation/settings/bloc/settings_bloc.h"
#include "presentation/settings/utils/session_row_text.h"
#include "presentation/settings/view/about_update_reading.h"
#include "presentation/settings/view/about_view_model.h"
#include "presentation/settings/view/reminder_dialog_model.h"
#include "presentation/widgets/snack_bar_host.h"
#include "repo_test_support.h"
#include "settings_test_support.h"

using namespace pylo::hub;
using pylo::core::Json;
using pylo::standin::ReceivedRequest;
using pylo::standin::ScriptedAnswer;
using pylo::test::spinUntil;

// QtTest passes data columns through QVariant, so a column of optional strings needs this
// declaration. It stands at global scope because the macro specialises a Qt template, and it must
// come before the first addColumn or QFETCH of the type.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

using settings_test::SessionStore;

// What a state of the holder shows, in one line.
QString shown(const SettingsBloc &bloc) {
    // The order of the tests matters: loading hides an error, and an error hides the sessions.
    // Each state therefore comes down to exactly one string, whatever else the holder still
    // carries.
    if (bloc.loading())
        return QStringLiteral("loading");
    if (bloc.hasError())
        return QStringLiteral("error: ") + bloc.errorMessage();
    // The current session comes first, then the others in the holder's order. With no sessions the
    // result is "loaded: " with its trailing space, which the row for an empty server expects
    // literally.
    QStringList names;
    // An empty map means there is no current session. It is skipped, since an empty name would
    // leave a stray ", " in front of the others.
    if (!bloc.currentSession().isEmpty())
        names << bloc.currentSession().value(QStringLiteral("deviceName")).toString();
    for (const QVariant &row : bloc.otherSessions())
        names << row.toMap().value(QStringLiteral("deviceName")).toString();
    return QStringLiteral("loaded: ") + names.join(QStringLiteral(", "));
}

// A notification platform that only counts its set-ups.
class CountingPlatform final : public LocalNotifications {
public:
    // Raised before the possible throw, so a failed set-up counts as well and a test can wait for
    // the number in both cases.
    int initializations = 0;
    bool fails = false;
    // As this is a coroutine, the exception is kept in the returned task and comes out where the
    // task is awaited, not at the call itself.
    QCoro::Task<void> initialize() override {
        ++initializations;
        if (fails)
            throw std::runtime_error("no notification server");
        // This keyword makes the function a coroutine. Without it the throw would go straight to
        // the caller and the normal path would return no task.
        co_return;
    }
    QCoro::Task<void> show(int, LocalNotification) override { co_return; }
    QCoro::Task<void> cancel(int) override { co_return; }
};

// Stands in for the server's notification settings: it counts the questions and either throws or
// answers that push is off. That answer differs from the stored default of master on, so a test
// can tell the two sources apart.
class CountingNotificationApi final : public NotificationApiService {
public:
    int asked = 0;
    bool fails = false;
    QCoro::Task<Json> getSettings() override {
        // Counted before the throw, so notificationPreferencesLoad can see that the server was
        // asked once even though the call fails.
        ++asked;
        if (fails)
            throw std::runtime_error("server unreachable");
        co_return Json{{"push_enabled", false}};
    }
};

// The update states as the update holder names them.
struct UpdateInitial {
    // readAboutUpdateView is handed a variant of these local structs, so it has to work from what
    // they offer: the typeName text and the members message, release and isManual. Changing a
    // spelling here changes what the reader is tested against.
    static constexpr std::string_view typeName = "UpdateInitial";
};
struct CheckingUpdates {
    static constexpr std::string_view typeName = "CheckingUpdates";
};
struct UpdateNotAvailable {
    static constexpr std::string_view typeName = "UpdateNotAvailable";
    // Tells a check the user started from the hourly one. The rows below expect a snack for a
    // manual result and silence for the same result from the hourly check.
    bool isManual = false;
};
struct UpdateAvailable {
    static constexpr std::string_view typeName = "UpdateAvailable";
    QString release;
    bool isManual = false;
};
struct UpdateError {
    static constexpr std::string_view typeName = "UpdateError";
    QString message;
    bool isManual = false;
};
using UpdateStates = std::variant<UpdateInitial, CheckingUpdates, UpdateNotAvailable, UpdateAvailable, UpdateError>;

} // namespace

// Needed for the UpdateStates column of aboutUpdateReactions. It sits after the unnamed namespace
// closes, because the macro has to be used at global scope while the alias is still visible from
// there.
Q_DECLARE_METATYPE(UpdateStates)

class TstSettingsBloc : public QObject {
    Q_OBJECT

    pylo::test::TestCerts m_certs = pylo::test::TestCerts::fromEnvironment();
    // One directory serves the whole run. The tests stay apart because init gives each of them its
    // own path inside it.
    QTemporaryDir m_dir;
    // Raised by init before each test or data row, so the first one gets the path "1", the next
    // "2", and no row meets the database of an earlier one.
    int m_n = 0;
    std::unique_ptr<pylo::standin::StandinServer> m_server;
    // The server's side of the account. Tests change its sessions and failure flags after init has
    // attached it, and the server's later answers follow those changes.
    SessionStore m_store;
    std::shared_ptr<repo_test::SwitchableNetworkInfo> m_net;
    std::shared_ptr<repo_test::CountingStorage> m_storage;
    std::shared_ptr<auth_test::RecordingAnalytics> m_analytics;
    std::shared_ptr<SettingsBloc> m_bloc;

    std::shared_ptr<SettingsBloc> makeBloc() {
        auto client = repo_test::makeClient(m_certs, m_server->baseUrl());
        auto repo = std::make_shared<SettingsRepositoryImpl>(std::make_shared<SettingsApiServiceImpl>(client),
                                                             std::make_shared<AuthApiServiceImpl>(client), m_storage, m_net);
        return std::make_shared<SettingsBloc>(repo);
    }
    // Waits until the holder shows something other than loading.
    QString settled() {
        // The wait ends at once if the holder is not loading, so it relies on load and the revokes
        // entering the loading state before they return; otherwise the old list would be taken for
        // the outcome. If the wait gives up, shown yields "loading" and the caller's comparison
        // fails on that text.
        spinUntil([this] { return !m_bloc->loading(); });
        return shown(*m_bloc);
    }

private slots:
    // A failed check in initTestCase makes QtTest skip all the test functions, so missing
    // certificates or an unwritable directory show up once here and not as a series of failed
    // connections.
    void initTestCase() {
        QVERIFY(m_certs.isValid());
        QVERIFY(m_dir.isValid());
    }
    // Runs before every test function and every data row. The order follows the dependencies: the
    // server before the store that attaches to it, and storage, network and analytics before the
    // holder.
    void init() {
        m_server = pylo::test::startStandin(m_certs);
        m_store = SessionStore{};
        // Session 1 is the one the account keeps when all others are revoked, so it plays the
        // current device. The three differ in name, which is all that shown looks at.
        m_store.sessions = Json::array({SessionStore::session(1, "Рабочий ПК", "desktop", "Windows 11"),
                                        SessionStore::session(2, "Телефон", "mobile", "Android 14"),
                                        SessionStore::session(3, "Планшет", "ipad", "iOS")});
        m_store.attach(*m_server);
        m_net = std::make_shared<repo_test::SwitchableNetworkInfo>();
        m_storage = std::make_shared<repo_test::CountingStorage>(m_dir.filePath(QString::number(++m_n)));
        m_storage->initDatabase(QStringLiteral("7"));
        m_analytics = std::make_shared<auth_test::RecordingAnalytics>();
        // The locator is shared by the whole process, so the registration lasts beyond this test
        // until cleanup resets it. The test keeps its own pointer to read the records afterwards.
        pylo::core::getIt().registerSingleton<AnalyticsRepository>(m_analytics);
        m_bloc = makeBloc();
    }
    // Takes things down in the reverse direction: the holder is closed and released before the
    // storage and the server its repository works with.
    void cleanup() {
        // aClosedHolderTakesNoLateAnswer has already closed the holder by this point, so closing
        // must tolerate a second call.
        m_bloc->close();
        m_bloc.reset();
        pylo::core::getIt().reset();
        // Closing is asynchronous, so it is awaited while the storage object is still held.
        // Releasing the pointer first would leave nothing to finish the close on.
        pylo::test::await(m_storage->closeDatabase());
        m_storage.reset();
        m_server.reset();
    }

    // One road of the holder per row: what the server holds and answers, what the user does,
    // and what the page shows after each step.
    void sessionsStateMachine_data() {
        // setup names one condition that sessionsStateMachine puts in place before the first step;
        // an empty text leaves everything working and online.
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QStringList>("steps");
        // Runs parallel to steps, one entry for each. The steps "heal" and "offline" only change
        // the surroundings and are never compared, so they carry an empty text to keep the indexes
        // aligned.
        QTest::addColumn<QStringList>("shownAfter");
        QTest::addColumn<QStringList>("recorded");
        // Counts the list requests that reach the server over the whole row. This is how a reload
        // is told from a list edited locally: a load followed by a successful revoke gives 2.
        QTest::addColumn<int>("listRequests");
        QTest::newRow("load") << "" << QStringList{"load"} << QStringList{"loaded: Рабочий ПК, Телефон, Планшет"}
                              << QStringList{} << 1;
        QTest::newRow("the server has none")
            << "empty" << QStringList{"load"} << QStringList{"loaded: "} << QStringList{} << 1;
        // The first load fails and the second succeeds, each with a request of its own, hence 2.
        // The error shown is the server's message.
        QTest::newRow("the server fails, then answers on Повторить")
            << "listFails" << QStringList{"load", "heal", "load"}
            << QStringList{"error: Сервис сессий недоступен", "", "loaded: Рабочий ПК, Телефон, Планшет"} << QStringList{}
            << 2;
        // The connection is checked before anything is sent, so the server sees 0 requests and the
        // message is the repository's own.
        QTest::newRow("offline") << "offline" << QStringList{"load"}
                                 << QStringList{"error: Нет подключения к интернету для загрузки сессий"} << QStringList{}
                                 << 0;
        QTest::newRow("revoke one") << "" << QStringList{"load", "revoke 2"}
                                    << QStringList{"loaded: Рабочий ПК, Телефон, Планшет", "loaded: Рабочий ПК, Планшет"}
                                    << QStringList{R"(session_revoked {"session_id":2,"all_other":false})"} << 2;
        // A refused revoke leaves no analytics record, and the count stays at the 1 request of the
        // first load.
        QTest::newRow("a failed revoke shows its message and does not reload")
            << "revokeFails" << QStringList{"load", "revoke 2"}
            << QStringList{"loaded: Рабочий ПК, Телефон, Планшет", "error: Нельзя завершить этот сеанс"} << QStringList{}
            << 1;
        // The record carries no session_id here, unlike the one for a single session, because the
        // request concerns no particular one.
        QTest::newRow("revoke all others") << "" << QStringList{"load", "revokeAll"}
                                           << QStringList{"loaded: Рабочий ПК, Телефон, Планшет", "loaded: Рабочий ПК"}
                                           << QStringList{R"(session_revoked {"all_other":true})"} << 2;
        // The network goes only after a successful load, so the count stays at 1. The message is
        // worded for revoking, not for loading.
        QTest::newRow("revoke all offline") << "" << QStringList{"load", "offline", "revokeAll"}
                                            << QStringList{"loaded: Рабочий ПК, Телефон, Планшет", "",
                                                           "error: Нет подключения к интернету для отзыва всех сессий"}
                                            << QStringList{} << 1;
    }
    void sessionsStateMachine() {
        QFETCH(QString, setup);
        QFETCH(QStringList, steps);
        QFETCH(QStringList, shownAfter);
        if (setup == QLatin1String("empty"))
            m_store.sessions = Json::array();
        m_store.listFails = setup == QLatin1String("listFails");
        m_store.revokeFails = setup == QLatin1String("revokeFails");
        m_net->online = setup != QLatin1String("offline");
        QCOMPARE(shown(*m_bloc), QStringLiteral("loading")); // the initial state counts as loading
        QStringList seen;
        // Collects every state the holder announces, not just the last one, so that an extra state
        // in between can be noticed.
        const QMetaObject::Connection watching =
            connect(m_bloc.get(), &pylo::core::StateHolderBase::stateChanged, this, [&] { seen << shown(*m_bloc); });

        for (qsizetype i = 0; i < steps.size(); ++i) {
            const QString step = steps[i];
            // Skips the comparison below, since no operation is started and the holder announces
            // nothing.
            if (step == QLatin1String("heal")) {
                m_store.listFails = false;
                continue;
            }
            if (step == QLatin1String("offline")) {
                m_net->online = false;
                continue;
            }
            // The "revoke " prefix includes its space, and "revokeAll" is matched before it, so
            // the two cannot be confused. For "revoke 2", mid(7) drops the seven characters of the
            // prefix and leaves "2" as the session's id.
            if (step == QLatin1String("load"))
                m_bloc->load();
            else if (step == QLatin1String("revokeAll"))
                m_bloc->revokeAllOtherSessions();
            else if (step.startsWith(QLatin1String("revoke ")))
                m_bloc->revokeSession(step.mid(7).toLongLong());
            // Every operation shows the loading state first, then its outcome.
            QCOMPARE(settled(), shownAfter[i]);
            // Exactly two states are allowed for each step. A revoke and the reload after it must
            // therefore look like one operation: a list shown between them, or a second loading
            // state, would fail here. The extra parentheses keep the commas in the braces from
            // splitting the macro's arguments.
            QCOMPARE(seen, (QStringList{QStringLiteral("loading"), shownAfter[i]}));
            seen.clear();
        }
        // The slot writes to the local list, while the holder lives on until cleanup closes it.
        // Cutting the connection here keeps a later state change from reaching a list that is
        // gone.
        disconnect(watching);
        QTEST(m_analytics->texts(), "recorded");
        QTEST(m_server->count("GET", QStringLiteral("/api/users/sessions")), "listRequests");
    }

    // Checks the request itself, which the state machine rows cannot see: a wrong id would there
    // show only as a wrong list.
    void revokeSendsTheSessionsId() {
        m_bloc->load();
        settled();
        m_bloc->revokeSession(3);
        settled();
        const QList<ReceivedRequest> received = m_server->received();
        // The list holds requests in general, the session lists among them, so the revoke is
        // looked up by its path and not by its position.
        const auto revoke = std::find_if(received.begin(), received.end(), [](const ReceivedRequest &r) {
            return r.path == QLatin1String("/api/users/sessions/revoke");
        });
        QVERIFY(revoke != received.end());
        // The whole body is compared, so the id has to be a JSON number and no other field may be
        // sent.
        QCOMPARE(QString::fromStdString(revoke->jsonBody().dump()), QStringLiteral(R"({"session_id":3})"));
    }

    // Closes the holder right after the load has started, with the answer still to come.
    void aClosedHolderTakesNoLateAnswer() {
        m_bloc->load();
        m_bloc->close();
        // Waiting for the request to arrive shows that the load was really under way. The holder
        // must then still be in its loading state, neither loaded nor in error.
        QVERIFY(spinUntil([this] { return m_server->count("GET", QStringLiteral("/api/users/sessions")) == 1; }));
        QVERIFY(m_bloc->loading());
    }

    // The holder was built by init while a repository was registered; emptying the locator beneath
    // it must cost only the record, not the revoke or the reload.
    void recordingWithoutARepositoryStillReloads() {
        pylo::core::getIt().reset(); // nothing registered: the record is skipped
        m_bloc->load();
        settled();
        m_bloc->revokeSession(2);
        QCOMPARE(settled(), QStringLiteral("loaded: Рабочий ПК, Планшет"));
    }

    void osLabel_data() {
        QTest::addColumn<QString>("deviceType");
        // A missing, an empty and an "Unknown" system are three different inputs that must lead to
        // the same fallback on the device type.
        QTest::addColumn<std::optional<QString>>("os");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("icon");
        const std::optional<QString> none;
        QTest::newRow("an OS") << "desktop" << std::optional<QString>("Windows 11") << "Windows 11"
                               << "desktop";
        QTest::newRow("Unknown OS: the type, capitalised") << "desktop" << std::optional<QString>("Unknown") << "Desktop"
                                                           << "desktop";
        QTest::newRow("UNKNOWN in any case") << "mobile" << std::optional<QString>("UNKNOWN") << "Mobile"
                                             << "phone";
        QTest::newRow("empty OS") << "tablet" << std::optional<QString>("") << "Tablet"
                                  << "tablet";
        // With neither value the label stays empty, so capitalising the type has to cope with a
        // text that has no first letter.
        QTest::newRow("no OS, no type") << "" << none << ""
                                        << "deviceOther";
        QTest::newRow("an iPad on iOS is a phone (the OS rule comes first)")
            << "ipad" << std::optional<QString>("iOS") << "iOS"
            << "phone";
        // Only the first letter is raised and the rest is kept, so "iPad" becomes "IPad". The type
        // is recognised whatever its case: the row above writes "ipad".
        QTest::newRow("an iPad without OS is a tablet") << "iPad" << none << "IPad"
                                                        << "tablet";
        QTest::newRow("iphone") << "iPhone 15" << none << "IPhone 15"
                                << "phone";
        QTest::newRow("android type") << "android" << none << "Android"
                                      << "phone";
        // The type says nothing useful here, so the icon comes from the system alone. The name is
        // matched as a part of the text, since a version follows it.
        QTest::newRow("android OS") << "device" << std::optional<QString>("Android 14") << "Android 14"
                                    << "phone";
        QTest::newRow("mac type") << "macbook" << none << "Macbook"
                                  << "desktop";
        QTest::newRow("windows type") << "Windows PC" << none << "Windows PC"
                                      << "desktop";
        QTest::newRow("mac OS") << "laptop" << std::optional<QString>("macOS 14") << "macOS 14"
                                << "desktop";
        QTest::newRow("windows OS") << "browser" << std::optional<QString>("Windows 10") << "Windows 10"
                                    << "desktop";
        // Label and icon are decided separately: an unfamiliar system is still shown by name while
        // its icon falls back to the general one.
        QTest::newRow("something else") << "smart tv" << std::optional<QString>("Tizen") << "Tizen"
                                        << "deviceOther";
        // Capitalising must work beyond Latin letters: "ноутбук" becomes "Ноутбук".
        QTest::newRow("a Cyrillic type") << "ноутбук" << none << "Ноутбук"
                                         << "deviceOther";
    }
    void osLabel() {
        QFETCH(QString, deviceType);
        QFETCH(std::optional<QString>, os);
        UserSession session;
        session.deviceName = QStringLiteral("Устройство");
        session.deviceType = deviceType;
        session.os = os;
        QTEST(sessionOsLabel(session), "label");
        QTEST(deviceIconName(deviceIconKind(deviceType, os)), "icon");
    }

    // The name contains "%1", which is also Qt's placeholder. It must come through as plain text,
    // so the name may not be used as a template for a later arg call.
    void revokeQuestionQuotesTheName() {
        QCOMPARE(revokeSessionQuestion(QStringLiteral("Ноутбук %1")),
                 QStringLiteral("Вы уверены, что хотите завершить сеанс на устройстве \"Ноутбук %1\"?"));
    }

    void minutesWord_data() {
        QTest::addColumn<int>("minutes");
        QTest::addColumn<QString>("word");
        // The last digit picks the form: 1 gives "минуту", 2 to 4 give "минуты", the rest "минут".
        // The last two digits 11 to 14 are an exception and give "минут". So 121 ends in 21 and
        // gives "минуту", while 111 ends in 11 and gives "минут".
        const std::pair<int, const char *> rows[] = {
            {1, "минуту"},  {2, "минуты"},   {3, "минуты"},  {4, "минуты"},  {5, "минут"},    {11, "минут"},  {12, "минут"},
            {14, "минут"},  {15, "минут"},   {19, "минут"},  {20, "минут"},  {21, "минуту"},  {22, "минуты"}, {25, "минут"},
            {100, "минут"}, {101, "минуту"}, {111, "минут"}, {112, "минут"}, {121, "минуту"}, {0, "минут"}};
        // The number itself names the row, so a failure points at its input.
        for (const auto &[m, w] : rows)
            QTest::addRow("%d", m) << m << QString::fromUtf8(w);
    }
    void minutesWord() {
        QFETCH(int, minutes);
        // The qualified name is required: inside this class a plain minutesWord would mean the
        // test slot of the same name.
        QTEST(pylo::hub::minutesWord(minutes), "word");
    }

    void notificationPreferencesLoad_data() {
        QTest::addColumn<QVariantMap>("stored");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("subtitle");
        QTest::newRow("an empty store: the defaults") << QVariantMap{}
                                                      << "NotificationsSettingsState(master: true, quiet: false "
                                                         "22:00-07:00, reminder: true 15 min, digest: true 07:30)"
                                                      << "За 15 минут до начала пары";
        // Every value shown differs from its default in the row above, so a key that is not read
        // shows up in the text. The 21 minutes also check that the subtitle picks its word by the
        // number.
        QTest::newRow("a filled store")
            << QVariantMap{{"notif_master_enabled", false},        {"notif_quiet_enabled", true},
                           {"notif_quiet_start", "23:00"},         {"notif_quiet_end", "06:30"},
                           {"notif_pair_reminder_enabled", false}, {"notif_pair_minutes", 21},
                           {"notif_daily_digest_enabled", false},  {"notif_daily_digest_time", "08:05"}}
            << "NotificationsSettingsState(master: false, quiet: true 23:00-06:30, reminder: false 21 min, digest: false "
               "08:05)"
            << "За 21 минуту до начала пары";
    }
    void notificationPreferencesLoad() {
        QFETCH(QVariantMap, stored);
        QTemporaryDir prefsDir;
        const QString file = prefsDir.filePath(QStringLiteral("preferences.json"));
        {
            // The writer goes out of scope before the cubit's own store opens the same path, so
            // the values can reach the cubit only through the file.
            pylo::core::SettingsPreferencesStore writer(file);
            for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
                // The stored type matters, as each kind is written by its own setter. The literals
                // in the rows decide it: false becomes a bool, 21 an int and "23:00" a string.
                if (it->typeId() == QMetaType::Bool)
                    writer.setBool(it.key(), it->toBool());
                else if (it->typeId() == QMetaType::Int)
                    writer.setInt(it.key(), it->toInt());
                else
                    writer.setString(it.key(), it->toString());
            }
        }
        auto api = std::make_shared<CountingNotificationApi>();
        api->fails = true; // the server's settings are not used: a failure changes nothing
        NotificationsSettingsCubit cubit(api, std::make_shared<pylo::core::SettingsPreferencesStore>(file), nullptr);
        pylo::test::await(cubit.loadSettings());
        QTEST(cubit.state().textForm(), "state");
        QTEST(cubit.pairReminderSubtitle(), "subtitle");
        QCOMPARE(api->asked, 1);
    }

    // Each setter writes its key to the store the notification service reads, then shows it.
    void notificationSetters_data() {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        // The setter's name serves both as the row's name and as the method invoked at run time.
        const auto row = [](const char *call, const char *key, QVariant value) {
            QTest::newRow(call) << QString::fromLatin1(call) << QString::fromLatin1(key) << value;
        };
        // Each value has to differ from the default, for example master true to false or minutes
        // 15 to 200. A setter given the current value announces nothing, and the expected single
        // change would not come.
        row("toggleMasterNotifications", "notif_master_enabled", false);
        row("toggleQuietHours", "notif_quiet_enabled", true);
        row("togglePairReminder", "notif_pair_reminder_enabled", false);
        row("setPairReminderMinutes", "notif_pair_minutes", 200);
        row("toggleAuditoryChange", "notif_auditory_change_enabled", false);
        row("togglePairCancellation", "notif_pair_cancellation_enabled", false);
        row("toggleDailyDigest", "notif_daily_digest_enabled", false);
        row("setDailyDigestTime", "notif_daily_digest_time", QStringLiteral("06:45"));
        row("toggleExamsSchedule", "notif_exams_schedule_enabled", false);
        row("toggleAppNews", "notif_app_news_enabled", false);
        row("toggleSecurityAlerts", "notif_security_alerts_enabled", false);
        row("toggleAdminBroadcast", "notif_admin_broadcast_enabled", false);
    }
    void notificationSetters() {
        QFETCH(QString, call);
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        QTemporaryDir prefsDir;
        const QString file = prefsDir.filePath(QStringLiteral("preferences.json"));
        auto prefs = std::make_shared<pylo::core::SettingsPreferencesStore>(file);
        NotificationsSettingsCubit cubit(std::make_shared<CountingNotificationApi>(), prefs, nullptr);
        pylo::test::await(cubit.loadSettings());
        // Attached only after the load has been awaited, so the states announced by loading are
        // not counted with the setter's own.
        QSignalSpy changed(&cubit, &pylo::core::StateHolderBase::stateChanged);
        const QByteArray method = call.toLatin1();
        bool invoked = false;
        // The setter is found by name through the meta-object, and the argument's type has to
        // match its signature. An unknown name or a wrong type gives false, which the check below
        // turns into a failure.
        if (value.typeId() == QMetaType::Bool)
            invoked = QMetaObject::invokeMethod(&cubit, method.constData(), Q_ARG(bool, value.toBool()));
        else if (value.typeId() == QMetaType::Int)
            invoked = QMetaObject::invokeMethod(&cubit, method.constData(), Q_ARG(int, value.toInt()));
        else
            invoked = QMetaObject::invokeMethod(&cubit, method.constData(), Q_ARG(QString, value.toString()));
        QVERIFY(invoked);
        QCOMPARE(changed.count(), 1);
        // What the next start of the program reads.
        pylo::core::SettingsPreferencesStore reread(file);
        // Each fallback is a value that cannot pass: the opposite bool, -1, or an empty text. A
        // missing key therefore fails like a wrong one; for an expected false, the fallback is
        // true.
        const QVariant storedValue =
            value.typeId() == QMetaType::Bool  ? QVariant(reread.getBool(key).value_or(!value.toBool()))
            : value.typeId() == QMetaType::Int ? QVariant(int(reread.getInt(key).value_or(-1)))
                                               : QVariant(reread.getString(key).value_or(QString()));
        QCOMPARE(storedValue, value);
        // The matching property shows it.
        const QMetaObject *meta = cubit.metaObject();
        bool found = false;
        // Starting at propertyOffset limits the search to properties the cubit's class declares
        // itself, leaving out inherited ones such as objectName.
        for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
            const QMetaProperty property = meta->property(i);
            if (property.read(&cubit) == value &&
                QString::fromLatin1(property.name()) != QLatin1String("pairReminderSubtitle"))
                found = true;
        }
        QVERIFY2(found, "no property shows the new value");
        // The same value again is not a new state.
        if (value.typeId() == QMetaType::Bool)
            QMetaObject::invokeMethod(&cubit, method.constData(), Q_ARG(bool, value.toBool()));
        QCOMPARE(changed.count(), 1);
    }

    void quietHoursReachTheNotificationService() {
        QTemporaryDir prefsDir;
        auto prefs = std::make_shared<pylo::core::SettingsPreferencesStore>(prefsDir.filePath(QStringLiteral("p.json")));
        NotificationsSettingsCubit cubit(std::make_shared<CountingNotificationApi>(), prefs, nullptr);
        // No loadSettings comes first: the setters must work on a cubit that still holds its
        // defaults.
        cubit.toggleQuietHours(true);
        cubit.setQuietHoursInterval(QStringLiteral("23:00"), QStringLiteral("06:30"));
        QCOMPARE(cubit.quietHoursStart(), QStringLiteral("23:00"));
        QCOMPARE(cubit.quietHoursEnd(), QStringLiteral("06:30"));
        // Read from the shared store and not from the cubit, so this checks the keys and the time
        // format that both sides have to agree on.
        const QuietHours quiet = readQuietHours(*prefs);
        QVERIFY(quiet.enabled);
        // The interval 23:00 to 06:30 crosses midnight, so 00:15 lies inside although it is
        // earlier than the start. The end minute still belongs to it: 06:30 is quiet, 06:31 is
        // not, and 22:59 is just before the start.
        QVERIFY(quietHoursInForce(quiet, QTime(0, 15)));
        QVERIFY(quietHoursInForce(quiet, QTime(6, 30)));
        QVERIFY(!quietHoursInForce(quiet, QTime(6, 31)));
        QVERIFY(!quietHoursInForce(quiet, QTime(22, 59)));
    }

    void switchingNotificationsOnAsksForPermission_data() {
        QTest::addColumn<bool>("platformFails");
        QTest::newRow("granted") << false;
        QTest::newRow("a failing platform is swallowed") << true;
    }
    void switchingNotificationsOnAsksForPermission() {
        QFETCH(bool, platformFails);
        QTemporaryDir prefsDir;
        auto prefs = std::make_shared<pylo::core::SettingsPreferencesStore>(prefsDir.filePath(QStringLiteral("p.json")));
        auto platform = std::make_shared<CountingPlatform>();
        platform->fails = platformFails;
        auto service = std::make_shared<NotificationService>(platform, prefs, nullptr);
        NotificationsSettingsCubit cubit(std::make_shared<CountingNotificationApi>(), prefs, service);
        // Master is on by default, so it is switched off first to make the later switch a real
        // change. Switching off must not touch the platform, hence the 0.
        cubit.toggleMasterNotifications(false);
        QCOMPARE(platform->initializations, 0);
        cubit.toggleMasterNotifications(true);
        // The setter does not hand back a task to await, so the test waits for the platform's
        // counter. It rises even when the set-up then throws.
        QVERIFY(spinUntil([&] { return platform->initializations == 1; }));
        // The user's choice stands in both rows: a failed set-up does not switch notifications
        // back off.
        QVERIFY(cubit.isNotificationsEnabled());
    }

    // The reminder dialog: a sequence of edits → the field, the slider, the unit word, the
    // chip that is on and what "Сохранить" would store.
    void reminderDialog_data() {
        QTest::addColumn<int>("stored");
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("slider");
        QTest::addColumn<QString>("word");
        QTest::addColumn<int>("saved"); // -1: the dialog stays open
        QTest::newRow("opens on the stored time") << 15 << QStringList{} << "15" << 15 << "минут" << 15;
        // The slider ends at 180, but the field and the saved value keep the full 600, so opening
        // and saving the dialog does not shorten a stored time.
        QTest::newRow("a stored time above the slider") << 600 << QStringList{} << "600" << 180 << "минут" << 600;
        QTest::newRow("typing 200 moves the slider to its end")
            << 15 << QStringList{"type 200"} << "200" << 180 << "минут" << 200;
        // A typed 200 still pulls the slider to its end, while 400 no longer moves it: it stays at
        // the 30 typed before. The field alone decides what is saved.
        QTest::newRow("typing 400 leaves the slider")
            << 15 << QStringList{"type 30", "type 400"} << "400" << 30 << "минут" << 400;
        QTest::newRow("1500 is refused") << 15 << QStringList{"type 1500"} << "1500" << 15 << "минут" << -1;
        // The unit word follows the field and not the slider: the slider stays at 21, which would
        // need "минуту", but the empty field gives "минут".
        QTest::newRow("an empty field is refused") << 21 << QStringList{"type "} << "" << 21 << "минут" << -1;
        QTest::newRow("zero is refused") << 15 << QStringList{"type 0"} << "0" << 15 << "минут" << -1;
        QTest::newRow("the chip for 45") << 15 << QStringList{"chip 45"} << "45" << 45 << "минут" << 45;
        // The slider delivers fractions while the dialog keeps whole minutes, so 21.4 becomes 21
        // in the field, the slider and the saved value alike.
        QTest::newRow("the slider writes the field") << 15 << QStringList{"slide 21.4"} << "21" << 21 << "минуту" << 21;
        QTest::newRow("typing 22") << 15 << QStringList{"type 22"} << "22" << 22 << "минуты" << 22;
    }
    void reminderDialog() {
        QFETCH(int, stored);
        QFETCH(QStringList, actions);
        ReminderDialogModel model;
        model.reset(stored);
        for (const QString &action : actions) {
            // Takes everything after the first space. For "type " that is an empty text, which is
            // how a row clears the field.
            const QString arg = action.section(QLatin1Char(' '), 1);
            if (action.startsWith(QLatin1String("type")))
                model.textEdited(arg);
            else if (action.startsWith(QLatin1String("chip")))
                model.chipSelected(arg.toInt());
            else if (action.startsWith(QLatin1String("slide")))
                model.sliderMoved(arg.toDouble());
        }
        QTEST(model.fieldText(), "field");
        QTEST(model.sliderValue(), "slider");
        QTEST(model.unitWord(), "word");
        QTEST(model.valueToSave(), "saved");
    }

    // What the About page does with each state of the update holder.
    void aboutUpdateReactions_data() {
        QTest::addColumn<UpdateStates>("state");
        QTest::addColumn<bool>("checking");
        QTest::addColumn<QString>("snack"); // "" for none; "!" marks the error colour
        QTest::newRow("before any check") << UpdateStates(UpdateInitial{}) << false << "";
        QTest::newRow("checking") << UpdateStates(CheckingUpdates{}) << true << "";
        QTest::newRow("a manual check finds nothing")
            << UpdateStates(UpdateNotAvailable{true}) << false << "У вас установлена последняя версия приложения";
        QTest::newRow("the hourly check finds nothing") << UpdateStates(UpdateNotAvailable{false}) << false << "";
        QTest::newRow("a manual check finds a release: the root's dialog, none here")
            << UpdateStates(UpdateAvailable{QStringLiteral("3.2.0"), true}) << false << "";
        QTest::newRow("a manual check fails")
            << UpdateStates(UpdateError{QStringLiteral("Нет подключения к интернету"), true}) << false
            << "!Нет подключения к интернету";
        QTest::newRow("the hourly check fails") << UpdateStates(UpdateError{QStringLiteral("x"), false}) << false << "";
    }
    void aboutUpdateReactions() {
        QFETCH(UpdateStates, state);
        // The two collaborators are null because this test only feeds a finished reading into the
        // model and starts no check of its own.
        AboutViewModel model(nullptr, nullptr, QUrl(QStringLiteral("https://web.test")));
        QSignalSpy snacks(&model, &AboutViewModel::snackRequested);
        // The state goes through the same two stages as on the page: it is reduced to a plain
        // reading first, then the model turns that into the row's text and perhaps a snack.
        model.applyUpdateView(readAboutUpdateView(state));
        QTEST(model.checkingUpdates(), "checking");
        QCOMPARE(model.updateRowText(), model.checkingUpdates() ? QStringLiteral("Проверка обновлений...")
                                                                : QStringLiteral("Проверить обновления"));
        QFETCH(QString, snack);
        if (snack.isEmpty()) {
            QCOMPARE(snacks.count(), 0);
        } else {
            QCOMPARE(snacks.count(), 1);
            // The "!" belongs to the table only. It is cut off before the text is compared and
            // selects the expected kind and the second argument.
            const bool error = snack.startsWith(QLatin1Char('!'));
            QCOMPARE(snacks[0][0].toString(), error ? snack.mid(1) : snack);
            QCOMPARE(snacks[0][2].toInt(), error ? int(SnackBarHost::Error) : int(SnackBarHost::Info));
            QCOMPARE(snacks[0][1].toInt(), error ? 4000 : 2000);
        }
    }

    void aboutLinks_data() {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QStringList>("links");
        // The bare address gains a closing slash, and the other two links are built beneath it.
        QTest::newRow("site") << "https://pylo.example"
                              << QStringList{"https://pylo.example/", "https://pylo.example/articles/?id=_user-agreement",
                                             "https://pylo.example/privacy"};
        // The path "/hub/" must be kept in front of each link and its slash not doubled. Resolving
        // "/privacy" against the base would drop "hub" and point at the site's root.
        QTest::newRow("under a path, with a slash")
            << "https://pylo.example/hub/"
            << QStringList{"https://pylo.example/hub/", "https://pylo.example/hub/articles/?id=_user-agreement",
                           "https://pylo.example/hub/privacy"};
        // Text without a scheme or host gives three empty links and not relative addresses made
        // from it.
        QTest::newRow("no site") << "not a site" << QStringList{"", "", ""};
    }
    void aboutLinks() {
        QFETCH(QString, base);
        AboutViewModel model(nullptr, nullptr, QUrl(base));
        QTEST((QStringList{model.siteUrl().toString(), model.agreementUrl().toString(), model.privacyUrl().toString()}),
              "links");
    }
};

// Runs the tests on a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TstSettingsBloc)
#include "tst_settings_bloc.moc"
