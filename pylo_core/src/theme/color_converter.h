#pragma once

#include <QString>

#include "error/exceptions.h"

namespace pylo::core {

// A 32-bit colour: alpha in bits 24 to 31, then red, green and blue; the layout of QRgb, so
// QColor::fromRgba(c.value) gives the same colour.
struct Argb {
    quint32 value = 0;

    static constexpr Argb fromChannels(quint8 a, quint8 r, quint8 g, quint8 b) {
        return Argb{(quint32(a) << 24) | (quint32(r) << 16) | (quint32(g) << 8) | quint32(b)};
    }
    constexpr quint8 alpha() const { return quint8(value >> 24); }
    constexpr quint8 red() const { return quint8(value >> 16); }
    constexpr quint8 green() const { return quint8(value >> 8); }
    constexpr quint8 blue() const { return quint8(value); }

    friend constexpr bool operator==(Argb, Argb) = default;
};

// A colour text that is not a hexadecimal number (after the "#"s are removed).
class ColorFormatError : public Exception {
public:
    using Exception::Exception;
    QString typeName() const override { return QStringLiteral("ColorFormatError"); }
};

// Colours as texts: "#" and eight upper-case hexadecimal digits, alpha first.
class ColorConverter {
public:
    // Every "#" is dropped; six digits left mean an opaque colour; otherwise the digits are the
    // whole number, of which the lowest 32 bits count (so "#FFF" is a transparent colour, not
    // white). Digits may be in either case. Throws ColorFormatError for an empty text, a
    // character that is not a hexadecimal digit (signs and blanks included) or a number beyond
    // 64 bits.
    static Argb fromJson(const QString &text);
    static QString toJson(Argb color);
};

} // namespace pylo::core
