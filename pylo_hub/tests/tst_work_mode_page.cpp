// The work-mode page over a real work-mode holder (real repositories, HTTPS to the stand-in, a
// per-user database on disk) in a real window: the tiles, the fields, the selection sheets with
// search and stars, the messages, and pictures in light and dark.
#include <QtTest>

#include "di/service_locator.h"
#include "presentation/workmode/view/work_mode_page_presenter.h"
#include "theme/app_theme.h"
#include "view_harness.h"
#include "workmode_test_support.h"

using namespace pylo::hub;
using pylo::core::AppTheme;
using pylo::core::Brightness;
using pylo::core::ThemePreset;
using pylo::test::ViewHarness;
using workmode_test::teacherJson;

namespace {

// Decodes the literal as UTF-8, which the Cyrillic texts need.
QString T(const char *s) { return QString::fromUtf8(s); }
const QString kFit = T("Факультет информационных технологий");
const QString kEcon = T("Экономический факультет");

// An item that doesn't exist counts as not shown, so a negative check passes both for a hidden
// item and for one never created.
bool shown(const ViewHarness &h, const QString &name) {
    QQuickItem *item = h.findInWindow(name);
    return item && ViewHarness::isShown(item);
}
// The marker keeps an absent item apart from one whose text is empty, and makes a failed
// comparison say which it was.
QString textOf(const ViewHarness &h, const QString &name) {
    QQuickItem *item = h.findInWindow(name);
    return item ? item->property("text").toString() : QStringLiteral("<missing>");
}
// The titles of the rows a sheet lists, headers as "# title".
QStringList sheetRows(const ViewHarness &h) {
    QStringList rows;
    QQuickItem *list = h.findInWindow(QStringLiteral("selectionList"));
    // Returning a marker instead of failing lets QTRY_COMPARE go on polling while the sheet is
    // still opening.
    if (!list)
        return {QStringLiteral("<no list>")};
    QQuickItem *content = list->property("contentItem").value<QQuickItem *>();
    QList<QQuickItem *> items = content->childItems();
    // Child items come in the order of the parent's child list, which needn't be the order on
    // screen, so they are sorted by position.
    std::sort(items.begin(), items.end(), [](QQuickItem *a, QQuickItem *b) { return a->y() < b->y(); });
    for (QQuickItem *row : items) {
        // Children without a "kind" aren't rows, and hidden ones aren't on screen; both would
        // spoil the exact comparisons.
        if (!row->isVisible() || row->property("kind").isNull())
            continue;
        const QString title = row->property("title").toString();
        rows << (row->property("kind").toString() == QLatin1String("header") ? "# " + title : title);
    }
    return rows;
}

} // namespace

// Each test keeps its ViewHarness in a local variable, so the window and page are gone before
// cleanup() closes the holder and stops the backend. Settings a test relies on are stored on the
// server before openPage(), which makes the holder.
class TstWorkModePage : public QObject {
    Q_OBJECT

    workmode_test::Backend backend;
    // The page gets only a raw pointer, so this reference keeps the holder alive as long as the
    // page needs it.
    std::shared_ptr<WorkModeBloc> bloc;

    QQuickItem *openPage(ViewHarness &h, QSize size = QSize(480, 860)) {
        bloc = backend.makeBloc();
        return h.load(QStringLiteral("WorkModePage"), {{"workModeBloc", QVariant::fromValue<QObject *>(bloc.get())}},
                      size);
    }
    // Waits for the saved choice and at least the given number of lists to be counted by the
    // backend: 0 with no mode chosen, 1 for a teacher, 2 for a student (faculties and groups). It
    // watches the backend's counters, not the page, so checks on the page afterwards still poll.
    bool settled(int lists) {
        return pylo::test::spinUntil(
            [&] { return backend.answers->choiceReads >= 1 && backend.answers->lists >= lists; });
    }
    // The entry animations have ended (the fields shown have theirs too).
    static bool entered(const ViewHarness &h) {
        for (const char *name : {"saveWorkMode", "facultyField", "groupField", "teacherField"}) {
            QQuickItem *item = h.find(QString::fromLatin1(name));
            // The save button must exist, while a field may be absent because which ones appear
            // depends on the mode. Without this an unbuilt page would count as finished.
            if (QString::fromLatin1(name) == QLatin1String("saveWorkMode") && !item)
                return false;
            if (item && !qFuzzyCompare(item->opacity(), 1.0))
                return false;
        }
        return true;
    }

private slots:
    void initTestCase() {
        // Registered once for all tests, before the first holder is made; cleanupTestCase()
        // empties the locator again.
        pylo::core::getIt().registerSingleton<AnalyticsRepository>(std::make_shared<auth_test::RecordingAnalytics>());
    }
    void cleanupTestCase() { pylo::core::getIt().reset(); }
    void init() {
        QVERIFY(backend.start());
        // The faculty sheet is expected to list the faculties in this order.
        backend.faculties = {kFit, kEcon};
        backend.groupsByFaculty = {{kFit, {T("ИС-21"), T("ИС-22"), T("ПИ-23")}}, {kEcon, {T("ЭК-11")}}};
        // The last teacher has a null name, for the "Без имени" row. The departments differ so
        // that a search can tell the first two apart.
        backend.teacherList = workmode_test::Json::array(
            {teacherJson("Иванов И.И.", "Иванов Иван Иванович", "Кафедра высшей математики", "http://127.0.0.1:9/i.jpg"),
             teacherJson("Петрова А.С.", "Петрова Анна Сергеевна", "Кафедра программирования"),
             teacherJson(nullptr)});
    }
    void cleanup() {
        // Null when the test stopped before openPage(). The holder is closed and released while
        // the backend still runs.
        if (bloc)
            bloc->close();
        bloc.reset();
        backend.stop();
    }

    // First use: no tile chosen and no fields; saving says "Выберите режим работы".
    void firstUse() {
        ViewHarness h;
        QVERIFY(openPage(h));
        QVERIFY(settled(0));
        QTRY_VERIFY(entered(h));
        QCOMPARE(textOf(h, "pageTitle"), T("Режим работы"));
        QCOMPARE(textOf(h, "studentTileLabel"), T("Студент"));
        QCOMPARE(textOf(h, "teacherTileLabel"), T("Преподаватель"));
        QTRY_VERIFY(!h.find("studentTile")->property("selected").toBool());
        QVERIFY(!h.find("teacherTile")->property("selected").toBool());
        QVERIFY(!shown(h, "facultyField"));
        QVERIFY(!shown(h, "teacherField"));
        // Saving with no mode chosen has to give a message instead of silently doing nothing.
        h.click(h.find("saveWorkMode"));
        QTRY_VERIFY(shown(h, "workModeSnackBar"));
        QCOMPARE(textOf(h, "snackBarText"), T("Выберите режим работы"));
    }

    // A stored student choice shows in the fields; the group sheet lists the favourite first,
    // a search text hides the sections, a star moves the row at once and is stored, a picked
    // group fills the field; saving says so.
    void studentChoosesAGroup() {
        backend.storeOnServer("work_mode", "student");
        backend.storeOnServer("faculty_name", kFit);
        backend.storeOnServer("group_name", T("ИС-21"));
        backend.storeOnServer("favorite_groups", T("ПИ-23"));
        ViewHarness h;
        QVERIFY(openPage(h));
        // A stored student choice needs two lists, the faculties and the groups of the stored
        // faculty.
        QVERIFY(settled(2));
        QTRY_VERIFY(entered(h));
        QTRY_VERIFY(h.find("studentTile")->property("selected").toBool());
        QTRY_COMPARE(textOf(h, "facultyFieldValue"), kFit);
        QCOMPARE(textOf(h, "groupFieldValue"), T("ИС-21"));
        // The field is disabled until its groups are there, so a click before this would open no
        // sheet.
        QTRY_VERIFY(!h.find("groupField")->property("disabled").toBool());

        h.click(h.find("groupFieldBox"));
        QTRY_VERIFY(shown(h, "selectionSheet"));
        QCOMPARE(textOf(h, "selectionTitle"), T("Группа"));
        // ПИ-23 comes last from the server but first here, and isn't repeated under "Все".
        QTRY_COMPARE(sheetRows(h), (QStringList{T("# Избранное"), T("ПИ-23"), T("# Все"), T("ИС-21"), T("ИС-22")}));
        h.saveScreenshot(QStringLiteral("group_sheet"));
        // Lower-case text must find the upper-case names, so matching ignores case for Cyrillic
        // too. The favourite ПИ-23 doesn't match and drops out with both headers.
        h.typeInto(h.findInWindow("selectionSearch"), T("ис-2"));
        QTRY_COMPARE(sheetRows(h), (QStringList{T("ИС-21"), T("ИС-22")}));
        h.typeInto(h.findInWindow("selectionSearch"), T("zz"));
        QTRY_VERIFY(shown(h, "selectionEmpty"));
        QCOMPARE(textOf(h, "selectionEmpty"), T("Ничего не найдено"));
        h.click(h.findInWindow("selectionSearchClear"));
        // Five rows are the two headers and the three groups.
        QTRY_COMPARE(sheetRows(h).size(), 5);

        // The star of ИС-22 makes it a favourite at once, and the holder stores it.
        QQuickItem *row = h.findInWindow(T("selectionItem_ИС-22"));
        QVERIFY(row);
        // Every row can have a star with this same name, so it is looked for inside the row and
        // not in the window.
        h.click(row->findChild<QQuickItem *>("selectionStar"));
        // The sheet and the stored list differ in order: ИС-22 is shown before ПИ-23, but is
        // stored after it because it was starred later.
        QTRY_COMPARE(sheetRows(h), (QStringList{T("# Избранное"), T("ИС-22"), T("ПИ-23"), T("# Все"), T("ИС-21")}));
        QTRY_COMPARE(bloc->favoriteGroups(), (QStringList{T("ПИ-23"), T("ИС-22")}));
        // Reads the setting from the storage itself, to prove the star was written and not only
        // held in memory. Names are joined by a bare comma.
        QCOMPARE(pylo::test::await(backend.storage->real->getSetting(QStringLiteral("favorite_groups"))),
                 std::optional<QString>(T("ПИ-23,ИС-22")));

        // The row is looked up again, since starring moved it and the earlier pointer may no
        // longer be the row on screen.
        h.click(h.findInWindow(T("selectionItem_ИС-22")));
        QTRY_VERIFY(!shown(h, "selectionSheet"));
        QTRY_COMPARE(textOf(h, "groupFieldValue"), T("ИС-22"));
        h.click(h.find("saveWorkMode"));
        QTRY_VERIFY(shown(h, "workModeSnackBar"));
        QCOMPARE(textOf(h, "snackBarText"), T("Режим работы сохранен ✓"));
        // The message has already reported success, so the server must hold the new group by now
        // and no polling is needed.
        QCOMPARE(backend.onServer("group_name"), T("ИС-22"));
    }

    // Picking another faculty clears the group and the group field waits for that faculty.
    void anotherFacultyFromTheSheet() {
        backend.storeOnServer("work_mode", "student");
        backend.storeOnServer("faculty_name", kFit);
        backend.storeOnServer("group_name", T("ИС-21"));
        ViewHarness h;
        QVERIFY(openPage(h));
        QVERIFY(settled(2));
        QTRY_VERIFY(entered(h));
        QTRY_VERIFY(!h.find("groupField")->property("disabled").toBool());
        h.click(h.find("facultyFieldBox"));
        QTRY_VERIFY(shown(h, "selectionSheet"));
        QTRY_COMPARE(sheetRows(h), (QStringList{kFit, kEcon}));
        // The faculty sheet has neither a search field nor section headers.
        QVERIFY(!shown(h, "selectionSearch"));
        h.click(h.findInWindow("selectionItem_" + kEcon));
        QTRY_COMPARE(textOf(h, "facultyFieldValue"), kEcon);
        // Compared without polling: the loading text has to appear together with the new faculty,
        // and ИС-21 must not linger beside it. Only the next line waits for the groups to arrive.
        QCOMPARE(textOf(h, "groupFieldValue"), T("Загрузка групп..."));
        QTRY_COMPARE(textOf(h, "groupFieldValue"), T("Выберите группу..."));
    }

    // The teacher tile shows the teacher field; the sheet lists the names (or "Без имени", with
    // no star) with departments, and a picked teacher fills the field.
    void teacherChoosesATeacher() {
        ViewHarness h;
        QVERIFY(openPage(h));
        QVERIFY(settled(0));
        QTRY_VERIFY(entered(h));
        h.click(h.find("teacherTile"));
        QTRY_VERIFY(shown(h, "teacherField"));
        // The teacher field has just appeared with an animation of its own, so the wait is
        // repeated.
        QTRY_VERIFY(entered(h));
        // The inputs' area has grown to hold the field.
        QQuickItem *area = h.find("workModeInputs");
        QQuickItem *box = h.find("teacherFieldBox");
        // The field's bottom edge is taken into the area's coordinates and must lie inside it. It
        // polls while the area grows, and half a pixel is allowed for fractional sizes.
        QTRY_VERIFY(box->mapToItem(area, QPointF(0, box->height())).y() <= area->height() + 0.5);
        QTRY_COMPARE(textOf(h, "teacherFieldValue"), T("Выберите преподавателя..."));
        h.click(h.find("teacherFieldBox"));
        QTRY_VERIFY(shown(h, "selectionSheet"));
        QTRY_COMPARE(sheetRows(h), (QStringList{T("Иванов И.И."), T("Петрова А.С."), T("Без имени")}));
        QQuickItem *nameless = h.findInWindow(T("selectionItem_Без имени"));
        // The nameless row does contain a star item, but hidden: favourites are stored by name,
        // and there is none to store.
        QVERIFY(!ViewHarness::isShown(nameless->findChild<QQuickItem *>("selectionStar")));
        // This text is in no name, only in Петрова's department "Кафедра программирования", so the
        // search has to cover departments as well.
        h.typeInto(h.findInWindow("selectionSearch"), T("программ"));
        QTRY_COMPARE(sheetRows(h), QStringList{T("Петрова А.С.")});
        h.click(h.findInWindow(T("selectionItem_Петрова А.С.")));
        QTRY_COMPARE(textOf(h, "teacherFieldValue"), T("Петрова А.С."));
    }

    void pictures_data() {
        QTest::addColumn<Brightness>("brightness");
        QTest::addColumn<bool>("teacherSheet");
        // The row names become the screenshot names.
        QTest::newRow("student_light") << Brightness::light << false;
        QTest::newRow("student_dark") << Brightness::dark << false;
        QTest::newRow("teacher_sheet_light") << Brightness::light << true;
        QTest::newRow("teacher_sheet_dark") << Brightness::dark << true;
    }
    void pictures() {
        QFETCH(Brightness, brightness);
        QFETCH(bool, teacherSheet);
        // Settings for both modes are stored in every row; work_mode alone decides which fields
        // the page shows.
        backend.storeOnServer("work_mode", teacherSheet ? "teacher" : "student");
        // Longer than the faculties the backend lists, to show in the picture how the field copes
        // with a long text.
        backend.storeOnServer("faculty_name", T("Факультет информационных технологий и очень длинного названия"));
        backend.storeOnServer("group_name", T("ИС-21"));
        backend.storeOnServer("teacher_name", T("Петрова А.С."));
        backend.storeOnServer("favorite_teachers", T("Петрова А.С."));
        ViewHarness h;
        // Set before openPage(), so the page is built in the final theme.
        h.theme().setTheme(AppTheme::buildThemeData(brightness, ThemePreset::classicBlue, false));
        QVERIFY(openPage(h));
        QVERIFY(settled(teacherSheet ? 1 : 2));
        QTRY_VERIFY(entered(h));
        if (teacherSheet) {
            QTRY_VERIFY(!h.find("teacherField")->property("disabled").toBool());
            h.click(h.find("teacherFieldBox"));
            QTRY_VERIFY(shown(h, "selectionSheet"));
            QQuickItem *sheetRoot = h.findInWindow("selectionSheet");
            // The sheet counts as shown before it has its full height, so the picture waits until
            // it has grown past 300.
            QTRY_VERIFY(sheetRoot->height() > 300);
        }
        // Lets a frame be drawn after the last change, so the picture holds the final state.
        QVERIFY(h.waitForFrame());
        h.saveScreenshot(QString::fromLatin1(QTest::currentDataTag()));
    }
};

// The moc file is included below because the test class, with its Q_OBJECT, is defined in this
// .cpp.
PYLO_VIEW_TEST_MAIN(TstWorkModePage)
#include "tst_work_mode_page.moc"
