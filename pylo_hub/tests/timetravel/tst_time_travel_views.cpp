// The time-travel page and card in a real window over a real application clock (its real time
// given by the test, its settings in a real preferences file), with the computer's date fixed on
// Sunday 2025-05-25 14:20:33: the speed chips, the custom multiplier field, the presets, the
// precision sheet, the date picker, the snack bars and the card's reset.
#include <QQmlProperty>
#include <QtTest>

#include <algorithm>

#include "page_test_support.h"
#include "platform/preferences_store.h"
#include "presentation/timetravel/view/time_travel_card_model.h"
#include "presentation/timetravel/view/time_travel_view_model.h"
#include "utils/app_clock.h"
#include "view_harness.h"

using namespace pylo::hub;
using pylo::core::AppClock;
using pylo::test::ViewHarness;

namespace {

QDateTime at(int y, int mo, int d, int h, int mi, int s = 0) { return QDateTime(QDate(y, mo, d), QTime(h, mi, s)); }

// The item of that name, scrolled into view first when it lies in the page's scrolling column.
QQuickItem *reveal(ViewHarness &h, const char *name) {
    QQuickItem *item = h.findInWindow(QString::fromUtf8(name));
    auto *scroller = h.findInWindow(QStringLiteral("timeTravelScroll"));
    auto *content = scroller ? scroller->property("contentItem").value<QQuickItem *>() : nullptr;
    if (item && content && content->isAncestorOf(item)) {
        const double top = item->mapToItem(content, QPointF(0, 0)).y();
        const double most = std::max(0.0, scroller->property("contentHeight").toDouble() - scroller->height());
        scroller->setProperty("contentY", std::clamp(top - 80, 0.0, most));
        h.waitForFrame();
    }
    return item;
}

// The precision sheet is open and has finished rising.
bool sheetUp(ViewHarness &h) {
    QObject *sheet = h.view()->findChild<QObject *>(QStringLiteral("precisionSheet"));
    return sheet && sheet->property("opened").toBool() && sheet->property("reveal").toDouble() == 1.0;
}

QString textOf(QQuickItem *item) { return item ? item->property("text").toString() : QStringLiteral("<missing>"); }

} // namespace

class TstTimeTravelViews : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    qint64 m_realMicros = 0;
    QDateTime m_computerNow;
    std::shared_ptr<AppClock> m_clock;

    ComputerClock computer() {
        return [this] { return m_computerNow; };
    }

    QQuickItem *loadPage(ViewHarness &h) {
        auto *viewModel = new TimeTravelViewModel(m_clock, computer(), &h.engine());
        return h.load(QStringLiteral("TimeTravelPage"),
                      {{QStringLiteral("viewModel"), QVariant::fromValue<QObject *>(viewModel)}}, QSize(600, 900));
    }

    bool chipSelected(ViewHarness &h, const char *name) {
        return h.findInWindow(QString::fromUtf8(name))->property("selected").toBool();
    }

private slots:
    void init() {
        QFile::remove(m_dir.filePath(QStringLiteral("prefs.json")));
        m_computerNow = at(2025, 5, 25, 14, 20, 33);
        m_realMicros = AppClock::toMicros(m_computerNow);
        auto prefs = std::make_shared<pylo::core::SettingsPreferencesStore>(m_dir.filePath(QStringLiteral("prefs.json")));
        m_clock = std::make_shared<AppClock>(prefs, [this] { return m_realMicros; });
    }

    // A chip with the real clock only prepares the speed; starting applies both, and a chip while
    // simulated changes the speed at once.
    void speedChipsAndStart() {
        ViewHarness h;
        QVERIFY(loadPage(h));
        QCOMPARE(textOf(h.findInWindow(QStringLiteral("statusBadge"))), QStringLiteral("РЕАЛЬНОЕ ВРЕМЯ"));
        QVERIFY(chipSelected(h, "speed1"));
        QVERIFY(!chipSelected(h, "speed60"));

        h.click(reveal(h, "speed60"));
        QVERIFY(chipSelected(h, "speed60"));
        QVERIFY(!chipSelected(h, "speed1"));
        QCOMPARE(textOf(h.findInWindow(QStringLiteral("fieldInput"))), QStringLiteral("60"));
        QCOMPARE(textOf(h.findInWindow(QStringLiteral("statusBadge"))), QStringLiteral("РЕАЛЬНОЕ ВРЕМЯ"));
        QVERIFY(!m_clock->isOverridden());
        // Tapping the chosen chip again keeps it chosen.
        h.click(reveal(h, "speed60"));
        QVERIFY(chipSelected(h, "speed60"));

        h.click(reveal(h, "startTime"));
        QVERIFY(m_clock->isOverridden());
        QCOMPARE(m_clock->multiplier(), 60.0);
        QCOMPARE(m_clock->now(), at(2025, 5, 25, 14, 20, 33));
        QCOMPARE(textOf(h.findInWindow(QStringLiteral("statusBadge"))), QStringLiteral("СИМУЛЯЦИЯ (60.0×)"));
        QCOMPARE(page_test::snackTexts(h.engine()),
                 QStringList{QStringLiteral("Установлено виртуальное время: 2025-05-25 14:20:33 (60.0×)")});

        // Ten real seconds are ten simulated minutes; a chip now keeps that moment.
        m_realMicros += 10'000'000;
        h.click(reveal(h, "speed10"));
        QCOMPARE(m_clock->multiplier(), 10.0);
        QCOMPARE(m_clock->now(), at(2025, 5, 25, 14, 30, 33));
        QTRY_COMPARE(textOf(h.findInWindow(QStringLiteral("statusBadge"))), QStringLiteral("СИМУЛЯЦИЯ (10.0×)"));
        QTRY_COMPARE(textOf(h.findInWindow(QStringLiteral("clockNow"))), QStringLiteral("2025-05-25 14:30:33"));
        QCOMPARE(textOf(h.findInWindow(QStringLiteral("clockWeekday"))), QStringLiteral("Воскресенье"));
        QCOMPARE(page_test::snackTexts(h.engine()).size(), 1);
    }

    // What is typed into the field and applied with "Задать".
    void customMultiplier_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("multiplier");
        QTest::addColumn<QString>("chip");
        QTest::newRow("decimal point") << "1.5" << 1.5 << "";
        QTest::newRow("a chip's value selects the chip") << "3600" << 3600.0 << "speed3600";
        QTest::newRow("the highest speed") << "1000000" << 1e6 << "";
        QTest::newRow("above the highest") << "1000001" << 1.0 << "speed1";
        QTest::newRow("zero") << "0" << 1.0 << "speed1";
        QTest::newRow("negative") << "-2" << 1.0 << "speed1";
        QTest::newRow("letters") << "abc" << 1.0 << "speed1";
        QTest::newRow("decimal comma") << "1,5" << 1.0 << "speed1";
        QTest::newRow("infinity") << "inf" << 1.0 << "speed1";
        QTest::newRow("huge") << "1e300" << 1.0 << "speed1";
    }
    void customMultiplier() {
        QFETCH(QString, typed);
        QFETCH(double, multiplier);
        QFETCH(QString, chip);
        // Simulated, so an accepted speed reaches the clock at once.
        m_clock->setSimulatedTime(at(2025, 5, 21, 10, 0), 1);
        ViewHarness h;
        QVERIFY(loadPage(h));
        QQuickItem *input = reveal(h, "fieldInput");
        h.click(input);
        h.pressKey(Qt::Key_A, Qt::ControlModifier);
        h.typeText(typed);
        QCOMPARE(textOf(input), typed);
        h.click(reveal(h, "applyMultiplier"));
        QCOMPARE(m_clock->multiplier(), multiplier);
        QCOMPARE(m_clock->now(), at(2025, 5, 21, 10, 0));
        // An accepted value is written back as the page writes it; a refused one stays as typed.
        QCOMPARE(textOf(input), typed);
        for (const char *name : {"speed1", "speed2", "speed5", "speed10", "speed60", "speed3600"})
            QCOMPARE(chipSelected(h, name), chip == QLatin1String(name));
        QVERIFY(page_test::snackTexts(h.engine()).isEmpty());
    }

    // The presets jump with the page's speed and show no snack bar; reset returns to the
    // computer's time with its snack bar.
    void presetsAndReset() {
        ViewHarness h;
        QVERIFY(loadPage(h));
        h.click(reveal(h, "speed2"));
        h.click(reveal(h, "preset1"));
        QVERIFY(m_clock->isOverridden());
        QCOMPARE(m_clock->now(), at(2025, 5, 21, 12, 0));
        QCOMPARE(m_clock->multiplier(), 2.0);
        QCOMPARE(textOf(h.findInWindow(QStringLiteral("selectedTime"))), QStringLiteral("2025-05-21 12:00:00"));
        QTRY_COMPARE(textOf(h.findInWindow(QStringLiteral("statusBadge"))), QStringLiteral("СИМУЛЯЦИЯ (2.0×)"));
        QTRY_COMPARE(textOf(h.findInWindow(QStringLiteral("clockWeekday"))), QStringLiteral("Среда"));
        h.click(reveal(h, "preset3"));
        QCOMPARE(m_clock->now(), at(2025, 5, 25, 9, 0));
        QVERIFY(page_test::snackTexts(h.engine()).isEmpty());

        m_computerNow = at(2025, 5, 25, 14, 25, 0);
        h.click(reveal(h, "resetTime"));
        QVERIFY(!m_clock->isOverridden());
        QCOMPARE(m_clock->multiplier(), 1.0);
        QCOMPARE(textOf(h.findInWindow(QStringLiteral("statusBadge"))), QStringLiteral("РЕАЛЬНОЕ ВРЕМЯ"));
        QCOMPARE(textOf(h.findInWindow(QStringLiteral("selectedTime"))), QStringLiteral("2025-05-25 14:25:00"));
        QCOMPARE(textOf(h.findInWindow(QStringLiteral("fieldInput"))), QStringLiteral("1"));
        QVERIFY(chipSelected(h, "speed1"));
        QVERIFY(!chipSelected(h, "speed2"));
        QCOMPARE(page_test::snackTexts(h.engine()), QStringList{QStringLiteral("Сброшено на реальное системное время")});
    }

    // The sheet works on its own copy of the composed time: only "Применить точное время" hands
    // it back, and the clock stays as it is.
    void precisionSheet() {
        ViewHarness h;
        QVERIFY(loadPage(h));
        h.click(reveal(h, "pickTime"));
        QTRY_VERIFY(sheetUp(h));
        h.saveScreenshot(QStringLiteral("precision-sheet-open"));
        QCOMPARE(textOf(h.findInWindow(QStringLiteral("spinSecondsValue"))), QStringLiteral("33"));
        for (int i = 0; i < 3; ++i)
            h.click(reveal(h, "quick+10с"));
        // 33 + 30 wraps to 03 without carrying into the minutes.
        QCOMPARE(textOf(h.findInWindow(QStringLiteral("spinSecondsValue"))), QStringLiteral("03"));
        QCOMPARE(textOf(h.findInWindow(QStringLiteral("spinMinutesValue"))), QStringLiteral("20"));
        h.click(reveal(h, "spinHoursDown"));
        h.click(reveal(h, "quick+1ч"));
        h.click(reveal(h, "quick+1ч"));
        h.click(reveal(h, "spinMinutesUp"));
        QCOMPARE(textOf(h.findInWindow(QStringLiteral("spinHoursValue"))), QStringLiteral("15"));
        h.click(reveal(h, "applyPreciseTime"));
        QTRY_VERIFY(!ViewHarness::isShown(h.findInWindow(QStringLiteral("applyPreciseTime"))));
        QCOMPARE(textOf(h.findInWindow(QStringLiteral("selectedTime"))), QStringLiteral("2025-05-25 15:21:03"));
        QVERIFY(!m_clock->isOverridden());

        // Closed by a tap outside: the working values are dropped, and the next opening starts
        // again from the composed time.
        h.click(reveal(h, "timerButton"));
        QTRY_VERIFY(sheetUp(h));
        h.click(reveal(h, "quick-1ч"));
        QCOMPARE(textOf(h.findInWindow(QStringLiteral("spinHoursValue"))), QStringLiteral("14"));
        QTest::mouseClick(h.window(), Qt::LeftButton, Qt::NoModifier, QPoint(300, 40));
        QTRY_VERIFY(!ViewHarness::isShown(h.findInWindow(QStringLiteral("applyPreciseTime"))));
        QCOMPARE(textOf(h.findInWindow(QStringLiteral("selectedTime"))), QStringLiteral("2025-05-25 15:21:03"));
        h.click(reveal(h, "pickTime"));
        QTRY_VERIFY(sheetUp(h));
        QCOMPARE(textOf(h.findInWindow(QStringLiteral("spinHoursValue"))), QStringLiteral("15"));
        h.saveScreenshot(QStringLiteral("precision-sheet"));
    }

    // The date keeps the composed hours, minutes and seconds.
    void datePicker() {
        ViewHarness h;
        QVERIFY(loadPage(h));
        h.click(reveal(h, "pickDate"));
        QTRY_VERIFY(ViewHarness::isShown(h.findInWindow(QStringLiteral("day-2025-05-28"))));
        QCOMPARE(textOf(h.findInWindow(QStringLiteral("datePickerMonth"))), QStringLiteral("Май 2025"));
        QStringList weekdays;
        for (QQuickItem *day : h.findInWindow(QStringLiteral("datePickerWeekdays"))->childItems())
            if (day->property("text").isValid())
                weekdays << textOf(day);
        QCOMPARE(weekdays, (QStringList{"Пн", "Вт", "Ср", "Чт", "Пт", "Сб", "Вс"}));
        // 1 May 2025 is a Thursday: the cells from Monday 28 April lead it, hidden.
        QQuickItem *leading = h.findInWindow(QStringLiteral("day-2025-04-28"));
        QVERIFY(leading);
        QCOMPARE(leading->opacity(), 0.0);
        QQuickItem *first = h.findInWindow(QStringLiteral("day-2025-05-01"));
        QVERIFY(first);
        QCOMPARE(first->x(), 3 * (leading->width() + 6));
        QCOMPARE(first->opacity(), 1.0);
        h.click(h.findInWindow(QStringLiteral("datePickerNext")));
        QTRY_COMPARE(textOf(h.findInWindow(QStringLiteral("datePickerMonth"))), QStringLiteral("Июнь 2025"));
        h.click(h.findInWindow(QStringLiteral("datePickerPrevious")));
        QTRY_COMPARE(textOf(h.findInWindow(QStringLiteral("datePickerMonth"))), QStringLiteral("Май 2025"));
        h.saveScreenshot(QStringLiteral("date-picker"));
        h.click(reveal(h, "day-2025-05-28"));
        QTRY_VERIFY(!ViewHarness::isShown(h.findInWindow(QStringLiteral("day-2025-05-28"))));
        QCOMPARE(textOf(h.findInWindow(QStringLiteral("selectedTime"))), QStringLiteral("2025-05-28 14:20:33"));
        QVERIFY(!m_clock->isOverridden());
    }

    // By keys alone: Return on "Выбрать дату" opens the picker with the keyboard on the chosen
    // day, Tab goes on to the next one, and Space picks it; the picker gives the keyboard back.
    // The neighbouring months' days, kept in the grid undrawn, leave the tree and take no press.
    void theDatePickerByKeysAlone() {
        ViewHarness h;
        QVERIFY(loadPage(h));
        QQuickItem *opener = reveal(h, "pickDate");
        QVERIFY(opener);
        opener->forceActiveFocus(Qt::TabFocusReason);
        h.pressKey(Qt::Key_Return);
        QQuickItem *chosen = h.findInWindow(QStringLiteral("day-2025-05-25"));
        QVERIFY(chosen);
        QTRY_VERIFY(chosen->hasActiveFocus());

        for (const char *name : {"day-2025-04-28", "day-2025-06-01"}) {
            QQuickItem *outside = h.findInWindow(QString::fromLatin1(name));
            QVERIFY2(outside, name);
            QVERIFY2(QQmlProperty(outside, QStringLiteral("Accessible.ignored"), qmlContext(outside)).read().toBool(), name);
            QVERIFY2(!outside->activeFocusOnTab(), name);
            QMetaObject::invokeMethod(outside, "activate");
            outside->forceActiveFocus();
            h.pressKey(Qt::Key_Return);
            h.pressKey(Qt::Key_Space);
        }
        QVERIFY(ViewHarness::isShown(chosen));
        QCOMPARE(textOf(h.findInWindow(QStringLiteral("selectedTime"))), QStringLiteral("2025-05-25 14:20:33"));

        chosen->forceActiveFocus(Qt::TabFocusReason);
        h.pressKey(Qt::Key_Tab);
        QVERIFY(h.findInWindow(QStringLiteral("day-2025-05-26"))->hasActiveFocus());
        h.pressKey(Qt::Key_Space);
        QTRY_VERIFY(!ViewHarness::isShown(chosen));
        QCOMPARE(textOf(h.findInWindow(QStringLiteral("selectedTime"))), QStringLiteral("2025-05-26 14:20:33"));
        QTRY_VERIFY(opener->hasActiveFocus());
    }

    // The page's own buttons are pressed as the kit's are: Return on "ЧЧ:мм:сс" and on the timer
    // button opens the precision sheet, a press held 1.2 s on "Выбрать дату" opens the picker.
    void thePageButtonsTakeKeysAndLongPresses() {
        ViewHarness h;
        QVERIFY(loadPage(h));
        for (const char *name : {"pickTime", "timerButton"}) {
            QQuickItem *button = reveal(h, name);
            QVERIFY2(button, name);
            QCOMPARE(button->property("activeFocusOnTab").toBool(), true);
            button->forceActiveFocus(Qt::TabFocusReason);
            h.pressKey(Qt::Key_Return);
            QTRY_VERIFY2(sheetUp(h), name);
            h.pressKey(Qt::Key_Escape);
            // Gone, not only on its way down: until then it is modal and takes the next press.
            QTRY_VERIFY2(!h.view()->findChild<QObject *>(QStringLiteral("precisionSheet"))->property("visible").toBool(),
                         name);
        }
        QQuickItem *opener = reveal(h, "pickDate");
        const QPoint centre = opener->mapToScene(QPointF(opener->width() / 2, opener->height() / 2)).toPoint();
        QTest::mousePress(h.window(), Qt::LeftButton, Qt::NoModifier, centre);
        QTest::mouseRelease(h.window(), Qt::LeftButton, Qt::NoModifier, centre, 1200);
        QTRY_VERIFY(ViewHarness::isShown(h.findInWindow(QStringLiteral("day-2025-05-25"))));
    }

    // "Сброс" is there only while time travel is on; the card's picker asks for a date, then a
    // time, and starts at normal speed.
    void cardResetAndPicker() {
        m_clock->setSimulatedTime(at(2025, 5, 21, 10, 0), 60);
        m_clock->reset();
        ViewHarness h;
        auto *model = new TimeTravelCardModel(m_clock, computer(), &h.engine());
        QVERIFY(h.load(QStringLiteral("TimeTravelCard"), {{QStringLiteral("model"), QVariant::fromValue<QObject *>(model)}},
                       QSize(560, 600)));
        QQuickItem *reset = h.findInWindow(QStringLiteral("cardReset"));
        QVERIFY(reset);
        QVERIFY(!ViewHarness::isShown(reset));
        QCOMPARE(textOf(h.findInWindow(QStringLiteral("cardTimeLine"))),
                 QStringLiteral("Текущее время: 25.05.2025 14:20:33 (Вс)"));

        h.click(reveal(h, "cardPreset2"));
        QCOMPARE(m_clock->now(), at(2025, 5, 25, 9, 34));
        QCOMPARE(m_clock->multiplier(), 1.0);
        QTRY_VERIFY(ViewHarness::isShown(reset));
        QTRY_COMPARE(textOf(h.findInWindow(QStringLiteral("cardTimeLine"))),
                     QStringLiteral("Текущее время: 25.05.2025 09:34:00 (Вс)"));
        h.saveScreenshot(QStringLiteral("card-active"));
        h.click(reset);
        QVERIFY(!m_clock->isOverridden());
        QTRY_VERIFY(!ViewHarness::isShown(reset));

        h.click(reveal(h, "cardPreset6"));
        QTRY_VERIFY(ViewHarness::isShown(h.findInWindow(QStringLiteral("day-2025-05-27"))));
        h.click(reveal(h, "day-2025-05-27"));
        QTRY_VERIFY(ViewHarness::isShown(h.findInWindow(QStringLiteral("cardTimePickerConfirm"))));
        h.click(reveal(h, "cardTimePickerConfirm"));
        QTRY_VERIFY(m_clock->isOverridden());
        QCOMPARE(m_clock->now(), at(2025, 5, 27, 14, 20));
        QCOMPARE(m_clock->multiplier(), 1.0);
        QTRY_VERIFY(ViewHarness::isShown(reset));
    }
};

PYLO_VIEW_TEST_MAIN(TstTimeTravelViews)
#include "tst_time_travel_views.moc"
