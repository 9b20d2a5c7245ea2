// The program's one table of Russian weekday and month names, against the Russian locale's own
// names (which the program does not read, since the system's locale may be any), and as views
// see it through CalendarNames.
#include <QtTest>

#include <QLocale>

#include "core/utils/russian_calendar.h"
#include "presentation/widgets/calendar_names.h"

using namespace pylo::hub;

namespace {

// Compares the names for numbers 1 to 7 and 1 to 12 with those of a QLocale fixed to Russian, so
// the result does not depend on the machine's own locale. That locale spells its names in lower
// case, so this helper raises the first letter where the table holds capitalized names; an empty
// text stays empty. The remaining tests cover numbers outside the ranges and the lists as
// properties of CalendarNames.
QString capitalized(const QString &text) { return text.left(1).toUpper() + text.mid(1); }

} // namespace

class TstCalendarNames : public QObject {
    Q_OBJECT

    const QLocale m_russian{QLocale::Russian, QLocale::Russia};

private slots:
    void weekdays() {
        QCOMPARE(shortDayNames().size(), 7);
        QCOMPARE(fullDayNames().size(), 7);
        for (int day = 1; day <= 7; ++day) {
            QCOMPARE(fullDayName(day), capitalized(m_russian.standaloneDayName(day, QLocale::LongFormat)));
            QCOMPARE(shortDayName(day), capitalized(m_russian.dayName(day, QLocale::ShortFormat)));
        }
        // Literal words pin the numbering independently of the locale: 1 is Monday and 7 is
        // Sunday.
        QCOMPARE(fullDayName(1), QStringLiteral("Понедельник"));
        QCOMPARE(shortDayName(7), QStringLiteral("Вс"));
    }

    void months() {
        QCOMPARE(nominativeMonthNames().size(), 12);
        QCOMPARE(genitiveMonthNames().size(), 12);
        for (int month = 1; month <= 12; ++month) {
            QCOMPARE(nominativeMonthName(month), capitalized(m_russian.standaloneMonthName(month, QLocale::LongFormat)));
            // Russian months have two forms: the standalone "май" heads a calendar, while
            // monthName() gives the genitive "мая" used after a day number. The genitive is
            // compared without capitalized(), so it must stay in lower case.
            QCOMPARE(genitiveMonthName(month), m_russian.monthName(month, QLocale::LongFormat));
        }
        QCOMPARE(nominativeMonthName(5), QStringLiteral("Май"));
        QCOMPARE(genitiveMonthName(5), QStringLiteral("мая"));
    }

    void outsideTheirRangeNamesAreEmpty_data() {
        QTest::addColumn<int>("number");
        QTest::newRow("zero") << 0;
        QTest::newRow("negative") << -1;
        QTest::newRow("past the week") << 8;
        QTest::newRow("past the year") << 13;
    }
    void outsideTheirRangeNamesAreEmpty() {
        QFETCH(int, number);
        // The two ranges are checked apart because 8 is past the week yet still a month, so that
        // row tests only the weekday names. The rows 0, -1 and 13 test all four functions.
        if (number < 1 || number > 7) {
            QCOMPARE(shortDayName(number), QString());
            QCOMPARE(fullDayName(number), QString());
        }
        if (number < 1 || number > 12) {
            QCOMPARE(nominativeMonthName(number), QString());
            QCOMPARE(genitiveMonthName(number), QString());
        }
    }

    // The views read the same lists, Monday and January first.
    void viewsReadTheSameTable() {
        const CalendarNames names;
        // The lookup goes by property name, as QML does it. An unknown name would give an invalid
        // QVariant and so an empty list, which cannot equal the seven or twelve names.
        QCOMPARE(names.property("shortDayNames").toStringList(), shortDayNames());
        QCOMPARE(names.property("fullDayNames").toStringList(), fullDayNames());
        QCOMPARE(names.property("monthNames").toStringList(), nominativeMonthNames());
    }
};

QTEST_GUILESS_MAIN(TstCalendarNames)
#include "tst_calendar_names.moc"
