#include "presentation/schedule/view/schedule_card_services.h"

#include "core/notifications/notification_service.h"
#include "platform/log_channels.h"
#include "presentation/schedule/view/lesson_card_view.h"
#include "utils/detach.h"

namespace pylo::hub {

const QLoggingCategory &scheduleViewLog() { return core::logChannel(QStringLiteral("PYLO_HUB_SCHEDULE_VIEW")); }

namespace {

QCoro::Task<> showQuietly(std::shared_ptr<NotificationService> service, OngoingPair pair) {
    try {
        co_await service->showOngoingPairNotification(std::move(pair));
    } catch (const std::exception &e) {
        qCWarning(scheduleViewLog) << "The ongoing-lesson notification was not shown:" << e.what();
    }
}

QCoro::Task<> cancelQuietly(std::shared_ptr<NotificationService> service) {
    try {
        co_await service->cancelNotification();
    } catch (const std::exception &e) {
        qCWarning(scheduleViewLog) << "The ongoing-lesson notification was not removed:" << e.what();
    }
}

class ServiceSink final : public OngoingLessonNotifier::Sink {
public:
    explicit ServiceSink(std::shared_ptr<NotificationService> service) : m_service(std::move(service)) {}
    void show(const OngoingPair &pair) override { core::detach(showQuietly(m_service, pair), scheduleViewLog()); }
    void cancel() override { core::detach(cancelQuietly(m_service), scheduleViewLog()); }

private:
    std::shared_ptr<NotificationService> m_service;
};

} // namespace

ScheduleCardTicker::ScheduleCardTicker(std::shared_ptr<core::AppClock> clock) : m_clock(std::move(clock)) {
    m_beat.setInterval(1000);
    // Precise, so that a beat started again on a tick comes due after the clock's next tick.
    m_beat.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_beat, &QTimer::timeout, &m_beat,
                     [this] { deliver(m_clock ? m_clock->now() : QDateTime::currentDateTime(), true); });
}

ScheduleCardTicker::~ScheduleCardTicker() { m_ticks.cancel(); }

qsizetype ScheduleCardTicker::indexOf(const LessonCardView *card) const {
    for (qsizetype i = 0; i < m_followers.size(); ++i)
        if (m_followers.at(i).card == card)
            return i;
    return -1;
}

void ScheduleCardTicker::follow(LessonCardView *card, bool everySecond) {
    const qsizetype at = indexOf(card);
    if (at >= 0)
        m_followers[at].everySecond = everySecond;
    else
        m_followers.append({card, everySecond});
    if (m_clock && !m_ticks.isActive())
        m_ticks = m_clock->onTick().listen([this](const QDateTime &now) { deliver(now, false); });
    checkBeat();
}

void ScheduleCardTicker::unfollow(LessonCardView *card) {
    const qsizetype at = indexOf(card);
    if (at < 0)
        return;
    if (m_delivering > 0)
        m_followers[at] = {nullptr, false};
    else
        m_followers.removeAt(at);
    checkBeat();
}

bool ScheduleCardTicker::follows(const LessonCardView *card) const { return card && indexOf(card) >= 0; }

bool ScheduleCardTicker::followsEverySecond(const LessonCardView *card) const {
    const qsizetype at = card ? indexOf(card) : -1;
    return at >= 0 && m_followers.at(at).everySecond;
}

void ScheduleCardTicker::deliver(const QDateTime &now, bool beatOnly) {
    ++m_delivering;
    // Only a lesson of today changes within a day: the other cards take a tick when the day is
    // another one than at the last tick (midnight, time travel), and then follow again as
    // lessons of today or not.
    const QDate day = now.toLocalTime().date();
    const bool newDay = day != std::exchange(m_day, day);
    // Followers that join during the delivery wait for the next one.
    const qsizetype count = m_followers.size();
    for (qsizetype i = 0; i < count; ++i) {
        const Follower follower = m_followers.at(i);
        if (follower.card && (follower.everySecond || (newDay && !beatOnly)))
            follower.card->setNow(now);
    }
    if (--m_delivering == 0) {
        m_followers.removeIf([](const Follower &f) { return f.card == nullptr; });
        checkBeat();
    }
    // A tick has just handed every card the present moment: the beat waits a full second from
    // here, so while the clock ticks at least once a second the beat never wakes the thread
    // for what the tick already did.
    if (!beatOnly && m_beat.isActive())
        m_beat.start();
}

void ScheduleCardTicker::checkBeat() {
    bool wanted = false;
    for (const Follower &f : std::as_const(m_followers))
        wanted = wanted || (f.card && f.everySecond);
    if (wanted && !m_beat.isActive())
        m_beat.start();
    else if (!wanted && m_beat.isActive())
        m_beat.stop();
    if (m_followers.isEmpty())
        m_ticks.cancel();
}

ScheduleCardTicker &ScheduleCardServices::ticker() const {
    if (!m_ticker)
        m_ticker = std::make_shared<ScheduleCardTicker>(clock);
    return *m_ticker;
}

std::shared_ptr<OngoingLessonNotifier::Sink> notificationSinkOver(std::shared_ptr<NotificationService> service) {
    if (!service)
        return nullptr;
    return std::make_shared<ServiceSink>(std::move(service));
}

} // namespace pylo::hub
