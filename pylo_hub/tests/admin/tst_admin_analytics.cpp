// The local analytics dashboard's figures: the aggregation over rows with a fixed "now" (user
// counts from two keys, response-time means, platform strings, error grouping and truncation,
// feature buckets), the demonstration set only for a period without events, calendar days, and
// the repository over a real analytics database file (period filter, clearing).
#include <QtTest>

#include <QTemporaryDir>
#include <QTimeZone>

#include "data/datasources/local/analytics/analytics_dao.h"
#include "data/datasources/local/analytics/analytics_database.h"
#include "data/repositories/local_admin_analytics_repository_impl.h"
#include "test_await.h"

using pylo::hub::AdminAnalyticsData;
using pylo::hub::AnalyticsEvent;
using pylo::hub::LocalAdminAnalyticsRepositoryImpl;
using Repo = LocalAdminAnalyticsRepositoryImpl;

namespace {

// Passed to aggregate() as the host; the first demonstration error must carry it in its text.
const QString kHost = QStringLiteral("api.pylo.test");
// Given to aggregate() as the present moment, so the expected dates and counts do not depend on
// the day the tests run.
const QDateTime kNow(QDate(2026, 3, 10), QTime(15, 0));

// Rows made with the defaults share user u1 and install i1 and so count as one user, however many
// there are. A test of user counts passes its own ids, with std::nullopt for an event without a
// user.
AnalyticsEvent row(const QString &name, const QDateTime &ts, const QString &props = QStringLiteral("{}"),
                   std::optional<QString> userId = QStringLiteral("u1"), const QString &install = QStringLiteral("i1")) {
    AnalyticsEvent e;
    e.eventUuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    e.name = name;
    e.clientTs = ts;
    e.propsJson = props;
    e.userId = std::move(userId);
    e.installUuid = install;
    e.sessionId = QStringLiteral("s1");
    e.status = QStringLiteral("pending");
    return e;
}

// One minute before kNow is 14:59 of the same day, so the row belongs to the last point of a
// series.
AnalyticsEvent today(const QString &name, const QString &props = QStringLiteral("{}")) {
    return row(name, kNow.addSecs(-60), props);
}

// Collects the daily counts into one list, so a single comparison checks both their values and the
// length of the series.
QList<qint64> daus(const AdminAnalyticsData &d) {
    QList<qint64> out;
    for (const auto &p : d.dauWauMau)
        out << p.dau;
    return out;
}

} // namespace

// Qt Test runs the private slots as tests; a slot ending in _data fills a table, and its namesake
// runs once for each row. A failing QVERIFY or QCOMPARE leaves the slot at once, so a size check
// placed first protects the indexing after it.
class AdminAnalyticsTest : public QObject {
    Q_OBJECT

private slots:
    void emptyPeriodGivesTheDemonstrationSet() {
        // No rows at all is the simplest way to an empty period; the 30 days asked for give a
        // series of 14 points.
        const AdminAnalyticsData d = Repo::aggregate({}, kNow, 30, kHost);
        QVERIFY(d.isDemonstration);
        QCOMPARE(d.generatedAt, kNow);
        // The pattern 2, 1, 3 repeats and stops after 14 values. The extra parentheses keep the
        // commas inside the braces from being read as further macro arguments.
        QCOMPARE(daus(d), (QList<qint64>{2, 1, 3, 2, 1, 3, 2, 1, 3, 2, 1, 3, 2, 1}));
        // The weekly and monthly figures are fixed offsets from the daily one: a day with 3 users
        // has 5 for the week and 10 for the month.
        for (const auto &p : d.dauWauMau) {
            QCOMPARE(p.wau, p.dau + 2);
            QCOMPARE(p.mau, p.dau + 7);
        }
        QCOMPARE(d.dauWauMau.last().date, kNow);
        // The series ends at its lowest values: schedule falls from 386 to 320, news from 254 to
        // 210 and login from 525 to 450.
        QCOMPARE(d.ttucTrend.last().scheduleMs, std::optional<qint64>(320));
        QCOMPARE(d.ttucTrend.last().newsMs, std::optional<qint64>(210));
        QCOMPARE(d.ttucTrend.last().loginMs, std::optional<qint64>(450));
        QCOMPARE(d.ttucTrend.first().scheduleMs, std::optional<qint64>(386));
        QCOMPARE(d.ttucTrend.first().newsMs, std::optional<qint64>(254));
        QCOMPARE(d.ttucTrend.first().loginMs, std::optional<qint64>(525));
        // The last number is the total of the others: 12 + 18 + 2 = 32.
        QCOMPARE(d.platforms, (pylo::hub::PlatformBreakdown{12, 18, 2, 32}));
        QCOMPARE(d.topErrors.size(), 3);
        QCOMPARE(d.topErrors[0].message, QStringLiteral("SocketException: Connection refused (api.pylo.test)"));
        // 35 minutes before kNow is 14:25, so the demonstration times move with the given moment
        // and not with the real clock.
        QCOMPARE(d.topErrors[0].lastSeen, kNow.addSecs(-35LL * 60));
        QCOMPARE(d.topErrors[2].category, QStringLiteral("ui_crash"));
        QList<qint64> counts;
        for (const auto &f : d.featureAdoption)
            counts << f.count;
        // The features come in falling order of use, with the timetable first at 45.
        QCOMPARE(counts, (QList<qint64>{45, 22, 14, 10, 8, 5, 3}));
        QCOMPARE(d.featureAdoption.first().label, QStringLiteral("Расписание"));
    }

    // The series has one point per day asked for, with an upper limit of 14 and a lower limit of
    // 0: 7 gives 7, 30 gives 14 and -3 gives an empty series.
    void seriesLength_data() {
        QTest::addColumn<int>("days");
        QTest::addColumn<int>("points");
        QTest::newRow("week") << 7 << 7;
        QTest::newRow("month is cut to two weeks") << 30 << 14;
        QTest::newRow("zero") << 0 << 0;
        QTest::newRow("negative") << -3 << 0;
    }
    void seriesLength() {
        QFETCH(int, days);
        QFETCH(int, points);
        // Runs each length once without rows and once with an event, so the limits are checked
        // with and without input.
        for (const QList<AnalyticsEvent> &rows : {QList<AnalyticsEvent>{}, QList<AnalyticsEvent>{today("app_launch")}}) {
            const AdminAnalyticsData d = Repo::aggregate(rows, kNow, days, kHost);
            QCOMPARE(d.dauWauMau.size(), points);
            QCOMPARE(d.ttucTrend.size(), points);
        }
    }

    // Measured figures are never topped up with invented ones.
    void realEventsShowOnlyWhatWasMeasured() {
        const AdminAnalyticsData d = Repo::aggregate({today("app_launch")}, kNow, 30, kHost);
        // A single event in the period is enough to leave the demonstration set, even though it
        // carries no platform, error or response time.
        QVERIFY(!d.isDemonstration);
        const auto &last = d.dauWauMau.last();
        QCOMPARE((QList<qint64>{last.dau, last.wau, last.mau}), (QList<qint64>{1, 1, 1}));
        // Each point looks back from its own day, so an event of today adds nothing to yesterday's
        // weekly or monthly count.
        const auto &yesterday = d.dauWauMau[d.dauWauMau.size() - 2];
        QCOMPARE((QList<qint64>{yesterday.dau, yesterday.wau, yesterday.mau}), (QList<qint64>{0, 0, 0}));
        // No response time was measured: none is given, not a measured-looking 0 ms.
        QCOMPARE(d.ttucTrend.last(), (pylo::hub::TtucTrendPoint{kNow, std::nullopt, std::nullopt, std::nullopt}));
        // The event has empty props, so it names no platform and is left out of the total as well.
        QCOMPARE(d.platforms, (pylo::hub::PlatformBreakdown{0, 0, 0, 0}));
        QVERIFY(d.topErrors.isEmpty());
        // The features are still listed when nothing was counted, with a share of 0 and no
        // division by a zero total.
        for (const auto &f : d.featureAdoption) {
            QCOMPARE(f.count, 0);
            QCOMPARE(f.percent, 0.0);
        }
    }

    // The rows of two days ago give the keys u1, i2 and u1 again, so that day has 2 users although
    // three installs took part. Today's u3 shares install i1 with u1 and still counts as a
    // separate user, because the install is used only where the user id is absent.
    void usersAreKeyedByUserIdElseInstall() {
        const QDateTime twoDaysAgo = kNow.addDays(-2);
        const QList<AnalyticsEvent> rows{
            row("app_launch", twoDaysAgo, "{}", QStringLiteral("u1"), QStringLiteral("i1")),
            row("app_launch", twoDaysAgo, "{}", std::nullopt, QStringLiteral("i2")),
            row("app_launch", twoDaysAgo, "{}", QStringLiteral("u1"), QStringLiteral("i9")),
            row("news_opened", kNow.addSecs(-10), "{}", QStringLiteral("u3"), QStringLiteral("i1")),
        };
        const AdminAnalyticsData d = Repo::aggregate(rows, kNow, 7, kHost);
        // The last point is today, so the third from the end is two days back.
        const auto &twoBack = d.dauWauMau[d.dauWauMau.size() - 3];
        QCOMPARE(twoBack.dau, 2);
        QCOMPARE(twoBack.date.date(), kNow.date().addDays(-2));
        const auto &last = d.dauWauMau.last();
        QCOMPARE(last.dau, 1);
        QCOMPARE(last.wau, 3); // u1, i2 and u3 within the week
        QCOMPARE(last.mau, 3);
    }

    void responseTimeMeans_data() {
        QTest::addColumn<QStringList>("props");
        QTest::addColumn<qint64>("mean");
        // The numbers are cast because the column is declared as qint64, and Qt Test does not
        // accept a plain int for it.
        QTest::newRow("duration key") << QStringList{R"({"duration": 500})"} << qint64(500);
        // 12.5 is not a whole number and counts as 0, but its event stays in the divisor: (500 +
        // 0) / 2 = 250.
        QTest::newRow("a real number counts 0 and lowers the mean")
            << QStringList{R"({"duration": 500})", R"({"duration_ms": 12.5})"} << qint64(250);
        QTest::newRow("duration_ms before duration")
            << QStringList{R"({"duration_ms": 100, "duration": 900})"} << qint64(100);
        QTest::newRow("ms last") << QStringList{R"({"ms": 40})"} << qint64(40);
        // (301 + 302) / 2 = 301.5, which rounds up to 302.
        QTest::newRow("halves away from zero")
            << QStringList{R"({"duration_ms": 301})", R"({"duration_ms": 302})"} << qint64(302);
        // Broken text, an array and a number written as a string give 0 each, so the mean is 90 /
        // 4 = 22.5, rounded to 23.
        QTest::newRow("unreadable props count 0")
            << QStringList{"not json", R"([1,2])", R"({"duration_ms": "9"})", R"({"duration_ms": 90})"} << qint64(23);
    }
    void responseTimeMeans() {
        QFETCH(QStringList, props);
        QFETCH(qint64, mean);
        QList<AnalyticsEvent> rows;
        // The same props go to the schedule and the news events, so both means must come out equal
        // while login stays unmeasured.
        for (const QString &p : props) {
            rows << today("ttuc_schedule_ready", p) << today("ttuc_news_ready", p);
        }
        const AdminAnalyticsData d = Repo::aggregate(rows, kNow, 7, kHost);
        QCOMPARE(d.ttucTrend.last().scheduleMs, std::optional<qint64>(mean));
        QCOMPARE(d.ttucTrend.last().newsMs, std::optional<qint64>(mean));
        // Nothing measured the sign-in today, nor anything the days before: no figure, not 0.
        QCOMPARE(d.ttucTrend.last().loginMs, std::optional<qint64>());
        // The first of the seven points is six days back, where no event lies.
        QCOMPARE(d.ttucTrend.first().scheduleMs, std::optional<qint64>());
    }

    // Each row sends one event and names the counter it must raise. The cases fix three rules: the
    // text is compared without regard to case, a platform that is present but not recognised goes
    // to other, and an event without a readable platform is not counted at all.
    void platforms_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("props");
        QTest::addColumn<QList<qint64>>("counts"); // windows, android, other
        QTest::newRow("windows") << "session_start"
                                 << R"({"platform": "windows"})" << QList<qint64>{1, 0, 0};
        QTest::newRow("case does not matter") << "app_launch"
                                              << R"({"platform": "Win32"})" << QList<qint64>{1, 0, 0};
        // The device type is read as well, and "Desktop" counts as windows.
        QTest::newRow("desktop") << "session_start"
                                 << R"({"device_type": "Desktop"})" << QList<qint64>{1, 0, 0};
        QTest::newRow("android") << "session_start"
                                 << R"({"os": "android 14"})" << QList<qint64>{0, 1, 0};
        QTest::newRow("mobile") << "session_start"
                                << R"({"platform": "MOBILE"})" << QList<qint64>{0, 1, 0};
        QTest::newRow("unknown is other") << "session_start"
                                          << R"({"platform": "unknown"})" << QList<qint64>{0, 0, 1};
        // The number 5 is turned into the text "5", which matches no known platform and so counts
        // as other, not as missing.
        QTest::newRow("a number as text") << "session_start"
                                          << R"({"platform": 5})" << QList<qint64>{0, 0, 1};
        // The first key found decides: "linux" goes to other although os says windows.
        QTest::newRow("platform before os") << "session_start"
                                            << R"({"platform": "linux", "os": "windows"})" << QList<qint64>{0, 0, 1};
        QTest::newRow("no key counts nowhere") << "app_launch"
                                               << R"({"cold": true})" << QList<qint64>{0, 0, 0};
        QTest::newRow("unreadable counts nowhere") << "session_start"
                                                   << "{broken" << QList<qint64>{0, 0, 0};
        // The props are the same as in the first case, so it is the event name that keeps this one
        // out.
        QTest::newRow("other events do not count") << "schedule_loaded"
                                                   << R"({"platform": "windows"})" << QList<qint64>{0, 0, 0};
    }
    void platforms() {
        QFETCH(QString, name);
        QFETCH(QString, props);
        QFETCH(QList<qint64>, counts);
        const auto p = Repo::aggregate({today(name, props)}, kNow, 7, kHost).platforms;
        QCOMPARE((QList<qint64>{p.windows, p.android, p.other}), counts);
        // The total is 1 or 0 here, and an event that counts nowhere must not raise it.
        QCOMPARE(p.total, counts[0] + counts[1] + counts[2]);
    }

    // The cases pin the order in which a message is looked for: error, then message, then bloc,
    // and at last the event's own name. The names used also show which events count as errors:
    // bloc_error, api_error, crash and ui_crash.
    void errorMessages_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("props");
        QTest::addColumn<QString>("message");
        const QString sixty(60, QLatin1Char('a'));
        QTest::newRow("error first") << "bloc_error"
                                     << R"({"bloc": "NewsBloc", "error": "boom"})"
                                     << "boom";
        QTest::newRow("then message") << "api_error"
                                      << R"({"message": "m", "exception": "x"})"
                                      << "m";
        QTest::newRow("then bloc") << "bloc_error"
                                   << R"({"bloc": "NewsBloc"})"
                                   << "NewsBloc";
        // The error_type key is not used as a message, so the event's name stands in.
        QTest::newRow("none gives the name") << "crash"
                                             << R"({"error_type": "X"})"
                                             << "crash";
        QTest::newRow("unreadable gives the name") << "ui_crash"
                                                   << "]["
                                                   << "ui_crash";
        // A nested object is written as compact JSON, without the blanks of the input.
        QTest::newRow("an object as text") << "api_error"
                                           << R"({"error": {"a": 1}})"
                                           << R"({"a":1})";
        QTest::newRow("sixty stays whole") << "crash" << QStringLiteral(R"({"error": "%1"})").arg(sixty) << sixty;
        // The b after %1 makes 61 characters. The result keeps 57 of them and adds three dots,
        // which makes 60 again, the longest text that stays whole.
        QTest::newRow("sixty-one is cut") << "crash" << QStringLiteral(R"({"error": "%1b"})").arg(sixty)
                                          << QString(57, QLatin1Char('a')) + QStringLiteral("...");
        // Markup must come through unchanged, neither stripped nor escaped.
        QTest::newRow("html stays text") << "crash"
                                         << R"({"error": "<b>x</b>"})"
                                         << "<b>x</b>";
    }
    void errorMessages() {
        QFETCH(QString, name);
        QFETCH(QString, props);
        QFETCH(QString, message);
        const auto errors = Repo::aggregate({today(name, props)}, kNow, 7, kHost).topErrors;
        // Checked before the indexing below, which needs one group to exist.
        QCOMPARE(errors.size(), 1);
        QCOMPARE(errors[0].message, message);
        // The category is the event name, also where the message had to fall back to that name.
        QCOMPARE(errors[0].category, name);
    }

    // Fourteen rows form six groups, one more than are kept. Groups are ordered by falling count,
    // and those with equal counts keep the order in which they first appeared.
    void errorGroupsKeepFiveInStableOrder() {
        // Both texts have 61 characters and differ only in the last four, so cutting them to 57
        // makes them equal.
        const QString longA = QString(57, QLatin1Char('x')) + QStringLiteral("AAAA");
        const QString longB = QString(57, QLatin1Char('x')) + QStringLiteral("BBBB");
        QList<AnalyticsEvent> rows;
        // Counts down by one for each added row, so rows added later are also later in time: the
        // first lies 100 minutes before kNow and the last 87.
        int minute = 100;
        const auto add = [&](const QString &name, const QString &error, int times) {
            for (int i = 0; i < times; ++i)
                rows << row(name, kNow.addSecs(-60LL * minute--), QStringLiteral(R"({"error": "%1"})").arg(error));
        };
        add("bloc_error", "one", 1);
        add("api_error", "three-a", 3);
        add("bloc_error", "two", 2);
        add("crash", longA, 2);
        add("ui_crash", longB, 2); // the same 57 characters: one group of 4, category of the first
        add("api_error", "three-b", 3);
        // The sixth group ties with "one" at a count of 1 and is dropped, because "one" came
        // first.
        add("crash", "one-b", 1);
        const auto errors = Repo::aggregate(rows, kNow, 7, kHost).topErrors;
        QStringList order;
        // Joins message and count into one text, so a single list comparison checks the order, the
        // figures and the limit of five.
        for (const auto &e : errors)
            order << e.message + QLatin1Char('=') + QString::number(e.count);
        const QString cut = QString(57, QLatin1Char('x')) + QStringLiteral("...");
        // The cut text leads with 2 + 2 = 4, and "three-a" stands before "three-b" because its
        // rows were added first.
        QCOMPARE(order, (QStringList{cut + "=4", "three-a=3", "three-b=3", "two=2", "one=1"}));
        QCOMPARE(errors[0].category, QStringLiteral("crash"));
        // The rows before this group take indexes 0 to 5 and the group takes 6 to 9, so index 9 is
        // its newest event, 91 minutes before kNow at 13:29.
        QCOMPARE(errors[0].lastSeen, rows[9].clientTs); // the group's latest event
    }

    // Five events go in, and three of them fall into a feature: the teacher profile, the add-on
    // and the report. The other two are counted in none.
    void featureBuckets() {
        const QList<AnalyticsEvent> rows{today("teacher_profile_opened"), today("report_opened"), today("addon_install"),
                                         today("themes_catalog_opened"), today("login_success")};
        const auto items = Repo::aggregate(rows, kNow, 7, kHost).featureAdoption;
        QStringList labels;
        for (const auto &f : items)
            labels << f.label;
        // The three features with one event come first. Their order is not that of the rows, where
        // the report stands before the add-on, so ties follow a fixed feature order.
        QCOMPARE(labels, (QStringList{"Преподаватели", "Расширения", "Обратная связь", "Расписание", "Новости",
                                      "Магазин тем", "Рабочий режим"}));
        QCOMPARE(items[0].count, 1);
        // The share is taken of the 3 counted events and not of the 5 rows, which would give 20
        // percent.
        QVERIFY(qFuzzyCompare(items[0].percent, 100.0 / 3));
        QCOMPARE(items[3].count, 0);
        QCOMPARE(items[3].percent, 0.0);
        QCOMPARE(items[0].key, items[0].label);
    }

    // One event eight days old lies outside a period of 7 days and inside one of 30. In the first
    // case it must count as no data at all, which gives the demonstration set, although the list
    // passed in is not empty.
    void rowsBeforeThePeriodAreIgnored() {
        const QList<AnalyticsEvent> old{row("schedule_loaded", kNow.addDays(-8))};
        QVERIFY(Repo::aggregate(old, kNow, 7, kHost).isDemonstration);
        const auto d = Repo::aggregate(old, kNow, 30, kHost);
        QVERIFY(!d.isDemonstration);
        // The event belongs to the timetable feature, the one counted use, so it heads the list.
        QCOMPARE(d.featureAdoption.first().count, 1);
    }

    // A day of 23 hours is still one day: the points are consecutive calendar dates.
    void stepsByCalendarDays() {
        const QTimeZone berlin("Europe/Berlin");
        // Half past midnight makes the difference visible: 24 hours earlier is 23:30 on the 28th,
        // so stepping by hours would skip the 29th altogether.
        const QDateTime now(QDate(2026, 3, 30), QTime(0, 30), berlin); // the clocks went forward on the 29th
        const QDateTime onTheShortDay(QDate(2026, 3, 29), QTime(12, 0), berlin);
        const auto d = Repo::aggregate({row("app_launch", onTheShortDay)}, now, 7, kHost);
        // With seven points, index 6 is the 30th and index 0 is the 24th.
        for (int i = 0; i < d.dauWauMau.size(); ++i)
            QCOMPARE(d.dauWauMau[i].date.date(), now.date().addDays(i - d.dauWauMau.size() + 1));
        // The event at noon on the 29th must be found on the point before the last.
        QCOMPARE(d.dauWauMau[d.dauWauMau.size() - 2].dau, 1);
        // One day back keeps the clock time of 00:30, although just 23 hours lie between the two
        // moments.
        QCOMPARE(Repo::periodStart(now, 1), QDateTime(QDate(2026, 3, 29), QTime(0, 30), berlin));
    }

    // The repository over a real file: the period's rows only, and clearing both tables.
    void realDatabaseFiltersAndClears() {
        // Declared before the database, so it is destroyed after it and the folder outlasts the
        // file's user.
        QTemporaryDir dir;
        pylo::hub::AnalyticsDatabase::Options o;
        o.directory = dir.path();
        auto db = std::make_shared<pylo::hub::AnalyticsDatabase>(o);
        // Read once and used for both the rows and the repository's clock, so the age of the
        // events is exact however long the test takes.
        const QDateTime now = QDateTime::currentDateTime();
        std::vector<pylo::hub::AnalyticsEventsCompanion> inserts;
        // Each event names windows as its platform, so the windows count shows directly how many
        // rows the period filter let through.
        const auto companion = [](const QString &name, const QDateTime &ts, const QString &user) {
            pylo::hub::AnalyticsEventsCompanion c;
            c.eventUuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
            c.name = name;
            c.clientTs = ts;
            c.propsJson = QStringLiteral(R"({"platform": "windows"})");
            c.userId = user;
            c.installUuid = QStringLiteral("install");
            c.sessionId = QStringLiteral("session");
            return c;
        };
        inserts.push_back(companion("session_start", now.addDays(-2), "inside"));
        // Nine days old: outside the 7-day period and inside the 30-day one, so the two reads
        // below must give 1 and 2.
        inserts.push_back(companion("session_start", now.addDays(-9), "outside"));
        pylo::test::await(db->analyticsDao().insertEvents(inserts));
        // Puts an entry in the second table, so that clearing it can be noticed.
        pylo::test::await(db->analyticsDao().setMeta(QStringLiteral("install_activated_sent"), QStringLiteral("true")));

        // The clock is asked again and again: its time is copied out, never moved.
        Repo repo(db, kHost, [now] { return now; }); // NOLINT(performance-no-automatic-move)
        auto read = pylo::test::await(repo.getAnalyticsData(7));
        // The value may be taken only from a right result, so this check has to come first.
        QVERIFY(read.isRight());
        AdminAnalyticsData d = read.rightValue();
        QVERIFY(!d.isDemonstration);
        QCOMPARE(d.platforms.windows, 1);
        // The user of the older event must be missing here, since nine days lie outside the week.
        QCOMPARE(d.dauWauMau.last().wau, 1);
        QCOMPARE(pylo::test::await(repo.getAnalyticsData(30)).rightValue().platforms.windows, 2);

        QVERIFY(pylo::test::await(repo.clearAnalyticsData()).isRight());
        QCOMPARE(pylo::test::await(db->analyticsDao().countEvents()), 0);
        // An absent entry is an empty optional, so the stored text is gone and not merely blank.
        QVERIFY(!pylo::test::await(db->analyticsDao().getMeta(QStringLiteral("install_activated_sent"))));
        // The same 30 days that held two events before are empty now, so the demonstration set
        // comes back.
        QVERIFY(pylo::test::await(repo.getAnalyticsData(30)).rightValue().isDemonstration);
        // The close is waited for while the temporary folder still exists.
        pylo::test::await(db->close());
    }

    void aFileThatCannotBeReadFailsWithItsText() {
        QTemporaryDir dir;
        pylo::hub::AnalyticsDatabase::Options o;
        o.directory = dir.path();
        auto db = std::make_shared<pylo::hub::AnalyticsDatabase>(o);
        // Closing the database first makes both later calls fail without needing a damaged file.
        pylo::test::await(db->close());
        Repo repo(db, kHost);
        const auto read = pylo::test::await(repo.getAnalyticsData(7));
        // The failure must arrive as a left value that the caller can show, not as an exception.
        QVERIFY(read.isLeft());
        // Just the start of the text is fixed; what follows it is left open.
        QVERIFY(read.leftValue().message().startsWith(Repo::kReadFailure));
        // Clearing has its own failure text, so reading and clearing can be told apart by their
        // messages.
        const auto cleared = pylo::test::await(repo.clearAnalyticsData());
        QVERIFY(cleared.isLeft());
        QVERIFY(cleared.leftValue().message().startsWith(Repo::kClearFailure));
    }
};

// Supplies main() with a core application and no GUI. The class is declared in a source file, so
// its generated moc code has to be included after it.
QTEST_GUILESS_MAIN(AdminAnalyticsTest)
#include "tst_admin_analytics.moc"
