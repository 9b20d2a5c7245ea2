/*
 * Turns an error into one text entry and appends it to a size-limited log in a given directory.
 * appendCrashLog drives the rest: it makes the directory, moves an overlong file aside, has
 * crashLogEntry mask and lay out the text, and writes the result as UTF-8. A failure on the way
 * ends in a warning on rootLog and a false result, so a caller already handling an error does not
 * get a second one.
 */
#include "app/crash_log.h"

#if __has_include(<execinfo.h>)
#include <execinfo.h>
#define PYLO_HAS_BACKTRACE 1
#endif

#include <cstdlib>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include "app/app_log.h"

namespace pylo::hub {

CrashLogFile CrashLogFile::unhandled() {
    return {QStringLiteral("crash.log"), QStringLiteral("crash_old.log"), QStringLiteral("] Error: ")};
}

CrashLogFile CrashLogFile::view() {
    return {QStringLiteral("ui_crash.log"), QStringLiteral("ui_crash_old.log"), QStringLiteral("] UI Error: ")};
}

QString maskSecrets(const QString &text) {
    // Three dot-separated runs, the first opening with the encoded '{"': a JSON web token.
    static const QRegularExpression webToken(QStringLiteral(R"re(eyJ[a-zA-Z0-9_-]+\.[a-zA-Z0-9_-]+\.[a-zA-Z0-9_-]+)re"));
    // The string value of a member that holds a secret, escapes included.
    static const QRegularExpression secretMember(
        QStringLiteral(R"re(("(?:access_token|refresh_token|password)"\s*:\s*")(?:[^"\\]|\\.)*")re"));
    QString masked = text;
    // The member pattern goes first and swaps the whole quoted value, so a web token inside it
    // goes too; the second pass catches tokens standing elsewhere in the text. An escaped quote
    // does not end the match: the value "a\"b" of a password member is replaced whole.
    masked.replace(secretMember, QStringLiteral("\\1") + kHiddenToken + QStringLiteral("\""));
    masked.replace(webToken, kHiddenToken);
    return masked;
}

QString crashTimestamp(std::chrono::system_clock::time_point at) {
    using namespace std::chrono;
    // Rounding down, not towards zero, keeps the rest between 0 and 999 even for times before
    // 1970. A time 123456 microseconds past a second gives 123 milliseconds and a rest of 456.
    const auto sinceEpoch = floor<microseconds>(at.time_since_epoch());
    const auto whole = floor<milliseconds>(sinceEpoch);
    const auto micros = (sinceEpoch - whole).count();
    QString text = QDateTime::fromMSecsSinceEpoch(whole.count()).toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz"));
    // The padding keeps the digits in their place: 7 microseconds after .123 must read .123007,
    // not .1237.
    if (micros != 0)
        text += QStringLiteral("%1").arg(micros, 3, 10, QLatin1Char('0'));
    return text;
}

QString crashLogEntry(const CrashLogFile &file, const QString &timestamp, const QString &errorText,
                      const QString &stackTrace) {
    return QStringLiteral("[") + timestamp + file.linePrefix + maskSecrets(errorText) + QStringLiteral("\nStack: ") +
           stackTrace + QStringLiteral("\n\n");
}

bool appendCrashLog(const QString &directory, const CrashLogFile &file, const QString &errorText, const QString &stackTrace,
                    std::chrono::system_clock::time_point at) {
    try {
        // The empty path is refused before QDir sees it, because QDir would take it for the
        // current directory.
        if (directory.isEmpty() || !QDir().mkpath(directory)) {
            qCWarning(rootLog).noquote() << "Crash log not written: no directory" << directory;
            return false;
        }
        const QDir dir(directory);
        const QString path = dir.filePath(file.fileName);
        QFile log(path);
        // The size is tested before the write, so the last entry may carry a file past the limit;
        // the next call then rotates it.
        if (log.exists() && log.size() > kCrashLogRotateAbove) {
            const QString rotated = dir.filePath(file.rotatedName);
            // QFile::rename does not overwrite, so the older generation has to go first. When the
            // rename fails, the entry still goes to the end of the long file.
            QFile::remove(rotated);
            if (!QFile::rename(path, rotated))
                qCWarning(rootLog).noquote() << "Crash log not rotated:" << path;
        }
        if (!log.open(QIODevice::WriteOnly | QIODevice::Append)) {
            qCWarning(rootLog).noquote() << "Crash log not written:" << path << log.errorString();
            return false;
        }
        const QByteArray entry = crashLogEntry(file, crashTimestamp(at), errorText, stackTrace).toUtf8();
        // The write may only fill QFile's buffer; flushing here brings out an error such as a full
        // disk while it can still be answered.
        if (log.write(entry) != entry.size() || !log.flush()) {
            qCWarning(rootLog).noquote() << "Crash log not written:" << path << log.errorString();
            return false;
        }
        return true;
    } catch (...) {
        qCWarning(rootLog) << "Crash log not written: the write failed";
        return false;
    }
}

QString currentStackTrace() {
#ifndef PYLO_HAS_BACKTRACE
    return QStringLiteral("null");
#else
    void *frames[64];
    // At most 64 frames are taken, so a deeper stack loses its outermost calls.
    const int count = backtrace(frames, 64);
    char **symbols = count > 0 ? backtrace_symbols(frames, count) : nullptr;
    if (!symbols)
        return QStringLiteral("null");
    QStringList lines;
    // The first frame is this function.
    for (int i = 1; i < count; ++i)
        lines << QStringLiteral("#%1 %2").arg(i - 1).arg(QString::fromLocal8Bit(symbols[i]));
    // The pointers and their strings are one allocated block, freed once, and only after the
    // strings were copied into the list.
    std::free(symbols);
    return lines.join(QLatin1Char('\n'));
#endif
}

} // namespace pylo::hub
