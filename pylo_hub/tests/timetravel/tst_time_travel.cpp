// The time-travel page's and card's logic over a real application clock (its real time given by
// the test, its settings in a real preferences file) with the computer's date fixed on Sunday
// 2025-05-25; the date picker's month and its cells.
#include <QtTest>

#include <limits>

#include "core/utils/russian_calendar.h"
#include "platform/preferences_store.h"
#include "presentation/timetravel/utils/time_travel_format.h"
#include "presentation/timetravel/view/time_travel_card_model.h"
#include "presentation/timetravel/view/time_travel_view_model.h"
#include "presentation/timetravel/view/travel_calendar.h"
#include "test_await.h"
#include "utils/app_clock.h"

using namespace pylo::hub;
using pylo::core::AppClock;

namespace {

// Builds a local-time QDateTime, the form in which the expected values are written; seconds
// default to zero because the presets land on whole minutes.
QDateTime at(int y, int mo, int d, int h, int mi, int s = 0) { return QDateTime(QDate(y, mo, d), QTime(h, mi, s)); }

// Reads one cell the way a view does, through the model's index and data(), so the tests cover the
// role mapping and not a private accessor.
QVariant cellRole(const TravelCalendar &calendar, int row, TravelCalendar::Role role) {
    return calendar.data(calendar.index(row), role);
}

// The row of the cell that shows `day`, or -1.
int rowOf(const TravelCalendar &calendar, QDate day) {
    // Scans from the first cell. The dates run consecutively through the grid, so at most one row
    // can match.
    for (int row = 0; row < calendar.rowCount(); ++row)
        if (cellRole(calendar, row, TravelCalendar::DateRole).toDate() == day)
            return row;
    // Not finding the day is a real outcome: the caller checks for a row of at least 0 before it
    // relies on what the cells show.
    return -1;
}

} // namespace

// Each private slot is one test, and a slot ending in _data fills the table for the test of the
// same name, which then runs once per row. The tests share a settable real time, a settable
// computer date and one clock over them. The page and card models are built inside each test on
// that clock, so a change made through a model can be checked on the clock directly, and time
// passes only when a test says so.
class TstTimeTravel : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Real time in microseconds as the clock under test sees it. It stands still between calls to
    // advanceReal, which is why exact equality on now() is possible.
    qint64 m_realMicros = 0;
    // The date and time the models take as the computer's own. It is held apart from m_realMicros,
    // and advancing one does not move the other, so a test that needs both to progress must move
    // both.
    QDateTime m_computerNow;
    // Replaced before every test and every data row, so a simulated time or speed set by one row
    // cannot leak into the next.
    std::shared_ptr<AppClock> m_clock;

    // The clock receives a function, not a value, so it sees later changes of m_realMicros. That
    // function captures this, so a clock made here must not be used after the test object is gone.
    std::shared_ptr<AppClock> makeClock() {
        auto prefs = std::make_shared<pylo::core::SettingsPreferencesStore>(m_dir.filePath(QStringLiteral("prefs.json")));
        return std::make_shared<AppClock>(prefs, [this] { return m_realMicros; });
    }
    // Also reads its field at call time: a model built earlier sees a later assignment to
    // m_computerNow.
    ComputerClock computer() {
        return [this] { return m_computerNow; };
    }
    // Moves real time only. With a simulated clock the virtual time moves by these seconds times
    // the multiplier, for example 3 real seconds at speed 10 give 30 virtual ones.
    void advanceReal(qint64 seconds) { m_realMicros += seconds * 1'000'000; }

private slots:
    // Qt Test calls this before every test function and again before every data row. The file must
    // go before the clock is made, since the clock keeps its settings there and the tests expect
    // to begin on real time.
    void init() {
        QFile::remove(m_dir.filePath(QStringLiteral("prefs.json")));
        // The computer says Sunday 2025-05-25 14:20:33; the clock's real time agrees.
        m_computerNow = at(2025, 5, 25, 14, 20, 33);
        // Derived from m_computerNow so that both time sources start at the same instant; the
        // tests of the unsimulated page and card compare the clock's time with that date.
        m_realMicros = AppClock::toMicros(m_computerNow);
        m_clock = makeClock();
    }

    void formats_data() {
        QTest::addColumn<QDateTime>("time");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("weekday");
        QTest::newRow("session morning") << at(2025, 5, 25, 9, 0) << "2025-05-25 09:00:00"
                                         << "25.05.2025 09:00:00 (Вс)"
                                         << "Воскресенье";
        QTest::newRow("single digits") << at(2026, 1, 5, 7, 8, 9) << "2026-01-05 07:08:09"
                                       << "05.01.2026 07:08:09 (Пн)"
                                       << "Понедельник";
        // The page pads the year to four digits while the card writes it as it is. The weekday is
        // computed from the date here, so this row is about the year and leaves the exact day
        // names to the other rows.
        QTest::newRow("small year padded on the page only")
            << at(987, 3, 4, 23, 59, 59) << "0987-03-04 23:59:59"
            << "04.03.987 23:59:59 (" + shortDayName(QDate(987, 3, 4).dayOfWeek()) + ")"
            << fullDayName(QDate(987, 3, 4).dayOfWeek());
        QTest::newRow("wednesday") << at(2025, 5, 21, 12, 0) << "2025-05-21 12:00:00"
                                   << "21.05.2025 12:00:00 (Ср)"
                                   << "Среда";
    }
    void formats() {
        QFETCH(QDateTime, time);
        QFETCH(QString, page);
        QFETCH(QString, card);
        QFETCH(QString, weekday);
        // The page format puts the year first, the card format puts the day first and appends the
        // short weekday. Both must agree with the same date, so one input is checked against all
        // the texts.
        QCOMPARE(formatTravelTime(time), page);
        QCOMPARE(formatCardTime(time), card);
        QCOMPARE(fullDayName(time.date().dayOfWeek()), weekday);
    }

    void multiplierTexts_data() {
        QTest::addColumn<double>("multiplier");
        QTest::addColumn<QString>("badge");
        QTest::addColumn<QString>("field");
        // The badge keeps at least one decimal where the field drops it: 1.0 shows as "1.0" in the
        // badge and "1" in the field. Fractions such as 0.25 read the same in both.
        QTest::newRow("real") << 1.0 << "1.0"
                              << "1";
        QTest::newRow("minute per second") << 60.0 << "60.0"
                                           << "60";
        QTest::newRow("fraction") << 2.5 << "2.5"
                                  << "2.5";
        QTest::newRow("slow") << 0.25 << "0.25"
                              << "0.25";
        // A general number format with its usual six digits would turn a million into an exponent
        // form, so this value pins down plain digits at the upper end of the range.
        QTest::newRow("fastest, no exponent") << 1e6 << "1000000.0"
                                              << "1000000";
    }
    void multiplierTexts() {
        QFETCH(double, multiplier);
        QFETCH(QString, badge);
        QFETCH(QString, field);
        QCOMPARE(formatMultiplier(multiplier), badge);
        QCOMPARE(multiplierFieldText(multiplier), field);
    }

    // "Задать": only a finite number above 0 and at most a million, written with ".", is a speed.
    void customMultiplierField_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<double>("value");
        QTest::newRow("1.5") << "1.5" << true << 1.5;
        QTest::newRow("whole") << "60" << true << 60.0;
        QTest::newRow("blanks around") << " 2.5 " << true << 2.5;
        QTest::newRow("the fastest") << "1000000" << true << 1e6;
        // Exponent notation is not refused as such; only the resulting number counts. So "1e3"
        // passes as 1000, while "1e300" fails for exceeding a million.
        QTest::newRow("exponent within range") << "1e3" << true << 1000.0;
        QTest::newRow("zero") << "0" << false << 0.0;
        QTest::newRow("negative") << "-2" << false << 0.0;
        QTest::newRow("letters") << "abc" << false << 0.0;
        // A comma is refused and not read as a decimal point or a group separator, so "1,5" can
        // become neither 1.5 nor 15.
        QTest::newRow("decimal comma") << "1,5" << false << 0.0;
        QTest::newRow("empty") << "" << false << 0.0;
        // Qt's own text to double conversion accepts "inf" and "nan", so a successful conversion
        // is not enough and finiteness has to be a separate condition.
        QTest::newRow("inf") << "inf" << false << 0.0;
        QTest::newRow("nan") << "nan" << false << 0.0;
        QTest::newRow("1e300") << "1e300" << false << 0.0;
        QTest::newRow("just above the fastest") << "1000000.5" << false << 0.0;
    }
    void customMultiplierField() {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        QFETCH(double, value);
        const auto parsed = parseMultiplierText(text);
        // Comes before the dereference below: a failed QCOMPARE leaves the function, so an empty
        // optional is never read.
        QCOMPARE(parsed.has_value(), accepted);
        if (accepted)
            QCOMPARE(*parsed, value);

        // On the page, over a simulated clock: an accepted speed reaches the clock at once and
        // the field shows it back; anything else changes nothing at all.
        m_clock->setSimulatedTime(at(2025, 5, 21, 10, 0), 2.0);
        TimeTravelViewModel page(m_clock, computer());
        QCOMPARE(page.fieldText(), QStringLiteral("2"));
        // Attached before the text is set, so for a refused row the zero count below covers typing
        // as well as applying.
        QSignalSpy multiplierSpy(&page, &TimeTravelViewModel::multiplierChanged);
        page.setFieldText(text);
        QCOMPARE(page.applyField(), accepted);
        if (accepted) {
            QCOMPARE(page.multiplier(), value);
            QCOMPARE(m_clock->multiplier(), value);
            // The field is rewritten from the number, not left as typed: " 2.5 " becomes "2.5" and
            // "1e3" becomes "1000".
            QCOMPARE(page.fieldText(), multiplierFieldText(value));
        } else {
            QCOMPARE(page.multiplier(), 2.0);
            QCOMPARE(m_clock->multiplier(), 2.0);
            // Refused text stays in the field unchanged, so the user can correct it instead of
            // typing it again.
            QCOMPARE(page.fieldText(), text);
            QCOMPARE(multiplierSpy.count(), 0);
        }
    }

    // The page's presets on a Sunday: the week runs Monday to Sunday, so Monday is six days back.
    void pagePresetsOnASunday_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<QDateTime>("target");
        // With the computer on Sunday the 25th, weekday 7, Monday is 25 - 6 = 19, Wednesday 21 and
        // Friday 23. A week starting on Sunday would give the 26th for Monday.
        QTest::newRow("Пн 08:00:00 (1 пара)") << 0 << at(2025, 5, 19, 8, 0);
        QTest::newRow("Ср 12:00:00 (Перерыв)") << 1 << at(2025, 5, 21, 12, 0);
        QTest::newRow("Пт 16:00:00 (Конец пар)") << 2 << at(2025, 5, 23, 16, 0);
        QTest::newRow("Сессия (25 мая 09:00:00)") << 3 << at(2025, 5, 25, 9, 0);
    }
    void pagePresetsOnASunday() {
        QFETCH(int, index);
        QFETCH(QDateTime, target);
        TimeTravelViewModel page(m_clock, computer());
        // Chosen while the clock is still real, so it only sets the page's speed; the preset that
        // follows carries it to the clock.
        page.chooseSpeed(10);
        page.applyPreset(index);
        QCOMPARE(page.selected(), target);
        QCOMPARE(page.selectedText(), formatTravelTime(target));
        // Applied at once, at the page's speed.
        QCOMPARE(m_clock->now(), target);
        QCOMPARE(m_clock->multiplier(), 10.0);
        // Three real seconds at speed 10 must show as 30 virtual seconds, which proves the clock
        // really runs at that speed and does not merely report it.
        advanceReal(3);
        QCOMPARE(m_clock->now(), target.addSecs(30));
    }

    void weekPresetsThroughTheWeek_data() {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<int>("weekday");
        QTest::addColumn<QDate>("target");
        QTest::newRow("Monday on a Monday") << QDate(2025, 5, 19) << 1 << QDate(2025, 5, 19);
        QTest::newRow("Friday on a Wednesday") << QDate(2025, 5, 21) << 5 << QDate(2025, 5, 23);
        QTest::newRow("Monday on a Wednesday") << QDate(2025, 5, 21) << 1 << QDate(2025, 5, 19);
        QTest::newRow("Sunday on a Sunday") << QDate(2025, 5, 25) << 7 << QDate(2025, 5, 25);
        // 2026-01-01 is a Thursday, so its Monday lies three days back in the old year. Day
        // arithmetic has to cross the month and the year.
        QTest::newRow("Monday across a new year") << QDate(2026, 1, 1) << 1 << QDate(2025, 12, 29);
    }
    void weekPresetsThroughTheWeek() {
        QFETCH(QDate, today);
        QFETCH(int, weekday);
        QFETCH(QDate, target);
        // The target stays in the Monday to Sunday week holding today, earlier or later than
        // today: from Wednesday the 21st, Friday is two days ahead and Monday two days back. The
        // third argument is the hour, with minutes and seconds at zero.
        QCOMPARE(weekPreset(today, weekday, 19), QDateTime(target, QTime(19, 0)));
    }

    void chipWithTheRealClockWaitsForStart() {
        TimeTravelViewModel page(m_clock, computer());
        QCOMPARE(page.badgeText(), QStringLiteral("РЕАЛЬНОЕ ВРЕМЯ"));
        page.chooseSpeed(60);
        // Picking a chip updates the page's selection and field at once even though the clock has
        // not been told yet.
        QVERIFY(page.isChipSelected(60));
        QVERIFY(!page.isChipSelected(1));
        QCOMPARE(page.fieldText(), QStringLiteral("60"));
        // The clock is untouched until the start button.
        QVERIFY(!m_clock->isOverridden());
        QCOMPARE(page.badgeText(), QStringLiteral("РЕАЛЬНОЕ ВРЕМЯ"));

        // Kept before the start so the clock can be compared with the moment the page showed at
        // that time.
        const QDateTime selected = page.selected();
        const QString snack = page.start();
        QCOMPARE(snack, QStringLiteral("Установлено виртуальное время: 2025-05-25 14:20:33 (60.0×)"));
        QCOMPARE(page.badgeText(), QStringLiteral("СИМУЛЯЦИЯ (60.0×)"));
        QCOMPARE(m_clock->now(), selected);
        // Two real seconds at speed 60 are 120 virtual seconds, counted from the selected moment.
        advanceReal(2);
        QCOMPARE(m_clock->now(), selected.addSecs(120));
    }

    void chipWithASimulatedClockChangesSpeedWithoutJumping() {
        TimeTravelViewModel page(m_clock, computer());
        page.applyPreset(1);
        // Lets the simulation run first, at speed 1, so that it stands at 12:00:10, away from its
        // starting point, when the speed changes.
        advanceReal(10);
        const QDateTime running = m_clock->now();
        QCOMPARE(running, at(2025, 5, 21, 12, 0, 10));
        page.chooseSpeed(10);
        // Changing speed must keep the current virtual time. Applying the new speed to all ten
        // seconds already elapsed would jump to 12:01:40; instead, only time after the change runs
        // at 10, and one more real second gives 12:00:20.
        QCOMPARE(m_clock->now(), running);
        QCOMPARE(m_clock->multiplier(), 10.0);
        advanceReal(1);
        QCOMPARE(m_clock->now(), running.addSecs(10));
        // Start again: back to the selected moment.
        page.start();
        QCOMPARE(m_clock->now(), at(2025, 5, 21, 12, 0));
    }

    void composingTheTimeLeavesTheClockAlone() {
        TimeTravelViewModel page(m_clock, computer());
        page.pickDate(QDate(2030, 2, 3));
        page.pickTime(23, 0, 59);
        QCOMPARE(page.selected(), at(2030, 2, 3, 23, 0, 59));
        // Hour 24 and a null date are ignored as a whole: the selection keeps the earlier date and
        // time, with no clamping and no partial change.
        page.pickTime(24, 0, 0);
        page.pickDate(QDate());
        QCOMPARE(page.selected(), at(2030, 2, 3, 23, 0, 59));
        QVERIFY(!m_clock->isOverridden());
    }

    void spinnersWrapWithoutCarrying_data() {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("up");
        QTest::addColumn<int>("down");
        // The maximum is the largest value shown, not the number of values: 59 for minutes and
        // seconds, 23 for hours. Stepping up from it gives 0, and stepping down from 0 gives it
        // back.
        QTest::newRow("minutes at 59") << 59 << 59 << 0 << 58;
        QTest::newRow("minutes at 00") << 0 << 59 << 1 << 59;
        QTest::newRow("hours at 23") << 23 << 23 << 0 << 22;
        QTest::newRow("hours at 00") << 0 << 23 << 1 << 23;
    }
    void spinnersWrapWithoutCarrying() {
        QFETCH(int, value);
        QFETCH(int, maximum);
        QFETCH(int, up);
        QFETCH(int, down);
        QCOMPARE(stepUp(value, maximum), up);
        QCOMPARE(stepDown(value, maximum), down);
    }

    // The sheet's quick chips, each on its own value only.
    void quickChipsWrapWithoutCarrying_data() {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("delta");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("result");
        // Wrapping works modulo maximum + 1, so 59 + 10 = 69 becomes 9.
        QTest::newRow("+10с at 59") << 59 << 10 << 59 << 9;
        // 5 - 10 = -5 has to become 55. The C++ remainder of a negative number is negative, so a
        // plain % 60 would leave -5.
        QTest::newRow("-10с at 05") << 5 << -10 << 59 << 55;
        QTest::newRow("-1ч at 00") << 0 << -1 << 23 << 23;
        QTest::newRow("+1ч at 23") << 23 << 1 << 23 << 0;
        QTest::newRow("+1м at 59") << 59 << 1 << 59 << 0;
        QTest::newRow("-1м at 30") << 30 << -1 << 59 << 29;
    }
    void quickChipsWrapWithoutCarrying() {
        QFETCH(int, value);
        QFETCH(int, delta);
        QFETCH(int, maximum);
        QFETCH(int, result);
        QCOMPARE(shiftWrapped(value, delta, maximum), result);
    }

    void resetReturnsToTheComputersTime() {
        TimeTravelViewModel page(m_clock, computer());
        page.chooseSpeed(3600);
        page.applyPreset(0);
        QVERIFY(m_clock->isOverridden());
        // Both time sources move by the same five seconds, as on a real computer. The virtual
        // clock meanwhile runs five hours ahead at speed 3600, so 14:20:38 below can only come
        // from real time.
        m_computerNow = m_computerNow.addSecs(5);
        advanceReal(5);
        QSignalSpy ticks(&page, &TimeTravelViewModel::clockChanged);
        QCOMPARE(page.reset(), QStringLiteral("Сброшено на реальное системное время"));
        QVERIFY(!m_clock->isOverridden());
        QCOMPARE(page.badgeText(), QStringLiteral("РЕАЛЬНОЕ ВРЕМЯ"));
        QCOMPARE(page.multiplier(), 1.0);
        QVERIFY(page.isChipSelected(1));
        QCOMPARE(page.fieldText(), QStringLiteral("1"));
        // Reset also moves the selection to the present, discarding the preset's moment and the
        // speed chosen before.
        QCOMPARE(page.selected(), at(2025, 5, 25, 14, 20, 38));
        QCOMPARE(page.nowText(), QStringLiteral("2025-05-25 14:20:38"));
        // The clock's own tick after the change reaches the page.
        QVERIFY(ticks.wait());
    }

    void pageStartsFromTheClock() {
        // Has to precede the page, since the test is about what the constructor reads. Real time
        // stands still, so the selected moment must equal the simulated one to the second.
        m_clock->setSimulatedTime(at(2025, 5, 21, 10, 0, 0), 2.5);
        TimeTravelViewModel page(m_clock, computer());
        QCOMPARE(page.selected(), at(2025, 5, 21, 10, 0));
        QCOMPARE(page.multiplier(), 2.5);
        QCOMPARE(page.fieldText(), QStringLiteral("2.5"));
        QCOMPARE(page.nowWeekday(), QStringLiteral("Среда"));
        QCOMPARE(page.badgeText(), QStringLiteral("СИМУЛЯЦИЯ (2.5×)"));
    }

    void cardPresetsOnASunday_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<QDateTime>("target");
        QTest::newRow("25 мая 07:50") << 0 << at(2025, 5, 25, 7, 50);
        QTest::newRow("25 мая 08:30") << 1 << at(2025, 5, 25, 8, 30);
        QTest::newRow("25 мая 09:34") << 2 << at(2025, 5, 25, 9, 34);
        QTest::newRow("25 мая 10:29") << 3 << at(2025, 5, 25, 10, 29);
        // This preset uses the same Monday to Sunday week as the page's, so on a Sunday it goes
        // back to the 19th and not on to the 26th.
        QTest::newRow("19:00 После пар: Monday six days back") << 4 << at(2025, 5, 19, 19, 0);
        QTest::newRow("Воскресенье: that Sunday") << 5 << at(2025, 5, 25, 12, 0);
    }
    void cardPresetsOnASunday() {
        QFETCH(int, index);
        QFETCH(QDateTime, target);
        // Whatever speed the page set, the card restarts the virtual time at normal speed.
        m_clock->setSimulatedTime(at(2024, 1, 1, 0, 0), 60);
        TimeTravelCardModel card(m_clock, computer());
        card.applyPreset(index);
        QCOMPARE(m_clock->now(), target);
        QCOMPARE(m_clock->multiplier(), 1.0);
        advanceReal(1);
        QCOMPARE(m_clock->now(), target.addSecs(1));
        // The line is read after time has moved, so it must follow the running clock and not
        // repeat the preset's moment.
        QCOMPARE(card.timeLine(), QStringLiteral("Текущее время: ") + formatCardTime(target.addSecs(1)));
    }

    void cardResetAndPicker() {
        TimeTravelCardModel card(m_clock, computer());
        QVERIFY(!card.active());
        QCOMPARE(card.timeLine(), QStringLiteral("Текущее время: 25.05.2025 14:20:33 (Вс)"));
        // The card's picker gives hours and minutes only, and the seconds become zero. Unlike the
        // page's pickers, it sets the clock at once, without a separate start.
        card.pickDateTime(QDate(2029, 12, 31), 23, 59);
        QVERIFY(card.active());
        QCOMPARE(m_clock->now(), at(2029, 12, 31, 23, 59, 0));
        // Hour 25 is refused and the simulation already running is kept, neither altered nor
        // reset.
        card.pickDateTime(QDate(2029, 12, 31), 25, 0);
        QCOMPARE(m_clock->now(), at(2029, 12, 31, 23, 59, 0));
        card.reset();
        QVERIFY(!card.active());
        QCOMPARE(card.lastDate(), QDate(2030, 1, 1));
        // Six entries are the presets with indexes 0 to 5 tested above; the last opens the choice
        // of a date and time instead of naming a fixed moment.
        QCOMPARE(card.presets().size(), 7);
        QCOMPARE(card.presets().last(), QStringLiteral("Выбрать дата/время..."));
    }

    // The picker opens on the asked day moved inside the limits, and steps only to the months
    // the limits touch.
    void calendarOpensInsideItsLimits_data() {
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        QTest::addColumn<QDate>("asked");
        QTest::addColumn<QDate>("chosen");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("back");
        QTest::addColumn<bool>("forward");
        const QDate first(2020, 1, 1);
        const QDate last(2035, 1, 1);
        QTest::newRow("inside") << first << last << QDate(2025, 5, 25) << QDate(2025, 5, 25) << "Май 2025" << true << true;
        QTest::newRow("before the first day")
            << first << last << QDate(2019, 12, 31) << first << "Январь 2020" << false << true;
        QTest::newRow("after the last day") << first << last << QDate(2036, 3, 3) << last << "Январь 2035" << true << false;
        // Stepping is limited by whole months. Days from the 20th to the 24th are still allowed
        // before the asked one, yet there is no step back because October lies wholly before the
        // limit.
        QTest::newRow("the first month, not the first day")
            << QDate(2024, 11, 20) << last << QDate(2024, 11, 25) << QDate(2024, 11, 25) << "Ноябрь 2024" << false << true;
        // An invalid limit leaves that side open, so the asked day is kept and both steps are
        // possible.
        QTest::newRow("no limits") << QDate() << QDate() << QDate(1987, 2, 3) << QDate(1987, 2, 3) << "Февраль 1987" << true
                                   << true;
    }
    void calendarOpensInsideItsLimits() {
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        QFETCH(QDate, asked);
        QFETCH(QDate, chosen);
        QFETCH(QString, title);
        QFETCH(bool, back);
        QFETCH(bool, forward);
        TravelCalendar calendar;
        // Both limits are set before opening, because openAt moves the asked day inside them:
        // 2036-03-03 becomes 2035-01-01.
        calendar.setFirstDate(first);
        calendar.setLastDate(last);
        QCOMPARE(calendar.openAt(asked), chosen);
        QCOMPARE(calendar.chosenDate(), chosen);
        QCOMPARE(calendar.title(), title);
        QCOMPARE(calendar.canStepBack(), back);
        QCOMPARE(calendar.canStepForward(), forward);
        // Only the chosen day is marked, and only days between the limits can be picked.
        QVERIFY(rowOf(calendar, chosen) >= 0);
        for (int r = 0; r < calendar.rowCount(); ++r) {
            const QDate day = cellRole(calendar, r, TravelCalendar::DateRole).toDate();
            QCOMPARE(cellRole(calendar, r, TravelCalendar::ChosenRole).toBool(), day == chosen);
            // Both limits are inclusive, and the rule holds for the grid's cells from neighbouring
            // months too.
            QCOMPARE(cellRole(calendar, r, TravelCalendar::AllowedRole).toBool(),
                     (!first.isValid() || day >= first) && (!last.isValid() || day <= last));
        }
        // The result of step() must agree with what canStepBack() announced, and a refused step
        // must leave the month shown as it was.
        QCOMPARE(calendar.step(-1), back);
        if (!back)
            QCOMPARE(calendar.title(), title);
        // Returns to the starting month after the step back. Otherwise the step forward would
        // begin a month earlier and succeed even at the last month, from December 2034 to January
        // 2035.
        calendar.openAt(chosen);
        QCOMPARE(calendar.step(1), forward);
    }

    // An invalid day (a date the page never set) opens on today, within the limits.
    void calendarOpensOnTodayForNoDay() {
        TravelCalendar calendar;
        calendar.setFirstDate(QDate(2020, 1, 1));
        // The calendar is given no computer clock here, so the expectation uses the system's
        // current date and not the fixed Sunday. The maximum expresses the lower limit.
        QCOMPARE(calendar.openAt(QDate()), std::max(QDate::currentDate(), QDate(2020, 1, 1)));
    }

    void calendarStepsAcrossYears() {
        TravelCalendar calendar;
        calendar.setFirstDate(QDate(2024, 11, 20));
        calendar.setLastDate(QDate(2026, 2, 1));
        calendar.openAt(QDate(2024, 12, 31));
        // Both spies are attached after opening, so the signals of the opening itself are not
        // counted.
        QSignalSpy shown(&calendar, &TravelCalendar::shownChanged);
        QSignalSpy cells(&calendar, &TravelCalendar::dataChanged);
        QVERIFY(calendar.step(1));
        QCOMPARE(calendar.title(), QStringLiteral("Январь 2025"));
        QCOMPARE(calendar.shownYear(), 2025);
        QCOMPARE(calendar.shownMonth(), 1);
        QCOMPARE(shown.count(), 1);
        QCOMPARE(cells.count(), 1); // the cells show the new month
        QVERIFY(calendar.step(-2));
        QCOMPARE(calendar.title(), QStringLiteral("Ноябрь 2024"));
        QVERIFY(!calendar.step(-1));
        QCOMPARE(calendar.title(), QStringLiteral("Ноябрь 2024"));
        // Steps may span several months: November 2024 plus 15 is February 2026, the month of the
        // last allowed day.
        QVERIFY(calendar.step(15));
        QCOMPARE(calendar.title(), QStringLiteral("Февраль 2026"));
        QVERIFY(!calendar.step(1));
        // Sixteen months back would be October 2024, one before the first allowed month. The jump
        // is refused outright, not shortened to November.
        QVERIFY(!calendar.step(-16)); // a jump past the first month goes nowhere
        QCOMPARE(calendar.title(), QStringLiteral("Февраль 2026"));
        QVERIFY(calendar.step(-13));
        QCOMPARE(calendar.title(), QStringLiteral("Январь 2025"));
        // The day chosen stays where it was.
        QCOMPARE(calendar.chosenDate(), QDate(2024, 12, 31));
    }

    // Six weeks from a Monday; the month's first day is never in the first cell.
    void calendarCellsOfAMonth_data() {
        QTest::addColumn<QDate>("month");
        QTest::addColumn<QDate>("firstCell");
        QTest::addColumn<int>("firstOfMonthRow");
        QTest::newRow("starts on a Thursday") << QDate(2025, 5, 1) << QDate(2025, 4, 28) << 3;
        QTest::newRow("starts on a Sunday") << QDate(2025, 6, 1) << QDate(2025, 5, 26) << 6;
        // A month starting on a Monday gets a full leading week of the previous month, so its
        // first day is in row 7 and not 0. For other weekdays the row is the weekday number minus
        // one, for example 3 for a Thursday.
        QTest::newRow("starts on a Monday") << QDate(2025, 9, 1) << QDate(2025, 8, 25) << 7;
        QTest::newRow("28 days from a Monday") << QDate(2021, 2, 1) << QDate(2021, 1, 25) << 7;
        QTest::newRow("January after December") << QDate(2026, 1, 1) << QDate(2025, 12, 29) << 3;
    }
    void calendarCellsOfAMonth() {
        QFETCH(QDate, month);
        QFETCH(QDate, firstCell);
        QFETCH(int, firstOfMonthRow);
        TravelCalendar calendar;
        calendar.openAt(month);
        // 42 cells are enough for any month: the latest start is row 7, and 7 + 31 = 38. A
        // constant size lets a month change update the cells in place.
        QCOMPARE(calendar.rowCount(), 42);
        for (int row = 0; row < 42; ++row) {
            const QDate day = firstCell.addDays(row);
            QCOMPARE(cellRole(calendar, row, TravelCalendar::DateRole).toDate(), day);
            QCOMPARE(cellRole(calendar, row, TravelCalendar::DayRole).toInt(), day.day());
            // Tests a half-open range of rows. May 2025 starts in row 3 and has 31 days, so rows 3
            // to 33 belong to it and the rest to April and June.
            QCOMPARE(cellRole(calendar, row, TravelCalendar::InMonthRole).toBool(),
                     row >= firstOfMonthRow && row < firstOfMonthRow + month.daysInMonth());
        }
        // Checks the table's own dates: columns only line up with weekdays if the first cell is a
        // Monday.
        QCOMPARE(firstCell.dayOfWeek(), 1);
        QCOMPARE(cellRole(calendar, firstOfMonthRow, TravelCalendar::DateRole).toDate(), month);
        // The key is the ISO date, such as 2025-05-01, while the label is the same day written for
        // people, 01.05.2025.
        QCOMPARE(cellRole(calendar, firstOfMonthRow, TravelCalendar::KeyRole).toString(), month.toString(Qt::ISODate));
        QCOMPARE(cellRole(calendar, firstOfMonthRow, TravelCalendar::LabelRole).toString(),
                 month.toString(QStringLiteral("dd.MM.yyyy")));
        // Row 42 is one past the end. The model must answer with an empty QVariant there and not
        // compute a date beyond the grid.
        QCOMPARE(calendar.data(calendar.index(42), TravelCalendar::DateRole), QVariant());
    }
};

// Creates a QCoreApplication without a GUI, which is enough for the models and provides the event
// loop that the waiting spy relies on. The moc output is included after it because the Q_OBJECT
// class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TstTimeTravel)
#include "tst_time_travel.moc"
