#include "presentation/schedule/view/lesson_card_view.h"

#include "presentation/schedule/utils/lesson_status.h"

namespace pylo::hub {

LessonCardView::LessonCardView(std::shared_ptr<const ScheduleCardServices> services, Lesson lesson,
                               LessonCardOptions options, QObject *parent)
    : QObject(parent), m_services(std::move(services)), m_lesson(std::move(lesson)), m_options(options),
      m_notifier(m_services ? m_services->notifications : nullptr) {
    m_face = describeLessonFace(m_lesson, m_options);
    m_now = m_services->now();
    m_live = describeLessonLive(m_lesson, m_now, m_options.isNext);
    if (m_services->clock) {
        m_ticks = m_services->clock->onTick().listen([this](const QDateTime &now) { setNow(now); });
    }
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, [this] { setNow(m_services->now()); });
    checkOwnTimer();
    m_notifier.update(m_lesson, m_now, m_live.isRunning);
}

LessonCardView::~LessonCardView() { retire(); }

void LessonCardView::retire() {
    m_ticks.cancel();
    m_timer.stop();
    m_notifier.dispose();
    m_retired = true;
}

void LessonCardView::update(const Lesson &lesson, const LessonCardOptions &options) {
    const bool lessonChanged = !(lesson == m_lesson);
    const bool optionsChanged = options.isTeacher != m_options.isTeacher || options.isNext != m_options.isNext ||
                                options.showFullTypeNames != m_options.showFullTypeNames ||
                                options.mergeSubgroups != m_options.mergeSubgroups ||
                                options.registry != m_options.registry;
    if (!lessonChanged && !optionsChanged)
        return;
    m_lesson = lesson;
    m_options = options;
    LessonCardFace face = describeLessonFace(m_lesson, m_options);
    if (!(face == m_face)) {
        m_face = std::move(face);
        emit faceChanged();
    }
    if (lessonChanged)
        checkOwnTimer();
    refreshLive();
}

void LessonCardView::setNow(const QDateTime &now) {
    if (m_retired)
        return;
    m_now = now;
    refreshLive();
}

void LessonCardView::refreshLive() {
    LessonCardLive live = describeLessonLive(m_lesson, m_now, m_options.isNext);
    m_notifier.update(m_lesson, m_now, live.isRunning);
    if (live == m_live)
        return;
    m_live = std::move(live);
    emit liveChanged();
}

// Only a lesson of today changes by the second; the others follow the clock's ticks alone.
void LessonCardView::checkOwnTimer() {
    const auto date = parseLessonDate(m_lesson.date);
    if (date && *date == m_now.toLocalTime().date())
        m_timer.start();
    else
        m_timer.stop();
}

QString LessonCardView::statusText() const {
    switch (m_live.status) {
    case LessonStatus::Running:
        return QStringLiteral("running");
    case LessonStatus::Upcoming:
        return QStringLiteral("upcoming");
    case LessonStatus::Finished:
        return QStringLiteral("finished");
    case LessonStatus::Neutral:
        break;
    }
    return QStringLiteral("neutral");
}

QString LessonCardView::accessibleName() const {
    QString name = m_face.subject;
    if (!m_face.startTime.isEmpty()) {
        name += QStringLiteral(", ") + m_face.startTime;
        if (!m_face.endTime.isEmpty())
            name += QStringLiteral(" — ") + m_face.endTime;
    }
    return name;
}

void LessonCardView::requestTeacher() { emit teacherRequested(m_face.teacher); }

} // namespace pylo::hub
