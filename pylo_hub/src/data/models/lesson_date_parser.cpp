/*
 * Reads lesson dates in three textual forms and returns each as a QDateTime together with an
 * Instant that is exact to the microsecond. parse tries the forms in turn; a form that matches but
 * names an impossible date yields nothing, and the next one is tried. The dotted and worded forms
 * carry no time and share localMidnight, while ISO text may bring its own time and offset.
 */
#include "data/models/lesson_date_parser.h"

#include <limits>

#include <QRegularExpression>
#include <QStringList>

#include "core/utils/russian_calendar.h"

namespace pylo::hub::lesson_date {

namespace {

// \d stays ASCII here (no Unicode properties): other scripts' digits are not dates.
const QRegularExpression &isoPattern() {
    // Groups: 1 year, 2 month, 3 day, 4 hour, 5 minute, 6 second, 7 fraction, 8 the whole zone, 9
    // to 11 the sign, hours and minutes of a numeric offset. The year is greedy but backtracks: in
    // "20250901" it first takes "202509", then gives digits back until month and day fit, leaving
    // 2025, 09, 01.
    static const QRegularExpression re(QStringLiteral("\\A([+-]?\\d{4,6})-?(\\d\\d)-?(\\d\\d)"
                                                      "(?:[ T](\\d\\d)(?::?(\\d\\d)(?::?(\\d\\d)(?:[.,](\\d+))?)?)?"
                                                      "( ?[zZ]| ?([-+])(\\d\\d)(?::?(\\d\\d))?)?)?\\z"));
    return re;
}

// Optional sign and ASCII digits, blanks around allowed; nothing on overflow.
std::optional<qint64> readInteger(QStringView text) {
    text = text.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    qsizetype i = 0;
    bool negative = false;
    if (text[0] == u'+' || text[0] == u'-') {
        negative = text[0] == u'-';
        i = 1;
    }
    if (i == text.size())
        return std::nullopt;
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const int digit = c - u'0';
        // Tests before multiplying, since signed overflow is undefined. After 922337203685477580 a
        // digit 7 still fits, but for 8 the limit drops to ...579 and the text is refused.
        if (value > (std::numeric_limits<qint64>::max() - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    return negative ? -value : value;
}

bool fitsInt(qint64 v) { return v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max(); }

std::optional<ParsedDate> localMidnight(qint64 year, qint64 month, qint64 day, const QTimeZone &zone) {
    // QDate takes int, and a plain cast could wrap a huge number into a plausible one: 4294969321
    // would become the year 2025.
    if (!fitsInt(year) || !fitsInt(month) || !fitsInt(day))
        return std::nullopt;
    const QDate date(static_cast<int>(year), static_cast<int>(month), static_cast<int>(day));
    if (!date.isValid())
        return std::nullopt;
    const QDateTime at(date, QTime(0, 0), zone);
    if (!at.isValid())
        return std::nullopt;
    return ParsedDate{at, Instant{at.toMSecsSinceEpoch(), 0}};
}

// The server's own convention: a month name it does not know counts as January.
int genitiveMonth(const QString &name) { return genitiveMonthNumber(name).value_or(1); }

} // namespace

std::optional<int> genitiveMonthNumber(QStringView name) {
    // The list index is zero-based, so "сентября" at index 8 gives 9.
    const qsizetype index = genitiveMonthNames().indexOf(name);
    return index < 0 ? std::nullopt : std::optional<int>(int(index) + 1);
}

std::optional<ParsedDate> parseIso(const QString &text, const QTimeZone &zone) {
    const QRegularExpressionMatch m = isoPattern().match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const auto year = readInteger(m.capturedView(1));
    if (!year || !fitsInt(*year))
        return std::nullopt;
    const QDate date(static_cast<int>(*year), m.capturedView(2).toInt(), m.capturedView(3).toInt());
    if (!date.isValid())
        return std::nullopt;

    int hour = 0, minute = 0, second = 0, msec = 0, micro = 0;
    if (m.hasCaptured(4)) {
        hour = m.capturedView(4).toInt();
        if (m.hasCaptured(5))
            minute = m.capturedView(5).toInt();
        if (m.hasCaptured(6))
            second = m.capturedView(6).toInt();
        if (m.hasCaptured(7)) {
            // Milliseconds and microseconds from the first six digits; finer digits are dropped.
            const QString digits = m.captured(7).left(6).leftJustified(6, u'0');
            // ".5" is padded to "500000" and gives 500 ms and 0 µs; ".1234567" is cut to "123456"
            // and gives 123 ms and 456 µs.
            msec = digits.left(3).toInt();
            micro = digits.mid(3).toInt();
        }
    }
    const QTime time(hour, minute, second, msec);
    if (!time.isValid())
        return std::nullopt;

    QDateTime at;
    if (m.hasCaptured(8)) {
        qint64 offsetSecs = 0;
        if (m.hasCaptured(9)) {
            offsetSecs = m.capturedView(10).toInt() * 3600LL + m.capturedView(11).toInt() * 60LL;
            if (m.capturedView(9) == u"-")
                offsetSecs = -offsetSecs;
        }
        // The text is read as if it were UTC and then shifted back by the offset: 10:00+03:00
        // becomes 07:00 UTC. For "Z" group 9 is absent and the shift is zero.
        at = QDateTime(date, time, QTimeZone::utc()).addSecs(-offsetSecs);
    } else {
        at = QDateTime(date, time, zone);
    }
    if (!at.isValid())
        return std::nullopt;
    // QDateTime stops at milliseconds, so the microseconds travel only in the Instant.
    return ParsedDate{at, Instant{at.toMSecsSinceEpoch(), micro}};
}

std::optional<ParsedDate> parseDotted(const QString &text, const QTimeZone &zone) {
    const QStringList parts = text.split(u'.');
    if (parts.size() != 3)
        return std::nullopt;
    const auto day = readInteger(parts[0]);
    const auto month = readInteger(parts[1]);
    const auto year = readInteger(parts[2]);
    if (!day || !month || !year)
        return std::nullopt;
    return localMidnight(*year, *month, *day, zone);
}

std::optional<ParsedDate> parseWords(const QString &text, const QTimeZone &zone) {
    QString cleaned = text;
    // The longer suffix goes first: removing " г" from "2025 г." would leave "2025.", which
    // readInteger refuses.
    cleaned.remove(QStringLiteral(" г."));
    cleaned.remove(QStringLiteral(" г"));
    const QStringList parts = cleaned.trimmed().split(u' ');
    // Words after the third are ignored. Splitting is on single blanks, so a double blank adds an
    // empty part, shifts the year out of place and the text is refused.
    if (parts.size() < 3)
        return std::nullopt;
    const auto day = readInteger(parts[0]);
    const auto year = readInteger(parts[2]);
    if (!day || !year)
        return std::nullopt;
    return localMidnight(*year, genitiveMonth(parts[1].toLower().trimmed()), *day, zone);
}

std::optional<ParsedDate> parse(const QString &text, const QTimeZone &zone) {
    if (auto iso = parseIso(text, zone))
        return iso;
    if (auto dotted = parseDotted(text, zone))
        return dotted;
    return parseWords(text, zone);
}

Instant fromUnixSeconds(qint64 seconds) {
    qint64 msecs = 0;
    // Replaces the overflowed product with the limit on the side of the sign. The largest value
    // converted exactly is 9223372036854775 seconds.
    if (qMulOverflow(seconds, qint64(1000), &msecs))
        msecs = seconds < 0 ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
    return Instant{msecs, 0};
}

} // namespace pylo::hub::lesson_date
