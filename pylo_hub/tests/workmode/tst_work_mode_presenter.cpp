// The work-mode page's presenter over a real work-mode holder (real settings, schedule and
// teacher repositories, HTTPS to the stand-in, a per-user database on disk): the page's own
// selection, what each field offers and says, the sheets' rows, and the messages and the save.
#include <QSignalSpy>
#include <QtTest>

#include "di/service_locator.h"
#include "presentation/workmode/view/work_mode_page_presenter.h"
#include "workmode_test_support.h"

using namespace pylo::hub;
using pylo::test::spinUntil;
using workmode_test::teacherJson;

namespace {

QString T(const char *s) { return QString::fromUtf8(s); }
const QString kFit = T("Факультет информационных технологий");
const QString kEcon = T("Экономический факультет");
const QString kLaw = T("Юридический факультет");

// What the fields show at one moment.
struct Fields {
    QString faculty, facultyPlaceholder, group, groupPlaceholder, teacher, teacherPlaceholder;
    bool facultyEnabled = false, groupEnabled = false, teacherEnabled = false;
    QStringList groupsOffered;
    static Fields of(const WorkModePagePresenter &p) {
        QStringList groups;
        for (const QVariant &g : p.groupItems())
            groups << g.toMap().value(QStringLiteral("title")).toString();
        return {p.selectedFaculty(),    p.facultyPlaceholder(), p.selectedGroup(), p.groupPlaceholder(), p.selectedTeacher(),
                p.teacherPlaceholder(), p.facultyEnabled(),     p.groupEnabled(),  p.teacherEnabled(),   groups};
    }
};

} // namespace

class TstWorkModePresenter : public QObject {
    Q_OBJECT

    workmode_test::Backend m_backend;
    auth_test::RecordingAnalytics *m_analytics = nullptr;
    std::shared_ptr<WorkModeBloc> m_bloc;
    std::unique_ptr<WorkModePagePresenter> m_presenter;
    std::vector<Fields> m_seen; // the fields at every change the page was told about
    QStringList m_errors;
    int m_saves = 0;

    void open() {
        m_bloc = m_backend.makeBloc();
        m_presenter = std::make_unique<WorkModePagePresenter>();
        m_seen.clear();
        m_errors.clear();
        m_saves = 0;
        connect(m_presenter.get(), &WorkModePagePresenter::changed, this,
                [this] { m_seen.push_back(Fields::of(*m_presenter)); });
        connect(m_presenter.get(), &WorkModePagePresenter::errorShown, this, [this](const QString &m) { m_errors << m; });
        connect(m_presenter.get(), &WorkModePagePresenter::saved, this, [this] { ++m_saves; });
        m_presenter->setBloc(m_bloc.get());
        m_bloc->loadWorkMode();
    }
    // Until the stored choice has been read, `lists` list answers have come back (counted from
    // the page's opening) and `extra` holds.
    bool settled(
        int lists, const std::function<bool()> &extra = [] { return true; }) {
        return spinUntil(
            [&] { return m_backend.answers->choiceReads >= 1 && m_backend.answers->lists >= lists && extra(); });
    }
    void storeStudent(const QString &faculty, const QString &group) {
        m_backend.storeOnServer("work_mode", "student");
        m_backend.storeOnServer("faculty_name", faculty);
        m_backend.storeOnServer("group_name", group);
    }

private slots:
    void initTestCase() {
        auto recording = std::make_shared<auth_test::RecordingAnalytics>();
        m_analytics = recording.get();
        pylo::core::getIt().registerSingleton<AnalyticsRepository>(recording);
    }
    void cleanupTestCase() { pylo::core::getIt().reset(); }
    void init() {
        QVERIFY(m_backend.start());
        m_backend.faculties = {kFit, kEcon, kLaw};
        m_backend.groupsByFaculty = {{kFit, {T("ИС-21"), T("ИС-22")}}, {kEcon, {T("ЭК-11"), T("ЭК-12")}}, {kLaw, {}}};
        m_backend.teacherList = workmode_test::Json::array(
            {teacherJson("Иванов И.И.", "Иванов Иван Иванович", "Кафедра высшей математики", "https://127.0.0.1:9/i.jpg"),
             teacherJson(nullptr, "Петрова Анна Сергеевна", "Кафедра программирования"), teacherJson(nullptr)});
    }
    void cleanup() {
        m_presenter.reset();
        if (m_bloc)
            m_bloc->close();
        m_bloc.reset();
        m_backend.stop();
    }

    // First use: the holder starts on the student tile for a moment, then no tile and no
    // fields; saving answers "Выберите режим работы" once and stores nothing.
    void firstUse_noModeAndSaveAsksForOne() {
        m_presenter = std::make_unique<WorkModePagePresenter>();
        QCOMPARE(m_presenter->content(), WorkModePagePresenter::Content::Progress); // before its holder
        open();
        QVERIFY(settled(0, [&] { return m_presenter->mode() == WorkModePagePresenter::Mode::None; }));
        QCOMPARE(m_presenter->content(), WorkModePagePresenter::Content::Form);
        m_presenter->save();
        QVERIFY(spinUntil([&] { return !m_errors.isEmpty(); }));
        QCOMPARE(m_errors, QStringList{T("Выберите режим работы")});
        QCOMPARE(m_backend.onServer("work_mode"), QStringLiteral("<none>"));
        QCOMPARE(m_saves, 0);
    }

    // A stored student choice fills both fields before the lists arrive; saving at once
    // stores the same names again and tells the page once.
    void storedStudent_shownAtOnceAndSavedAgain() {
        storeStudent(kFit, T("ИС-22"));
        open();
        QVERIFY(settled(2, [&] { return m_presenter->groupEnabled(); }));
        const auto before = std::find_if(m_seen.begin(), m_seen.end(), [](const Fields &f) { return !f.faculty.isEmpty(); });
        QVERIFY(before != m_seen.end());
        QCOMPARE(before->faculty, kFit);
        QCOMPARE(before->group, T("ИС-22"));
        QCOMPARE(before->facultyPlaceholder, T("Загрузка факультетов..."));
        QVERIFY(!before->groupEnabled);
        QCOMPARE(m_presenter->groupPlaceholder(), T("Выберите группу..."));
        m_backend.storageRoutes.stored.clear();
        m_presenter->save();
        QVERIFY(spinUntil([&] { return m_saves == 1; }));
        QCOMPARE(m_presenter->content(), WorkModePagePresenter::Content::Nothing);
        QCOMPARE(m_backend.onServer("faculty_name"), kFit);
        QCOMPARE(m_backend.onServer("group_name"), T("ИС-22"));
        QVERIFY(m_errors.isEmpty());
        pylo::test::drainEvents(5);
        QCOMPARE(m_saves, 1);
    }

    // Picking another faculty empties the group, also a stored one, and the group field waits
    // for that faculty's own list: never the previous faculty's groups in between. Saving
    // before a group is picked answers "Необходимо выбрать факультет и группу".
    void anotherFaculty_groupWaitsForItsOwnList() {
        storeStudent(kFit, T("ИС-22"));
        open();
        QVERIFY(settled(2, [&] { return m_presenter->groupEnabled(); }));
        m_seen.clear();
        m_presenter->pickFaculty(kEcon);
        QCOMPARE(m_presenter->selectedFaculty(), kEcon);
        QCOMPARE(m_presenter->selectedGroup(), QString());
        QVERIFY(!m_presenter->groupEnabled());
        QCOMPARE(m_presenter->groupPlaceholder(), T("Загрузка групп..."));
        QVERIFY(m_presenter->groupItems().isEmpty());
        QVERIFY(settled(3, [&] { return m_presenter->groupEnabled(); }));
        for (const Fields &f : m_seen) { // no moment offered the old faculty's groups
            QVERIFY(!f.groupsOffered.contains(T("ИС-21")));
            QCOMPARE(f.groupEnabled, !f.groupsOffered.isEmpty());
        }
        QCOMPARE(m_presenter->groupItems().value(0).toMap().value("title").toString(), T("ЭК-11"));
        QCOMPARE(m_presenter->selectedGroup(), QString()); // the stored group is not brought back
        m_presenter->save();
        QVERIFY(spinUntil([&] { return !m_errors.isEmpty(); }));
        QCOMPARE(m_errors, QStringList{T("Необходимо выбрать факультет и группу")});
        m_presenter->pickGroup(T("ЭК-12"));
        m_presenter->save();
        QVERIFY(spinUntil([&] { return m_saves == 1; }));
        QCOMPARE(m_backend.onServer("faculty_name"), kEcon);
        QCOMPARE(m_backend.onServer("group_name"), T("ЭК-12"));
    }

    // A faculty the registry knows no groups of keeps the group field disabled, and the previous
    // faculty's groups are not offered for it.
    void facultyWithoutGroups_offersNone() {
        storeStudent(kFit, T("ИС-21"));
        open();
        QVERIFY(settled(2, [&] { return m_presenter->groupEnabled(); }));
        m_presenter->pickFaculty(kLaw);
        QVERIFY(settled(3));
        QVERIFY(!m_presenter->groupEnabled());
        QCOMPARE(m_presenter->groupPlaceholder(), T("Загрузка групп..."));
        QVERIFY(m_presenter->groupItems().isEmpty());
    }

    void fieldsByStoredChoice_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("faculty");
        QTest::addColumn<bool>("listsAnswer");
        QTest::addColumn<QString>("facultyPlaceholder");
        QTest::addColumn<bool>("facultyEnabled");
        QTest::addColumn<QString>("groupPlaceholder");
        QTest::addColumn<bool>("groupEnabled");
        QTest::addColumn<QString>("teacherPlaceholder");
        QTest::addColumn<bool>("teacherEnabled");
        const QString loadingF = T("Загрузка факультетов..."), chooseF = T("Выберите факультет...");
        const QString first = T("Сначала выберите факультет"), loadingG = T("Загрузка групп..."),
                      chooseG = T("Выберите группу...");
        const QString loadingT = T("Загрузка преподавателей..."), chooseT = T("Выберите преподавателя...");
        QTest::newRow("student, nothing chosen") << "student"
                                                 << "" << true << chooseF << true << first << false << loadingT << false;
        QTest::newRow("student with a faculty")
            << "student" << kFit << true << chooseF << true << chooseG << true << loadingT << false;
        QTest::newRow("student, lists empty")
            << "student" << kFit << false << loadingF << false << loadingG << false << loadingT << false;
        QTest::newRow("teacher") << "teacher"
                                 << "" << true << loadingF << false << first << false << chooseT << true;
        QTest::newRow("teacher, empty list (offline, nothing cached)")
            << "teacher"
            << "" << false << loadingF << false << first << false << loadingT << false;
    }

    // Each field's placeholder and whether it can be tapped, once the stored choice's lists
    // have come back (or come back empty).
    void fieldsByStoredChoice() {
        QFETCH(QString, mode);
        QFETCH(QString, faculty);
        QFETCH(bool, listsAnswer);
        if (!listsAnswer) {
            m_backend.faculties.clear();
            m_backend.groupsByFaculty.clear();
            m_backend.teacherList = workmode_test::Json::array();
        }
        m_backend.storeOnServer("work_mode", mode);
        if (!faculty.isEmpty())
            m_backend.storeOnServer("faculty_name", faculty);
        open();
        // The stored faculty's list comes with the faculties.
        QVERIFY(settled(mode == QLatin1String("student") && !faculty.isEmpty() ? 2 : 1));
        const Fields f = Fields::of(*m_presenter);
        QTEST(f.facultyPlaceholder, "facultyPlaceholder");
        QTEST(f.facultyEnabled, "facultyEnabled");
        QTEST(f.groupPlaceholder, "groupPlaceholder");
        QTEST(f.groupEnabled, "groupEnabled");
        QTEST(f.teacherPlaceholder, "teacherPlaceholder");
        QTEST(f.teacherEnabled, "teacherEnabled");
    }

    // Teacher rows: the short name, else the full name, else "Без имени" (no star, no
    // favourite); the department as subtitle; the faculty rows carry their icons.
    void sheetRows() {
        m_backend.storeOnServer("work_mode", "teacher");
        open();
        QVERIFY(settled(1));
        const QVariantList teachers = m_presenter->teacherItems();
        QCOMPARE(teachers.size(), 3);
        const auto field = [&](int i, const char *name) { return teachers.at(i).toMap().value(name).toString(); };
        QCOMPARE(field(0, "title"), T("Иванов И.И."));
        QCOMPARE(field(0, "value"), T("Иванов И.И."));
        QCOMPARE(field(0, "subtitle"), T("Кафедра высшей математики"));
        QCOMPARE(field(0, "photoUrl"), QStringLiteral("https://127.0.0.1:9/i.jpg"));
        QCOMPARE(field(1, "title"), T("Петрова Анна Сергеевна"));
        QCOMPARE(field(1, "key"), T("Петрова Анна Сергеевна"));
        QCOMPARE(field(2, "title"), T("Без имени"));
        QCOMPARE(field(2, "key"), QString());
        m_presenter->toggleFavoriteTeacher(QString());
        m_presenter->toggleFavoriteTeacher(T("Петрова Анна Сергеевна"));
        QVERIFY(spinUntil([&] { return m_presenter->favoriteTeachers() == QStringList{T("Петрова Анна Сергеевна")}; }));
        QCOMPARE(m_backend.onServer("favorite_teachers"), T("Петрова Анна Сергеевна"));

        m_presenter->selectMode(WorkModePagePresenter::Mode::Student);
        QVERIFY(settled(2));
        const QVariantList faculties = m_presenter->facultyItems();
        QCOMPARE(faculties.size(), 3);
        QCOMPARE(faculties.at(0).toMap().value("icon").toString(), QStringLiteral("computer"));
        QCOMPARE(faculties.at(1).toMap().value("icon").toString(), QStringLiteral("trendingUp"));
        QCOMPARE(faculties.at(2).toMap().value("icon").toString(), QStringLiteral("gavel"));
        QCOMPARE(faculties.at(0).toMap().value("key").toString(), QString()); // faculties have no favourites
    }

    // A teacher picked on the page is saved trimmed by the holder; the stored teacher was shown
    // first and the pick replaces it.
    void teacherPickIsSaved() {
        m_backend.storeOnServer("work_mode", "teacher");
        m_backend.storeOnServer("teacher_name", T("Иванов И.И."));
        open();
        QVERIFY(settled(1));
        QCOMPARE(m_presenter->selectedTeacher(), T("Иванов И.И."));
        m_presenter->pickTeacher(T("Петрова Анна Сергеевна"));
        m_presenter->save();
        QVERIFY(spinUntil([&] { return m_saves == 1; }));
        QCOMPARE(m_backend.onServer("teacher_name"), T("Петрова Анна Сергеевна"));
        QCOMPARE(m_backend.onServer("work_mode"), QStringLiteral("teacher"));
    }

    // A list that fails is said once; the page keeps its content.
    void failedListIsShownOnce() {
        m_backend.storeOnServer("work_mode", "student");
        m_backend.server->route("GET", "/api/schedule/faculties", [](const pylo::standin::ReceivedRequest &) {
            return pylo::standin::ScriptedAnswer::json(500, {{"error", "boom"}});
        });
        open();
        QVERIFY(settled(1));
        // The repository's own text for a failed list.
        QCOMPARE(m_errors, QStringList{T("boom")});
        QCOMPARE(m_presenter->content(), WorkModePagePresenter::Content::Form);
        QVERIFY(!m_presenter->facultyEnabled());
    }
};

QTEST_MAIN(TstWorkModePresenter)
#include "tst_work_mode_presenter.moc"
