/*
 * Turns an add-on id text into a positive number without ever overflowing, and supplies the
 * failure for ids that do not parse.
 */
#include "data/repositories/addon_id.h"

#include <limits>

namespace pylo::hub::addon_id {

std::optional<qint64> parse(const QString &text) {
    // The largest qint64 has 19 digits, so a longer text is refused even if it is padded with
    // zeros.
    if (text.isEmpty() || text.size() > 19)
        return std::nullopt;
    qint64 value = 0;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        const int digit = c.unicode() - '0';
        // Tested before multiplying, since signed overflow is undefined. After 922337203685477580
        // a digit of 7 still fits, while 8 is refused.
        if (value > (std::numeric_limits<qint64>::max() - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    if (value == 0)
        return std::nullopt;
    return value;
}

core::Failure refused() { return core::ServerFailure(QStringLiteral("Некорректный идентификатор расширения")); }

} // namespace pylo::hub::addon_id
