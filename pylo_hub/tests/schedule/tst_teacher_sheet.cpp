// The teacher sheet over the real teacher repository (HTTPS to the stand-in, the card cache in a
// per-user database on disk): what it shows for each kind of card, offline, and for a lookup
// that ends without an answer; the usage record of each opening; and the views with their
// pictures in light and dark.
#include <QSignalSpy>
#include <QtTest>

#include <QImage>
#include <QWheelEvent>

#include "domain/usecases/get_teacher_info_use_case.h"
#include "error/exceptions.h"
#include "presentation/schedule/view/teacher_sheet_model.h"
#include "theme/app_theme.h"
#include "view_harness.h"
#include "workmode_test_support.h"

using namespace pylo::hub;
using pylo::core::AppTheme;
using pylo::core::Brightness;
using pylo::core::ThemePreset;
using pylo::test::spinUntil;
using pylo::test::ViewHarness;
using workmode_test::Json;

namespace {

QString T(const char *s) { return QString::fromUtf8(s); }
const QString kOffline = T("Нет подключения к интернету для загрузки информации о преподавателе");

// A repository whose card lookup breaks with a programming error instead of answering.
class BrokenTeachers final : public TeacherRepository {
public:
    QCoro::Task<pylo::core::Result<QList<TeacherInfo>>> getTeachers() override {
        co_return pylo::core::Right(QList<TeacherInfo>{});
    }
    QCoro::Task<pylo::core::Result<TeacherInfo>> getTeacherInfo(QString) override {
        throw pylo::core::StateError("the card reader broke");
        co_return pylo::core::Right(TeacherInfo{});
    }
    QCoro::Task<pylo::core::Result<pylo::core::Unit>> syncTeacherWeeklySchedule(QString, qint64, bool) override {
        co_return pylo::core::Right(pylo::core::Unit{});
    }
    QCoro::Task<pylo::core::Result<ScheduleWeek>> getTeacherSchedule(QString, qint64) override {
        co_return pylo::core::Right(ScheduleWeek{});
    }
    pylo::core::Stream<pylo::core::Result<ScheduleWeek>> watchTeacherWeeklySchedule(QString, qint64) override { return {}; }
};

Json card(std::initializer_list<std::pair<const char *, const char *>> fields) {
    Json c = Json::object();
    for (const auto &[k, v] : fields)
        c[k] = v;
    return c;
}

bool shown(const ViewHarness &h, const char *name) {
    QQuickItem *item = h.findInWindow(QString::fromLatin1(name));
    return item && ViewHarness::isShown(item);
}
QString textOf(const ViewHarness &h, const char *name) {
    QQuickItem *item = h.findInWindow(QString::fromLatin1(name));
    return item ? item->property("text").toString() : QStringLiteral("<missing>");
}

} // namespace

class TstTeacherSheet : public QObject {
    Q_OBJECT

    workmode_test::Backend m_backend;
    std::shared_ptr<auth_test::RecordingAnalytics> m_analytics = std::make_shared<auth_test::RecordingAnalytics>();
    // Photos come from the web only: a plain-HTTP host of its own for the sheet's photo.
    std::unique_ptr<pylo::standin::StandinServer> m_pictureHost;

    std::shared_ptr<GetTeacherInfoUseCase> useCase() const {
        return std::make_shared<GetTeacherInfoUseCase>(m_backend.teachers);
    }
    std::unique_ptr<TeacherSheetModel> lookUp(const QString &name) {
        auto model = std::make_unique<TeacherSheetModel>(name, useCase());
        if (!spinUntil([&] { return model->status() != TeacherSheetModel::Status::Loading; }))
            return nullptr;
        return model;
    }
    // A small picture on a web host standing for a loaded photo.
    QString photoFile() {
        if (!m_pictureHost) {
            pylo::standin::StandinServer::Options plain;
            plain.tls = false;
            plain.fixturesDir.clear();
            m_pictureHost = std::make_unique<pylo::standin::StandinServer>(plain);
            if (!m_pictureHost->listen())
                return {};
            QImage image(64, 64, QImage::Format_ARGB32);
            image.fill(QColor(0xFF2E7D32));
            for (int y = 0; y < 32; ++y)
                for (int x = 0; x < 64; ++x)
                    image.setPixelColor(x, y, QColor(0xFFFFC107));
            m_pictureHost->script("GET", QStringLiteral("/photo.png"),
                                  pylo::standin::ScriptedAnswer::text(200, pylo::test::pngBytes(image), "image/png"), -1);
        }
        return m_pictureHost->baseUrl().resolved(QUrl(QStringLiteral("/photo.png"))).toString();
    }

    // A sheet for Иванов И.И. over the opener, in a 480 x 800 window.
    static QObject *sheetFor(ViewHarness &h, TeacherSheetOpener &opener) {
        QQuickItem *root = h.loadQml(R"(
            import QtQuick
            import Pylo.Hub
            Item {
                id: host
                required property TeacherSheetOpener opener
                property alias sheet: sheet
                TeacherSheet { id: sheet; teacherName: "Иванов И.И."; opener: host.opener }
            })",
                                     {{"opener", QVariant::fromValue<QObject *>(&opener)}}, QSize(480, 800));
        return root ? root->property("sheet").value<QObject *>() : nullptr;
    }

private slots:
    void init() {
        QVERIFY(m_backend.start());
        m_analytics->events.clear();
        m_analytics->failing = false;
    }
    void cleanup() { m_backend.stop(); }

    void answers_data() {
        QTest::addColumn<Json>("answer");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("department");
        QTest::addColumn<bool>("noDetails");
        const QString raw = T("Иванов И.И.");
        QTest::newRow("full card") << card({{"name", "Иванов И.И."},
                                            {"full_name", "Иванов Иван Иванович"},
                                            {"department", "Кафедра высшей математики"},
                                            {"email", "ivanov@pylo.example"},
                                            {"phone", "+7 000 000-00-01"},
                                            {"description", "Доцент"}})
                                   << T("Иванов Иван Иванович") << T("Кафедра высшей математики") << false;
        QTest::newRow("only a department: no note")
            << card({{"name", "Иванов И.И."}, {"department", "Кафедра"}}) << raw << T("Кафедра") << false;
        QTest::newRow("no full name: the lesson's text")
            << card({{"email", "ivanov@pylo.example"}}) << raw << QString() << false;
        QTest::newRow("empty texts count as absent")
            << card({{"full_name", ""}, {"department", ""}, {"email", ""}, {"phone", ""}, {"description", ""}}) << raw
            << QString() << true;
        QTest::newRow("nothing but a name") << card({{"name", "Иванов И.И."}}) << raw << QString() << true;
    }

    // What the details say for each kind of card the server answers.
    void answers() {
        QFETCH(Json, answer);
        const QString raw = T("Иванов И.И.");
        m_backend.cards[raw] = answer;
        auto model = lookUp(raw);
        QVERIFY(model);
        QCOMPARE(model->status(), TeacherSheetModel::Status::Loaded);
        QTEST(model->displayName(), "name");
        QTEST(model->department(), "department");
        QTEST(model->noDetails(), "noDetails");
        QCOMPARE(model->teacherName(), raw);
    }

    // Offline with no card cached: the repository's own message, unchanged. Once a card was
    // fetched, offline shows it from the cache.
    void offline() {
        const QString raw = T("Петрова А.С.");
        m_backend.net->online = false;
        auto model = lookUp(raw);
        QVERIFY(model);
        QCOMPARE(model->status(), TeacherSheetModel::Status::Failed);
        QCOMPARE(model->errorMessage(), kOffline);

        m_backend.net->online = true;
        m_backend.cards[raw] = card({{"full_name", "Петрова Анна Сергеевна"}});
        QVERIFY(lookUp(raw));
        m_backend.net->online = false;
        model = lookUp(raw);
        QVERIFY(model);
        QCOMPARE(model->status(), TeacherSheetModel::Status::Loaded);
        QCOMPARE(model->displayName(), T("Петрова Анна Сергеевна"));
    }

    // A lookup that breaks, or none at all, ends in "Не удалось загрузить данные".
    void lookupWithoutAnswer() {
        TeacherSheetModel broken(T("Иванов И.И."),
                                 std::make_shared<GetTeacherInfoUseCase>(std::make_shared<BrokenTeachers>()));
        QVERIFY(spinUntil([&] { return broken.status() != TeacherSheetModel::Status::Loading; }));
        QCOMPARE(broken.status(), TeacherSheetModel::Status::Failed);
        QCOMPARE(broken.errorMessage(), T("Не удалось загрузить данные"));
        TeacherSheetModel none(T("Иванов И.И."), nullptr);
        QCOMPARE(none.errorMessage(), T("Не удалось загрузить данные"));
    }

    // A sheet closed before its answer comes is gone at once, not kept for the answer; the
    // answer still comes (the card is kept for offline use) and goes to no sheet. (That nothing
    // touches the sheet that went is the sanitizer build's to catch.)
    void closedBeforeTheAnswer() {
        const QString raw = T("Иванов И.И.");
        m_backend.cards[raw] = card({{"full_name", "Иванов Иван Иванович"}});
        TeacherSheetOpener opener(useCase(), {});
        QPointer<TeacherSheetModel> sheet = opener.open(raw);
        QVERIFY(sheet);
        // Closed as the view closes it, before the event loop has even sent the request.
        opener.release(sheet);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(sheet.isNull());
        QVERIFY(opener.findChildren<TeacherSheetModel *>().isEmpty());
        const QString cacheKey = TeacherRepositoryImpl::kTeacherKeyPrefix + raw;
        QVERIFY(!pylo::test::await(m_backend.storage->getSetting(cacheKey)));
        QVERIFY(spinUntil([&] { return pylo::test::await(m_backend.storage->getSetting(cacheKey)).has_value(); }));
        pylo::test::drainEvents(10);
        QVERIFY(opener.findChildren<TeacherSheetModel *>().isEmpty());
    }

    void openingIsRecorded_data() {
        QTest::addColumn<int>("analyticsState"); // 0 works, 1 its calls throw, 2 its lookup throws
        QTest::newRow("recorded") << 0;
        QTest::newRow("recording throws") << 1;
        QTest::newRow("no repository to be found") << 2;
    }

    // Every opening records the teacher's name with the source "schedule"; a recording that
    // fails never stops the sheet.
    void openingIsRecorded() {
        QFETCH(int, analyticsState);
        m_analytics->failing = analyticsState == 1;
        auto recording = m_analytics;
        TeacherSheetOpener opener(useCase(), [recording, analyticsState]() -> std::shared_ptr<AnalyticsRepository> {
            if (analyticsState == 2)
                throw pylo::core::StateError("not registered");
            return recording;
        });
        TeacherSheetModel *sheet = opener.open(T("Сидоров П.П."));
        QVERIFY(sheet);
        QCOMPARE(sheet->teacherName(), T("Сидоров П.П."));
        pylo::test::drainEvents(5);
        if (analyticsState == 0) {
            QCOMPARE(m_analytics->texts(),
                     QStringList{T("teacher_profile_opened {\"teacher_name\":\"Сидоров П.П.\",\"source\":\"schedule\"}")});
        } else {
            QVERIFY(m_analytics->events.empty());
        }
        QVERIFY(spinUntil([&] { return sheet->status() != TeacherSheetModel::Status::Loading; }));
        QPointer<TeacherSheetModel> gone(sheet);
        opener.release(sheet);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(gone.isNull());
    }

    void views_data() {
        QTest::addColumn<QString>("picture");
        QTest::addColumn<Brightness>("brightness");
        QTest::addColumn<Json>("answer");
        QTest::addColumn<bool>("offline");
        const Json full = card({{"full_name", "Иванов Иван Иванович"},
                                {"department", "Кафедра высшей математики"},
                                {"email", "ivanov@pylo.example"},
                                {"phone", "+7 000 000-00-01"},
                                {"description", "Доцент кафедры, автор курсов по линейной алгебре и математическому "
                                                "анализу. <b>Не разметка</b>"}});
        QTest::newRow("details_light") << "details_light" << Brightness::light << full << false;
        QTest::newRow("details_dark") << "details_dark" << Brightness::dark << full << false;
        QTest::newRow("no_details_light") << "no_details_light" << Brightness::light << card({}) << false;
        QTest::newRow("offline_dark") << "offline_dark" << Brightness::dark << Json() << true;
    }

    // The sheet opened over a page: the texts by object name, plain text only, and a picture.
    void views() {
        QFETCH(QString, picture);
        QFETCH(Brightness, brightness);
        QFETCH(Json, answer);
        QFETCH(bool, offline);
        const QString raw = T("Иванов И.И.");
        if (!answer.is_null()) {
            if (answer.contains("full_name"))
                answer["photo_url"] = photoFile().toStdString();
            m_backend.cards[raw] = answer;
        }
        m_backend.net->online = !offline;
        TeacherSheetOpener opener(useCase(), [recording = m_analytics] { return recording; });
        ViewHarness h;
        h.theme().setTheme(AppTheme::buildThemeData(brightness, ThemePreset::classicBlue, false));
        QVERIFY(h.loadQml(R"(
            import QtQuick
            import Pylo.Hub
            Rectangle {
                id: host
                color: Theme.pageBackground
                required property string teacherName
                required property TeacherSheetOpener opener
                TeacherSheet { teacherName: host.teacherName; opener: host.opener }
            })",
                          {{"teacherName", raw}, {"opener", QVariant::fromValue<QObject *>(&opener)}}, QSize(480, 900)));
        QTRY_VERIFY(shown(h, "teacherSheetContent"));
        QTRY_VERIFY(!shown(h, "teacherSheetLoading"));
        if (offline) {
            QVERIFY(shown(h, "teacherSheetError"));
            QCOMPARE(textOf(h, "teacherSheetErrorMessage"), kOffline);
            QVERIFY(!shown(h, "teacherSheetDetails"));
        } else if (answer.contains("full_name")) {
            QCOMPARE(textOf(h, "teacherSheetName"), T("Иванов Иван Иванович"));
            QCOMPARE(textOf(h, "teacherSheetDepartment"), T("Кафедра высшей математики"));
            QCOMPARE(textOf(h, "teacherSheetEmailText"), T("ivanov@pylo.example"));
            QCOMPARE(textOf(h, "teacherSheetPhoneText"), T("+7 000 000-00-01"));
            QVERIFY(shown(h, "teacherSheetBioHeading"));
            QCOMPARE(textOf(h, "teacherSheetBioHeading"), T("О себе / Биография"));
            QCOMPARE(h.findInWindow("teacherSheetBio")->property("textFormat").toInt(), int(Qt::PlainText));
            QVERIFY(!shown(h, "teacherSheetNoDetails"));
            QVERIFY(!shown(h, "teacherSheetPersonIcon"));
        } else {
            QCOMPARE(textOf(h, "teacherSheetName"), raw);
            QVERIFY(!shown(h, "teacherSheetDepartment"));
            QVERIFY(!shown(h, "teacherSheetEmail"));
            QVERIFY(!shown(h, "teacherSheetBioHeading"));
            QVERIFY(shown(h, "teacherSheetNoDetails"));
            QCOMPARE(textOf(h, "teacherSheetNoDetailsText"), T("Подробная информация пока недоступна"));
            QVERIFY(shown(h, "teacherSheetPersonIcon"));
        }
        // Opened at 60 % of nine sixteenths of the window.
        QQuickItem *content = h.findInWindow("teacherSheetContent");
        QCOMPARE(qRound(content->height()), qRound(900 * 9.0 / 16 * 0.6));
        QVERIFY(h.waitForFrame());
        h.saveScreenshot(picture);
    }

    // A photo address that fails leaves the coloured circle, without the person icon.
    void failedPhotoLeavesTheCircle() {
        const QString raw = T("Иванов И.И.");
        m_backend.cards[raw] = card({{"full_name", "Иванов Иван Иванович"}, {"photo_url", "http://127.0.0.1:9/x.jpg"}});
        TeacherSheetOpener opener(useCase(), {});
        ViewHarness h;
        QVERIFY(h.loadQml(R"(
            import QtQuick
            import Pylo.Hub
            Item {
                id: host
                required property TeacherSheetOpener opener
                TeacherSheet { teacherName: "Иванов И.И."; opener: host.opener }
            })",
                          {{"opener", QVariant::fromValue<QObject *>(&opener)}}));
        QTRY_VERIFY(shown(h, "teacherSheetAvatar"));
        QVERIFY(!shown(h, "teacherSheetPersonIcon"));
        QVERIFY(h.waitForFrame());
    }

    // Dragging the top of the sheet changes its height within 40 % to 90 %; Escape, or pulling
    // it well below its smallest size, closes it and hands its lookup back.
    void dragAndClose_data() {
        QTest::addColumn<bool>("byDrag");
        QTest::newRow("escape") << false;
        QTest::newRow("pulled down") << true;
    }
    void dragAndClose() {
        QFETCH(bool, byDrag);
        m_backend.cards[T("Иванов И.И.")] = card({{"full_name", "Иванов Иван Иванович"}});
        TeacherSheetOpener opener(useCase(), {});
        ViewHarness h;
        QObject *sheet = sheetFor(h, opener);
        QVERIFY(sheet);
        QTRY_VERIFY(shown(h, "teacherSheetDetails"));
        QCOMPARE(sheet->property("fraction").toDouble(), 0.6);
        QMetaObject::invokeMethod(sheet, "dragFrom", Q_ARG(QVariant, 0.6), Q_ARG(QVariant, -1000.0));
        QCOMPARE(sheet->property("fraction").toDouble(), 0.9);
        QMetaObject::invokeMethod(sheet, "dragFrom", Q_ARG(QVariant, 0.6), Q_ARG(QVariant, 60.0));
        QVERIFY(qFuzzyCompare(sheet->property("fraction").toDouble(), 0.6 - 60 / 450.0));
        QMetaObject::invokeMethod(sheet, "dragFrom", Q_ARG(QVariant, 0.6), Q_ARG(QVariant, 110.0));
        QCOMPARE(sheet->property("fraction").toDouble(), 0.4); // no smaller than 40 %
        QSignalSpy closed(sheet, SIGNAL(closed()));
        if (byDrag) {
            // By its handle, through the window, as a user pulls it.
            QQuickItem *handle = h.findInWindow("teacherSheetHandle");
            QVERIFY(handle);
            const QPoint grip = handle->mapToScene(QPointF(handle->width() / 2, handle->height() / 2)).toPoint();
            QTest::mousePress(h.window(), Qt::LeftButton, {}, grip);
            for (int step = 1; step <= 10; ++step)
                QTest::mouseMove(h.window(), grip + QPoint(0, 10 * step));
            QTest::mouseRelease(h.window(), Qt::LeftButton, {}, grip + QPoint(0, 100));
        } else {
            h.pressKey(Qt::Key_Escape);
        }
        QTRY_COMPARE(closed.count(), 1);
        QVERIFY(opener.findChildren<TeacherSheetModel *>().isEmpty() ||
                spinUntil([&] { return opener.findChildren<TeacherSheetModel *>().isEmpty(); }));
    }

    // A drag on the details moves the sheet before they scroll: up, the sheet grows to 90 % and
    // the details scroll with the rest of the drag; down, they scroll back to their top first and
    // then the sheet shrinks, and far enough down it closes. The wheel only scrolls them.
    void theDetailsMoveTheSheetFirst() {
        QStringList lines;
        for (int i = 1; i <= 40; ++i)
            lines << T("Строка биографии номер %1").arg(i);
        m_backend.cards[T("Иванов И.И.")] = card({{"full_name", "Иванов Иван Иванович"}});
        m_backend.cards[T("Иванов И.И.")]["description"] = lines.join(u'\n').toStdString();
        TeacherSheetOpener opener(useCase(), {});
        ViewHarness h;
        QObject *sheet = sheetFor(h, opener);
        QVERIFY(sheet);
        QTRY_VERIFY(shown(h, "teacherSheetDetails"));
        auto *details = qobject_cast<QQuickItem *>(h.findInWindow("teacherSheetDetails"));
        const auto fraction = [&] { return sheet->property("fraction").toDouble(); };
        const auto scrolled = [&] { return details->property("contentY").toDouble(); };
        QCOMPARE(fraction(), 0.6);
        QCOMPARE(scrolled(), 0.0);
        const double full = 800 * 9 / 16.0;
        QPoint at(240, 700);
        const auto dragBy = [&](int dy) {
            const int step = dy > 0 ? 10 : -10;
            for (int moved = 0; moved != dy; moved += step) {
                at += QPoint(0, step);
                QTest::mouseMove(h.window(), at);
            }
        };
        QTest::mousePress(h.window(), Qt::LeftButton, {}, at);
        dragBy(-200);
        QCOMPARE(fraction(), 0.9);
        QVERIFY2(qAbs(scrolled() - (200 - 0.3 * full)) <= 2, qPrintable(QString::number(scrolled())));
        dragBy(100);
        QCOMPARE(scrolled(), 0.0);
        QVERIFY2(qAbs(fraction() - (0.9 - (100 - (200 - 0.3 * full)) / full)) < 0.01,
                 qPrintable(QString::number(fraction())));
        QTest::mouseRelease(h.window(), Qt::LeftButton, {}, at);
        const double afterDrag = fraction();
        h.saveScreenshot(QStringLiteral("teacher_sheet_dragged"));

        // The wheel scrolls the details and leaves the sheet as it is.
        QWheelEvent wheel(QPointF(at), h.window()->mapToGlobal(QPointF(at)), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QGuiApplication::sendEvent(h.window(), &wheel);
        QTRY_VERIFY(scrolled() > 0);
        QCOMPARE(fraction(), afterDrag);

        // Pulled down far from near its top: back to the top, then smaller, then away.
        QSignalSpy closed(sheet, SIGNAL(closed()));
        at = QPoint(240, int(800 - fraction() * full) + 20);
        QTest::mousePress(h.window(), Qt::LeftButton, {}, at);
        dragBy(60);
        QTRY_COMPARE(scrolled(), 0.0);
        dragBy(90);
        QVERIFY(fraction() < afterDrag);
        QCOMPARE(closed.count(), 0);
        for (int i = 0; i < 30 && closed.count() == 0; ++i) {
            at += QPoint(0, 10);
            QTest::mouseMove(h.window(), at);
        }
        QTest::mouseRelease(h.window(), Qt::LeftButton, {}, at);
        QTRY_COMPARE(closed.count(), 1);
    }
};

PYLO_VIEW_TEST_MAIN(TstTeacherSheet)
#include "tst_teacher_sheet.moc"
