/*
 * Carries out the start-up work that follows the first frame: usage events for the launch, the
 * notification set-up, and handing the window and the tray to the service registered as
 * DesktopWindowContract. Each step is a coroutine of its own that catches what its awaited calls
 * throw, so a failed one does not keep a later one from running. recordApiTiming stands apart as a
 * plain function that turns one request's timing into one usage event.
 */
#include "app/launch_steps.h"

#include "app/app_log.h"
#include "core/analytics/analytics_events.h"
#include "core/analytics/analytics_log.h"
#include "core/analytics/analytics_repository.h"
#include "core/analytics/usage_recording.h"
#include "core/notifications/notification_service.h"
#include "di/service_locator.h"
#include "interfaces/desktop_window_contract.h"
#include "network/analytics_interceptor.h"
#include "presentation/analytics/utils/ttuc_tracker.h"
#include "utils/detach.h"

namespace pylo::hub {

namespace {

namespace ev = analytics::event;
namespace pr = analytics::prop;

// init, then the permission request; a failure only means no notifications until their next use.
QCoro::Task<> setUpNotifications(std::shared_ptr<NotificationService> service) {
    // One block covers both awaits: when init throws, the permission is not asked for. The service
    // is held by value, so it stays alive while this runs detached.
    try {
        co_await service->init();
        co_await service->requestPermissions();
    } catch (...) {
    }
}

} // namespace

void recordApiTiming(const std::shared_ptr<AnalyticsRepository> &analytics, const core::ApiTimingRecord &record) {
    try {
        core::Json props = core::Json::object();
        props[pr::endpoint] = record.endpoint.toStdString();
        props[pr::method] = record.method.toStdString();
        props[pr::statusCode] = record.statusCode;
        props[pr::durationMs] = record.durationMs;
        props[pr::isRetry] = record.isRetry;
        if (record.errorType)
            props[pr::errorType] = record.errorType->toStdString();
        // The same test picks the event name and the extra property above, so an error event
        // carries its type and a plain request event has none.
        const char *name = record.errorType ? ev::apiError : ev::apiRequest;
        recordUsage(analytics, name, std::move(props));
    } catch (...) {
        logAnalyticsFailure("recordApiTiming", std::current_exception());
    }
}

QCoro::Task<> runLaunchStep(std::shared_ptr<AnalyticsRepository> analytics, std::shared_ptr<TtucTracker> ttuc,
                            std::chrono::nanoseconds sinceStart,
                            std::function<std::shared_ptr<NotificationService>()> notifications) {
    // Built outside the awaits: GCC's coroutine frames cannot hold the key arrays' temporaries.
    core::Json launch = core::Json::object();
    launch[pr::cold] = true;
    core::Json timing = core::Json::object();
    timing[pr::warm] = false;
    try {
        // The recorder is used without a null check, so the caller must pass one. The timing is
        // sent only once this event went through.
        co_await analytics->track(QString::fromLatin1(ev::appLaunch), std::move(launch));
        // The cast cuts off the rest and does not round: 1999 nanoseconds become 1 microsecond.
        co_await analytics->trackTiming(QString::fromLatin1(ev::appColdStartDuration),
                                        std::chrono::duration_cast<std::chrono::microseconds>(sinceStart),
                                        std::move(timing));
    } catch (...) {
        qCWarning(analyticsLog()).noquote()
            << "analytics: launch track failed" << core::textFormOf(std::current_exception());
        co_return;
    }
    // A failure here is dropped so that the notification set-up below still gets its turn.
    try {
        if (ttuc)
            ttuc->clearColdStart();
    } catch (...) {
    }
    std::shared_ptr<NotificationService> service;
    try {
        // The service is asked for only now, after the launch events. An empty function, a null
        // answer or an exception leaves the pointer null and skips the set-up.
        if (notifications)
            service = notifications();
    } catch (...) {
    }
    // Not awaited, so this step can end while the user has yet to answer a permission prompt.
    if (service)
        core::detach(setUpNotifications(std::move(service)), rootLog());
}

QCoro::Task<> runWindowStep(core::ServiceLocator *locator, QPointer<QWindow> window) {
    if (!locator->isRegistered<core::DesktopWindowContract>()) {
        qCWarning(rootLog) << "DesktopWindowContract not registered in DI — tray/listeners disabled";
        co_return;
    }
    try {
        auto manager = locator->get<core::DesktopWindowContract>();
        // The QPointer turns null when the window is destroyed before this point; the step then
        // ends without a warning.
        if (window)
            co_await manager->initialize(window);
    } catch (...) {
        qCWarning(rootLog).noquote() << "Failed to initialize desktop window manager"
                                     << core::textFormOf(std::current_exception());
    }
}

QCoro::Task<> runTrayStep(core::ServiceLocator *locator) {
    // Silent, because runWindowStep already warns about the missing service.
    if (!locator->isRegistered<core::DesktopWindowContract>())
        co_return;
    try {
        co_await locator->get<core::DesktopWindowContract>()->setUpTray();
    } catch (...) {
        qCWarning(rootLog).noquote() << "Failed to set up the tray" << core::textFormOf(std::current_exception());
    }
}

} // namespace pylo::hub
