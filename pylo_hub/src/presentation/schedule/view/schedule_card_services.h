#pragma once

#include <memory>

#include <QDateTime>
#include <QLoggingCategory>

#include "presentation/schedule/view/lesson_card_content.h"
#include "utils/app_clock.h"

namespace pylo::hub {

class NotificationService;

// "PYLO_HUB_SCHEDULE_VIEW": the schedule's views.
const QLoggingCategory &scheduleViewLog();

// What every live card of one schedule page shares: the application clock it takes its moment
// and ticks from, and where the ongoing-lesson notification goes.
struct ScheduleCardServices {
    std::shared_ptr<core::AppClock> clock;
    std::shared_ptr<OngoingLessonNotifier::Sink> notifications;

    QDateTime now() const { return clock ? clock->now() : QDateTime::currentDateTime(); }
};

// The notification sink over the application's notification service: neither call is awaited,
// and a failure of the platform (no notification server) is logged, never thrown at a card.
std::shared_ptr<OngoingLessonNotifier::Sink> notificationSinkOver(std::shared_ptr<NotificationService> service);

} // namespace pylo::hub
