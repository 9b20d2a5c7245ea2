#pragma once

#include <compare>
#include <optional>

#include <QDateTime>
#include <QString>
#include <QTimeZone>

namespace pylo::hub::lesson_date {

// A moment with the sub-millisecond part that ISO fractions may carry, so window edges compare
// exactly.
struct Instant {
    qint64 msecs = 0;
    int micros = 0; // 0..999 on top of msecs

    // NOLINTNEXTLINE(modernize-use-nullptr): the check reads the 0 the defaulted comparison is compared with
    friend auto operator<=>(const Instant &, const Instant &) = default;
    friend bool operator==(const Instant &, const Instant &) = default;
};

struct ParsedDate {
    QDateTime dateTime; // in `zone` for local forms, in UTC when the text names an offset
    Instant instant;
};

// The three forms the server writes, each on its own; nothing for a text the form does not
// cover or a calendar date that does not exist (31.02.2025 is never shifted into March).
std::optional<ParsedDate> parseIso(const QString &text, const QTimeZone &zone);
std::optional<ParsedDate> parseDotted(const QString &text, const QTimeZone &zone);
std::optional<ParsedDate> parseWords(const QString &text, const QTimeZone &zone);

// ISO, then dotted, then words; the first that yields a date wins.
std::optional<ParsedDate> parse(const QString &text, const QTimeZone &zone);

// The month of a lower-case Russian genitive month name ("сентября" -> 9), or none.
std::optional<int> genitiveMonthNumber(QStringView name);

// Unix seconds as an instant; far-out values saturate rather than overflow.
Instant fromUnixSeconds(qint64 seconds);

} // namespace pylo::hub::lesson_date
