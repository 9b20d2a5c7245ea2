#pragma once

#include <memory>

#include <QDateTime>
#include <QList>
#include <QLoggingCategory>
#include <QTimer>

#include "presentation/schedule/view/lesson_card_content.h"
#include "utils/app_clock.h"

namespace pylo::hub {

class LessonCardView;
class NotificationService;

// The one beat every live card of a page follows: a single listener on the clock's ticks hands
// each tick to the cards of today's lessons (and to all cards when the day changes), and a
// single 1 s timer, running only while some card shows a lesson of today, hands the clock's
// present moment to those cards a second after the last tick or beat (so a clock that ticks
// every second leaves it nothing to do). A page of thirty cards thus costs one subscription and
// at most one timer, not thirty of each, and a second touches today's cards only.
class ScheduleCardTicker {
public:
    explicit ScheduleCardTicker(std::shared_ptr<core::AppClock> clock);
    ~ScheduleCardTicker();
    ScheduleCardTicker(const ScheduleCardTicker &) = delete;
    ScheduleCardTicker &operator=(const ScheduleCardTicker &) = delete;

    // The card gets every clock tick from now on and, with `everySecond`, the 1 s beat as well.
    // Following again only changes `everySecond`.
    void follow(LessonCardView *card, bool everySecond);
    void unfollow(LessonCardView *card);
    bool follows(const LessonCardView *card) const;
    bool followsEverySecond(const LessonCardView *card) const;
    bool beatIsRunning() const { return m_beat.isActive(); }

private:
    struct Follower {
        LessonCardView *card;
        bool everySecond;
    };
    void deliver(const QDateTime &now, bool beatOnly);
    void checkBeat();
    qsizetype indexOf(const LessonCardView *card) const;

    std::shared_ptr<core::AppClock> m_clock;
    QList<Follower> m_followers;
    core::Subscription m_ticks;
    QTimer m_beat;
    // The day of the last delivery.
    QDate m_day;
    // While a delivery runs, leaving followers are blanked and removed once it ends.
    int m_delivering = 0;
};

// "PYLO_HUB_SCHEDULE_VIEW": the schedule's views.
const QLoggingCategory &scheduleViewLog();

// What every live card of one schedule page shares: the application clock it takes its moment
// and ticks from, and where the ongoing-lesson notification goes.
struct ScheduleCardServices {
    std::shared_ptr<core::AppClock> clock;
    std::shared_ptr<OngoingLessonNotifier::Sink> notifications;

    QDateTime now() const { return clock ? clock->now() : QDateTime::currentDateTime(); }
    // The cards' shared beat, made with the first card (the clock is set by then).
    ScheduleCardTicker &ticker() const;

private:
    mutable std::shared_ptr<ScheduleCardTicker> m_ticker;
};

// The notification sink over the application's notification service: neither call is awaited,
// and a failure of the platform (no notification server) is logged, never thrown at a card.
std::shared_ptr<OngoingLessonNotifier::Sink> notificationSinkOver(std::shared_ptr<NotificationService> service);

} // namespace pylo::hub
