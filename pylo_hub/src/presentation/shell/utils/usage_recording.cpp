/*
 * Launches analytics recordings in the background and turns their failures into debug log lines.
 * The public functions differ in where the repository comes from and which call they make on it,
 * then share one path: start creates the task, quietly awaits it and detach lets it run
 * unattended.
 */
#include "presentation/shell/utils/usage_recording.h"

#include <functional>

#include <QLoggingCategory>
#include <QString>

#include "core/analytics/analytics_repository.h"
#include "di/service_locator.h"
#include "error/exceptions.h"
#include "platform/log_channels.h"
#include "utils/detach.h"

namespace pylo::hub {

namespace {

// Both parameters are taken by value so that they live in the coroutine frame after start has
// returned.
QCoro::Task<> quietly(QCoro::Task<> recording, QString event) {
    try {
        co_await std::move(recording);
    } catch (...) {
        qCDebug(shellLog()).noquote() << event << "not recorded:" << core::textFormOf(std::current_exception());
    }
}

void start(const char *event, const std::function<QCoro::Task<>(const QString &)> &recording) {
    const QString name = QString::fromLatin1(event);
    // Catches what is thrown while the task is being created or detached; failures during the
    // awaited recording are caught in quietly.
    try {
        core::detach(quietly(recording(name), name), shellLog());
    } catch (...) {
        qCDebug(shellLog()).noquote() << name << "not recorded:" << core::textFormOf(std::current_exception());
    }
}

} // namespace

const QLoggingCategory &shellLog() { return core::logChannel(QStringLiteral("PYLO_HUB_SHELL")); }

void recordUsage(const std::shared_ptr<AnalyticsRepository> &analytics, const char *event, core::Json props) {
    // Capturing by reference and moving props out is sound because start calls the lambda once,
    // before it returns.
    if (analytics)
        start(event, [&](const QString &name) { return analytics->track(name, std::move(props)); });
}

void recordUsageTiming(const std::shared_ptr<AnalyticsRepository> &analytics, const char *event,
                       std::chrono::microseconds duration, core::Json props) {
    if (analytics)
        start(event, [&](const QString &name) { return analytics->trackTiming(name, duration, std::move(props)); });
}

namespace {
// A failed lookup becomes a null pointer, which the recording functions above treat as nothing to
// do.
std::shared_ptr<AnalyticsRepository> registeredAnalytics(const char *event) {
    try {
        return core::getIt().get<AnalyticsRepository>();
    } catch (...) {
        qCDebug(shellLog()).noquote() << event << "not recorded:" << core::textFormOf(std::current_exception());
        return nullptr;
    }
}
} // namespace

void recordUsageNow(const char *event, core::Json props) {
    recordUsage(registeredAnalytics(event), event, std::move(props));
}

void recordUsageTimingNow(const char *event, std::chrono::microseconds duration, core::Json props) {
    recordUsageTiming(registeredAnalytics(event), event, duration, std::move(props));
}

} // namespace pylo::hub
