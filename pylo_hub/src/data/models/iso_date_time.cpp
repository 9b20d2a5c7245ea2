/*
 * Turns ISO 8601 text into Unix seconds in one left-to-right pass of a cursor. The date is read
 * and checked first, then an optional time, then an optional zone, and the result stands only if
 * the cursor has reached the end. With a zone the seconds come from integer arithmetic alone;
 * without one, QDateTime applies the rules of the given or local time zone.
 */
#include "data/models/iso_date_time.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace pylo::hub {

namespace {
// A reading position over text it does not own, so the viewed string must outlive it. A failed
// take or digits leaves the position where it was, which lets the caller try the next alternative.
class Cursor {
public:
    explicit Cursor(QStringView text) : m_text(text) {}

    bool atEnd() const { return m_pos >= m_text.size(); }
    bool peek(char16_t c) const { return !atEnd() && m_text[m_pos] == c; }
    bool take(char16_t c) {
        if (!peek(c))
            return false;
        ++m_pos;
        return true;
    }
    bool peekDigit() const { return !atEnd() && m_text[m_pos] >= u'0' && m_text[m_pos] <= u'9'; }
    // Exactly `count` ASCII digits.
    std::optional<int> digits(int count) {
        if (m_pos + count > m_text.size())
            return std::nullopt;
        int value = 0;
        for (int i = 0; i < count; ++i) {
            const QChar c = m_text[m_pos + i];
            if (c < u'0' || c > u'9')
                return std::nullopt;
            value = value * 10 + (c.unicode() - u'0');
        }
        m_pos += count;
        return value;
    }
    void skipDigits() {
        while (peekDigit())
            ++m_pos;
    }

private:
    QStringView m_text;
    qsizetype m_pos = 0;
};
} // namespace

std::optional<qint64> isoToUnixSeconds(QStringView text, const std::optional<QTimeZone> &localZone) {
    Cursor in(text);
    const auto year = in.digits(4);
    if (!year)
        return std::nullopt;
    // The first hyphen decides the form. With it a second one is required, so "2024-0301" fails;
    // without it "202403-01" fails, because digits(2) meets the hyphen.
    const bool extended = in.take(u'-');
    const auto month = in.digits(2);
    if (!month || (extended && !in.take(u'-')))
        return std::nullopt;
    const auto day = in.digits(2);
    if (!day)
        return std::nullopt;
    const QDate date(*year, *month, *day);
    if (!date.isValid() || date.year() != *year || date.month() != *month || date.day() != *day)
        return std::nullopt;

    int hour = 0, minute = 0, second = 0;
    std::optional<int> offsetSeconds;
    if (in.take(u'T') || in.take(u' ')) {
        const auto h = in.digits(2);
        if (!h)
            return std::nullopt;
        hour = *h;
        const bool colon = in.take(u':');
        // A colon commits to minutes, so "T10:" fails while "T10" means ten o'clock.
        if (colon || in.peekDigit()) {
            const auto m = in.digits(2);
            if (!m)
                return std::nullopt;
            minute = *m;
            const bool colon2 = in.take(u':');
            if (colon2 || in.peekDigit()) {
                const auto s = in.digits(2);
                if (!s)
                    return std::nullopt;
                second = *s;
                if (in.take(u'.') || in.take(u',')) {
                    if (!in.peekDigit())
                        return std::nullopt;
                    in.skipDigits();
                }
            }
        }
        // A blank may stand before the zone, never at the end.
        const bool blank = in.take(u' ');
        if (blank && !(in.peek(u'Z') || in.peek(u'z') || in.peek(u'+') || in.peek(u'-')))
            return std::nullopt;
        if (in.take(u'Z') || in.take(u'z')) {
            offsetSeconds = 0;
        } else if (in.peek(u'+') || in.peek(u'-')) {
            const int sign = in.take(u'-') ? -1 : (in.take(u'+'), 1);
            const auto oh = in.digits(2);
            if (!oh || *oh > 23)
                return std::nullopt;
            int om = 0;
            const bool colon3 = in.take(u':');
            if (colon3 || in.peekDigit()) {
                const auto m = in.digits(2);
                if (!m || *m > 59)
                    return std::nullopt;
                om = *m;
            }
            offsetSeconds = sign * (*oh * 3600 + om * 60);
        }
    }
    // Ranges are checked before the QDateTime below is built, as it would turn an invalid time
    // into midnight and hide the error.
    if (!in.atEnd() || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;

    const QTime time(hour, minute, second);
    if (offsetSeconds) {
        constexpr qint64 kUnixEpochJulianDay = 2440588;
        // Local time is UTC plus the offset, so the offset is subtracted. "20240301T100000+0300"
        // is day 19783 after the epoch: 19783 * 86400 + 36000 - 10800 = 1709276400.
        return (date.toJulianDay() - kUnixEpochJulianDay) * 86400 + qint64{hour} * 3600 + qint64{minute} * 60 + second -
               *offsetSeconds;
    }
    // A bare date also comes here and means midnight in that zone.
    const QDateTime local = localZone ? QDateTime(date, time, *localZone) : QDateTime(date, time, Qt::LocalTime);
    if (!local.isValid())
        return std::nullopt;
    return local.toSecsSinceEpoch();
}

} // namespace pylo::hub
