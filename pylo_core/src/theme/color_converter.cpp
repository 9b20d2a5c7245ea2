/*
 * Converts colour texts to Argb values and back; toJson() writes a form that fromJson() reads as
 * the same colour.
 */
#include "theme/color_converter.h"

namespace pylo::core {

Argb ColorConverter::fromJson(const QString &text) {
    QString digits = text;
    digits.remove(QLatin1Char('#'));
    if (digits.size() == 6)
        digits.prepend(QStringLiteral("FF"));
    if (digits.isEmpty())
        throw ColorFormatError(QStringLiteral("not a colour: \"%1\"").arg(text));
    quint64 number = 0;
    for (const QChar ch : std::as_const(digits)) {
        const char16_t c = ch.unicode();
        int d = -1;
        if (c >= u'0' && c <= u'9')
            d = c - u'0';
        else if (c >= u'a' && c <= u'f')
            d = c - u'a' + 10;
        else if (c >= u'A' && c <= u'F')
            d = c - u'A' + 10;
        // A set top nibble would be lost by the next shift, so it counts as overflow; leading
        // zeros never trigger it.
        if (d < 0 || (number >> 60) != 0)
            throw ColorFormatError(QStringLiteral("not a colour: \"%1\"").arg(text));
        number = (number << 4) | quint64(d);
    }
    return Argb{quint32(number & 0xFFFFFFFFu)};
}

QString ColorConverter::toJson(Argb color) {
    // The zero padding keeps alpha: 0x00123456 unpadded would be "#123456", which fromJson() reads
    // as opaque.
    return QLatin1Char('#') + QStringLiteral("%1").arg(color.value, 8, 16, QLatin1Char('0')).toUpper();
}

} // namespace pylo::core
