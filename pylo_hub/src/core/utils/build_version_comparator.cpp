/*
 * Ranks the running program, as BuildVersion names it, against a release's version and build code.
 * The dotted version numbers decide first, then the numbers after "+", and the build codes only
 * when those tie. The running side is the left operand throughout, so a negative result means the
 * release is newer. Malformed input never fails: it falls back to zero, to no suffix or to plain
 * text order.
 */
#include "core/utils/build_version_comparator.h"

#include <limits>

#include <QRegularExpression>
#include <QStringList>

#include "core/utils/build_version.h"

namespace pylo::hub {

namespace {

int sign(qint64 v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

bool isAsciiDigits(QStringView text) {
    if (text.isEmpty())
        return false;
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// Two runs of ASCII digits compared by their value, however long: a build code may carry numbers
// beyond 64 bits, and those still compare exactly.
int compareDigits(QStringView a, QStringView b) {
    // Stops before the last digit, so "00" becomes "0" and not an empty run.
    auto stripZeros = [](QStringView s) {
        qsizetype i = 0;
        while (i < s.size() - 1 && s[i] == QLatin1Char('0'))
            ++i;
        return s.mid(i);
    };
    a = stripZeros(a);
    b = stripZeros(b);
    // Without leading zeros the longer run is the larger number, and runs of equal length sort as
    // text just as they do by value: "007" against "12" becomes "7" against "12", which gives -1.
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return sign(a.compare(b));
}

// A whole decimal number in ASCII digits that fits 64 bits; anything else is no number.
std::optional<qint64> parseDecimal(QStringView text) {
    if (!isAsciiDigits(text))
        return std::nullopt;
    qint64 value = 0;
    for (const QChar c : text) {
        const int digit = c.unicode() - '0';
        // Checked before the multiplication, because signed overflow is undefined behaviour and
        // could not be detected afterwards.
        if (value > (std::numeric_limits<qint64>::max() - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

// Keeps the dotted part alone: "V3.2.0-beta+5" becomes "3.2.0". A pre-release tag therefore has no
// effect on the order.
QString normalisedVersion(const QString &version) {
    QString v = version.toLower();
    const qsizetype firstV = v.indexOf(QLatin1Char('v'));
    if (firstV >= 0)
        v.remove(firstV, 1);
    v = v.section(QLatin1Char('+'), 0, 0);
    v = v.section(QLatin1Char('-'), 0, 0);
    return v;
}

QList<qint64> versionNumbers(const QString &version) {
    QList<qint64> out;
    // A piece that is not a plain number counts as 0 and keeps its place, so "3.x.1" reads as 3,
    // 0, 1.
    for (const QString &piece : normalisedVersion(version).split(QLatin1Char('.')))
        out.append(parseDecimal(piece).value_or(0));
    return out;
}

const QRegularExpression &buildCodePattern() {
    static const QRegularExpression pattern(QStringLiteral("^([0-9]+)w([0-9]+)([a-gA-G])([0-9]*)$"));
    return pattern;
}

// Reads the piece between the first "+" and the next one, if there is one: "3.1.0+12" gives 12,
// "3.1.0+abc" gives nothing.
std::optional<qint64> suffixOf(const QString &version) {
    const QStringList pieces = version.split(QLatin1Char('+'));
    if (pieces.size() < 2)
        return std::nullopt;
    return parseDecimal(pieces.at(1));
}

int compareSemver(const QString &running, const QString &given) {
    const QList<qint64> a = versionNumbers(running);
    const QList<qint64> b = versionNumbers(given);
    const qsizetype n = std::max(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        // The shorter version is padded with zeros, so "3.1" equals "3.1.0".
        const qint64 x = i < a.size() ? a.at(i) : 0;
        const qint64 y = i < b.size() ? b.at(i) : 0;
        if (x != y)
            return x < y ? -1 : 1;
    }
    const auto sa = suffixOf(running);
    const auto sb = suffixOf(given);
    // A suffix on one side only decides nothing and leaves the choice to the build codes.
    if (sa && sb && *sa != *sb)
        return *sa < *sb ? -1 : 1;
    return 0;
}

int compareBuildCodes(const QString &running, const QString &given) {
    if (given == running)
        return 0;
    const QRegularExpressionMatch a = buildCodePattern().match(running);
    const QRegularExpressionMatch b = buildCodePattern().match(given);
    if (!a.hasMatch() || !b.hasMatch()) {
        // Codes outside the pattern compare by value when both are digits, since text order would
        // put "100" before "99".
        if (isAsciiDigits(running) && isAsciiDigits(given))
            return compareDigits(running, given);
        return sign(QStringView(running).compare(QStringView(given), Qt::CaseSensitive));
    }
    if (const int c = compareDigits(a.capturedView(1), b.capturedView(1)))
        return c;
    if (const int c = compareDigits(a.capturedView(2), b.capturedView(2)))
        return c;
    // Lower-cased because the pattern accepts both cases: "26w30G" and "26w30g" are the same day.
    const QChar la = a.capturedView(3).at(0).toLower();
    const QChar lb = b.capturedView(3).at(0).toLower();
    if (la != lb)
        return la < lb ? -1 : 1;
    const QStringView ta = a.capturedView(4);
    const QStringView tb = b.capturedView(4);
    // A missing counter counts as 0, so "26w30g" equals "26w30g0" and precedes "26w30g1"; an empty
    // run would rank below "0" by its length.
    return compareDigits(ta.isEmpty() ? QStringView(u"0") : ta, tb.isEmpty() ? QStringView(u"0") : tb);
}

} // namespace

bool BuildVersionComparator::isNewer(const QString &buildCode, const QString &version) {
    return compare(buildCode, version) < 0;
}

int BuildVersionComparator::compare(const QString &buildCode, const QString &version) {
    if (const int byVersion = _compareSemver(version))
        return byVersion;
    return _compareBuildNumbers(buildCode);
}

int BuildVersionComparator::_compareSemver(const QString &version) { return compareSemver(BuildVersion::kVersion, version); }

int BuildVersionComparator::_compareBuildNumbers(const QString &buildCode) {
    return compareBuildCodes(BuildVersion::kBuildCode, buildCode);
}

std::optional<qint64> BuildVersionComparator::_parseVersionSuffix(const QString &version) { return suffixOf(version); }

} // namespace pylo::hub
