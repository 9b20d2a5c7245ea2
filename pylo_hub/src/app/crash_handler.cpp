/*
 * Turns failures nobody caught into a usage event, a crash log entry and a line on the root log.
 * Three routes lead in once a handler is installed: the sink for detached work, Qt's fatal
 * messages and std::terminate; errors of the view are passed to handleViewError directly. The
 * routes share one process-wide handler slot, read at the moment of failure, and a per-thread flag
 * that stops a failing handler from calling itself again.
 */
#include "app/crash_handler.h"

#include <cstdlib>

#include <QStandardPaths>

#include "app/app_log.h"
#include "app/crash_log.h"
#include "core/analytics/analytics_events.h"
#include "core/analytics/analytics_repository.h"
#include "core/analytics/usage_recording.h"
#include "state/state_holder.h"
#include "utils/detach.h"

namespace pylo::hub {

namespace {

// Set while a handler runs on this thread: an error raised by the handler itself stops here.
thread_local bool handling = false;

// Only the outermost scope on a thread clears the flag. A nested one leaves it set, because the
// handler around it is still running.
class HandlingScope {
public:
    HandlingScope() : m_entered(!handling) { handling = true; }
    ~HandlingScope() {
        if (m_entered)
            handling = false;
    }
    bool entered() const { return m_entered; }

private:
    bool m_entered;
};

std::shared_ptr<CrashHandler> &installedSlot() {
    static std::shared_ptr<CrashHandler> handler;
    return handler;
}

QtMessageHandler previousMessageHandler = nullptr;

// Only fatal messages count as crashes. Everything goes on to the previous handler, including the
// critical line that handleUnhandled itself logs, which comes back through here.
void onMessage(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    if (type == QtFatalMsg) {
        if (auto handler = installedSlot())
            handler->handleUnhandled(QStringLiteral("FatalError"), message, currentStackTrace());
    }
    if (previousMessageHandler)
        previousMessageHandler(type, context, message);
}

[[noreturn]] void onTerminate() {
    // The event loop cannot be trusted here: the log is written, nothing is recorded.
    if (auto handler = installedSlot()) {
        const std::exception_ptr error = std::current_exception();
        const QString text = error ? core::textFormOf(error) : QStringLiteral("std::terminate without an exception");
        appendCrashLog(handler->directory(), CrashLogFile::unhandled(), text, currentStackTrace());
    }
    std::abort();
}

} // namespace

CrashHandler::CrashHandler(AnalyticsSource analytics, QString directory)
    : m_analytics(std::move(analytics)), m_directory(std::move(directory)) {}

QString CrashHandler::directory() const {
    if (!m_directory.isEmpty())
        return m_directory;
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

// 32-bit FNV-1a over the UTF-8 bytes, in hex without padding: "a" gives e40c292c. The event
// carries this instead of the message text, and equal texts give equal hashes.
QString CrashHandler::messageHash(const QString &text) {
    quint32 hash = 2166136261u;
    for (const char byte : text.toUtf8()) {
        // The cast keeps a byte above 127 from being sign-extended into the upper bits where char
        // is signed.
        hash ^= static_cast<quint8>(byte);
        hash *= 16777619u;
    }
    return QString::number(hash, 16);
}

QString CrashHandler::typeNameOf(const std::exception_ptr &error) { return core::ErrorRecord::from(error).typeName; }

// Lets no exception out, so the callers' crash log entry is still written when recording fails.
// Without a source or a repository nothing is recorded.
void CrashHandler::record(const char *event, const QString &typeName, const QString &text) {
    try {
        const std::shared_ptr<AnalyticsRepository> analytics = m_analytics ? m_analytics() : nullptr;
        if (!analytics)
            return;
        core::Json props = core::Json::object();
        props[analytics::prop::errorType] = typeName.toStdString();
        props[analytics::prop::errorMessageHash] = messageHash(text).toStdString();
        // A recording that fails later is logged where it fails and ends there: handed back to
        // this handler as detached work's failure, it would record again, and fail again.
        recordUsage(analytics, event, std::move(props));
    } catch (...) {
        try {
            qCWarning(rootLog).noquote() << "Crash handler: the usage event was not recorded:"
                                         << core::textFormOf(std::current_exception());
        } catch (...) {
        }
    }
}

void CrashHandler::handleUnhandled(const std::exception_ptr &error, const QString &stackTrace) {
    // These stay for whatever cannot be read from the error; if only the text fails, the real type
    // name is kept.
    QString typeName = QStringLiteral("unknown");
    QString text = QStringLiteral("Unknown error");
    try {
        typeName = typeNameOf(error);
        text = core::textFormOf(error);
    } catch (...) {
    }
    handleUnhandled(typeName, text, stackTrace);
}

void CrashHandler::handleUnhandled(const QString &typeName, const QString &text, const QString &stackTrace) {
    HandlingScope scope;
    if (!scope.entered()) {
        qCWarning(rootLog).noquote() << "An error while handling an error:" << maskSecrets(text);
        return;
    }
    record(analytics::event::crash, typeName, text);
    appendCrashLog(directory(), CrashLogFile::unhandled(), text, stackTrace);
    try {
        qCCritical(rootLog).noquote() << "Unhandled exception" << maskSecrets(text) << "\n" << stackTrace;
    } catch (...) {
    }
}

QString CrashHandler::handleViewError(const QString &typeName, const QString &text, const QString &stackTrace) {
    // Masked before the scope check, since both ways out return it.
    QString masked = maskSecrets(text);
    HandlingScope scope;
    if (!scope.entered()) {
        qCWarning(rootLog).noquote() << "An error while handling an error:" << masked;
        return masked;
    }
    record(analytics::event::uiCrash, typeName, text);
    appendCrashLog(directory(), CrashLogFile::view(), text, stackTrace.isEmpty() ? QStringLiteral("null") : stackTrace);
    return masked;
}

// A later call swaps the handler for all routes, as they look it up in the slot; a null one makes
// them do nothing.
void CrashHandler::install(std::shared_ptr<CrashHandler> handler) {
    installedSlot() = std::move(handler);
    core::setUnhandledErrorSink([](const std::exception_ptr &error) {
        if (auto current = installedSlot())
            // Work nobody awaited has no stack of its own left to show.
            current->handleUnhandled(error, QStringLiteral("null"));
    });
    std::set_terminate(&onTerminate);
    // Done once per process: a second installation would return onMessage as the previous handler,
    // and it would then call itself without end.
    static const bool messageHandlerInstalled = [] {
        previousMessageHandler = qInstallMessageHandler(&onMessage);
        return true;
    }();
    Q_UNUSED(messageHandlerInstalled);
}

// Null until install has been called.
std::shared_ptr<CrashHandler> CrashHandler::installed() { return installedSlot(); }

} // namespace pylo::hub
