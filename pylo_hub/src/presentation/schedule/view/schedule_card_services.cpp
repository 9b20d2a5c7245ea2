#include "presentation/schedule/view/schedule_card_services.h"

#include "core/services/notification_service.h"
#include "utils/detach.h"

namespace pylo::hub {

Q_LOGGING_CATEGORY(scheduleViewCategory, "PYLO_HUB_SCHEDULE_VIEW")

const QLoggingCategory &scheduleViewLog() { return scheduleViewCategory(); }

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

std::shared_ptr<OngoingLessonNotifier::Sink> notificationSinkOver(std::shared_ptr<NotificationService> service) {
    if (!service)
        return nullptr;
    return std::make_shared<ServiceSink>(std::move(service));
}

} // namespace pylo::hub
