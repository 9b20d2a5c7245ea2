#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include <QPointer>
#include <QWindow>
#include <qcoro/qcorotask.h>

namespace pylo::core {
class ServiceLocator;
struct ApiTimingRecord;
} // namespace pylo::core

namespace pylo::hub {

class AnalyticsRepository;
class NotificationService;
class TtucTracker;

// The API client's timing callback: one "api_request" per answered request, "api_error" (with
// error_type) per failed one. Never fails and never waits.
void recordApiTiming(const std::shared_ptr<AnalyticsRepository> &analytics, const core::ApiTimingRecord &record);

// After the first frame: "app_launch" and the cold-start timing, then the end of the cold start
// for time-to-content marks, then the notification service's set-up and permission request.
// When recording fails, it is logged, the cold start stays marked and notifications are not set
// up in this run (they set themselves up at their first use).
QCoro::Task<> runLaunchStep(std::shared_ptr<AnalyticsRepository> analytics, std::shared_ptr<TtucTracker> ttuc,
                            std::chrono::nanoseconds sinceStart,
                            std::function<std::shared_ptr<NotificationService>()> notifications = {});

// After the launch step: the window service takes the window over (close to tray, saved
// geometry). Its failures are only logged.
QCoro::Task<> runWindowStep(core::ServiceLocator *locator, QPointer<QWindow> window);

// Once the start's content is on screen: the window service puts up the tray icon. Without a
// window service it does nothing; its failures are only logged.
QCoro::Task<> runTrayStep(core::ServiceLocator *locator);

} // namespace pylo::hub
