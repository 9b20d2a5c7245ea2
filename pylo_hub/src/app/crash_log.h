#pragma once

#include <chrono>

#include <QString>

namespace pylo::hub {

// The two crash logs in the application's data directory. Each keeps two generations: the
// current file, and the one before it under the rotated name.
struct CrashLogFile {
    QString fileName;
    QString rotatedName;
    // Between the timestamp and the error text.
    QString linePrefix;

    // Written by the handler of errors nothing else caught.
    static CrashLogFile unhandled();
    // Written when a view could not be built.
    static CrashLogFile view();
};

// A file longer than this many bytes is rotated before the next entry; one of exactly this
// length is still appended to.
inline constexpr qint64 kCrashLogRotateAbove = qint64{1024} * 1024;
inline const QString kHiddenToken = QStringLiteral("[TOKEN_HIDDEN]");

// The error text with secrets replaced by kHiddenToken: every JSON web token, and the values of
// JSON members named "access_token", "refresh_token" and "password" (opaque refresh tokens and
// passwords have no recognisable shape of their own).
QString maskSecrets(const QString &text);

// Local date and time, ISO 8601 without a zone: milliseconds always, the microsecond digits only
// when they are not zero ("2026-03-02T14:05:09.123", "2026-03-02T14:05:09.123456").
QString crashTimestamp(std::chrono::system_clock::time_point at);

// One entry: "[" timestamp prefix masked-text "\nStack: " stack "\n\n".
QString crashLogEntry(const CrashLogFile &file, const QString &timestamp, const QString &errorText,
                      const QString &stackTrace);

// Appends one entry to `file` in `directory` (created when missing), rotating first. Never
// throws and never reports through the crash handler: a log that cannot be written is only
// logged. Answers whether the entry was written.
bool appendCrashLog(const QString &directory, const CrashLogFile &file, const QString &errorText, const QString &stackTrace,
                    std::chrono::system_clock::time_point at = std::chrono::system_clock::now());

// The stack of the calling thread as far as the platform can tell ("null" when it cannot).
QString currentStackTrace();

} // namespace pylo::hub
