#pragma once

#include <exception>
#include <functional>
#include <memory>

#include <QString>

namespace pylo::hub {

class AnalyticsRepository;

// The two error handlers of the program: the last stop of errors nothing else caught, and the
// handler of views that could not be built. Both record a usage event, mask secrets out of the
// error text and append it to their crash log; neither ever throws, and an error raised while
// one runs is only logged, never fed back into it.
class CrashHandler {
public:
    // Answers the usage recorder, or nullptr while there is none (before registration, or
    // after it failed). Called for each report, so a recorder registered later is used.
    using AnalyticsSource = std::function<std::shared_ptr<AnalyticsRepository>()>;

    // `directory`: where the crash logs go; empty: the application's data directory.
    explicit CrashHandler(AnalyticsSource analytics = {}, QString directory = {});

    // The top-level handler: "crash" event, crash.log, and "Unhandled exception" in the log.
    void handleUnhandled(const std::exception_ptr &error, const QString &stackTrace);
    // The same for an error known only by its type name and text (a fatal message).
    void handleUnhandled(const QString &typeName, const QString &text, const QString &stackTrace);
    // The view handler: "ui_crash" event and ui_crash.log. Answers the masked text that the
    // error screen shows. An empty stack trace is written as "null".
    QString handleViewError(const QString &typeName, const QString &text, const QString &stackTrace = {});

    QString directory() const;

    // A hash of the error text that is equal for equal texts in every run (FNV-1a, 32 bits,
    // lower-case hexadecimal): the recorded events group errors by it.
    static QString messageHash(const QString &text);
    // The type name the events carry for a thrown value.
    static QString typeNameOf(const std::exception_ptr &error);

    // Makes `handler` the process's: detached work's escaping errors, std::terminate and fatal
    // messages reach it. The previous message handler keeps receiving every message.
    static void install(std::shared_ptr<CrashHandler> handler);
    static std::shared_ptr<CrashHandler> installed();

private:
    void record(const char *event, const QString &typeName, const QString &text);

    AnalyticsSource m_analytics;
    QString m_directory;
};

} // namespace pylo::hub
