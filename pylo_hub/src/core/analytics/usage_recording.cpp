/*
 * Starts analytics calls that the caller does not wait for and turns their failures into log
 * lines. The public functions wrap the repository call in a lambda, which startRecording runs at
 * once; the task it returns goes through recordingQuietly into detach. A failure can come before a
 * task exists or while it is being awaited, so both places catch, and both end in noteNotRecorded.
 * The variants ending in Now differ only in looking the repository up first.
 */
#include "core/analytics/usage_recording.h"

#include <functional>

#include "core/analytics/analytics_log.h"
#include "core/analytics/analytics_repository.h"
#include "di/service_locator.h"
#include "error/exceptions.h"
#include "utils/detach.h"

namespace pylo::hub {

namespace {

// Called from catch handlers, so an exception raised while the message is built or written is
// dropped here; otherwise it would escape from the handler itself.
void noteNotRecorded(const QString &event, const std::exception_ptr &error) {
    try {
        qCWarning(analyticsLog()).noquote() << event << "not recorded:" << core::textFormOf(error);
    } catch (...) {
    }
}

// Catches here what the recording ends with, so that the detach around it never has anything
// to hand to the crash handler.
QCoro::Task<> recordingQuietly(QCoro::Task<> recording, QString event) {
    try {
        co_await std::move(recording);
    } catch (...) {
        noteNotRecorded(event, std::current_exception());
    }
}

// The callback captures its caller's locals by reference and moves the props out, so it must be
// called here, once, and never stored for later.
void startRecording(const QString &event, const std::function<QCoro::Task<>()> &recording) {
    try {
        core::detach(recordingQuietly(recording(), event), analyticsLog());
    } catch (...) {
        noteNotRecorded(event, std::current_exception());
    }
}

std::shared_ptr<AnalyticsRepository> registeredAnalytics(const char *event) {
    try {
        return core::getIt().get<AnalyticsRepository>();
    } catch (...) {
        // Not registered: nothing to record into, which is no failure of the recording.
        qCDebug(analyticsLog()).noquote() << event << "not recorded:" << core::textFormOf(std::current_exception());
        // The null pointer is stopped by the repository check in recordUsage and
        // recordUsageTiming.
        return nullptr;
    }
}

} // namespace

void recordUsage(const std::shared_ptr<AnalyticsRepository> &analytics, const char *event, core::Json props) {
    if (analytics)
        startRecording(QString::fromLatin1(event),
                       [&] { return analytics->track(QString::fromLatin1(event), std::move(props)); });
}

void recordUsageTiming(const std::shared_ptr<AnalyticsRepository> &analytics, const char *event,
                       std::chrono::microseconds duration, core::Json props) {
    recordUsageTiming(analytics, QString::fromLatin1(event), duration, std::move(props));
}

void recordUsageTiming(const std::shared_ptr<AnalyticsRepository> &analytics, const QString &event,
                       std::chrono::microseconds duration, core::Json props) {
    if (analytics)
        startRecording(event, [&] { return analytics->trackTiming(event, duration, std::move(props)); });
}

void recordUsageNow(const char *event, core::Json props) {
    recordUsage(registeredAnalytics(event), event, std::move(props));
}

void recordUsageTimingNow(const char *event, std::chrono::microseconds duration, core::Json props) {
    recordUsageTiming(registeredAnalytics(event), event, duration, std::move(props));
}

} // namespace pylo::hub
