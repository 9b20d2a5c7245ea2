#include "presentation/schedule/view/timeline_day_view.h"

#include "presentation/schedule/utils/lesson_status.h"
#include "presentation/schedule/utils/timetable_slots.h"
#include "presentation/schedule/view/schedule_view_texts.h"

namespace pylo::hub {

namespace {

// The next node's centre lies 24 px below the top of a break row, 21 px below any other.
constexpr double kNodeCentre = 21.0;
constexpr double kBreakNodeCentre = 24.0;

std::pair<QString, QString> startAndEnd(const QString &time) {
    const QStringList parts = time.split(u'-');
    return {parts.value(0).trimmed(), parts.size() >= 2 ? parts.at(1).trimmed() : QString()};
}

} // namespace

TimelineItem::TimelineItem(Kind kind, QString key, int entryIndex, QObject *parent)
    : QObject(parent), m_kind(kind), m_key(std::move(key)), m_entryIndex(entryIndex) {}

QString TimelineItem::kind() const {
    switch (m_kind) {
    case Kind::Lesson:
        return QStringLiteral("lesson");
    case Kind::Break:
        return QStringLiteral("break");
    case Kind::End:
        break;
    }
    return QStringLiteral("end");
}

void TimelineItem::setLook(const Look &look) {
    const Look current{m_startText, m_endText,  m_current,       m_past,       m_next,
                       m_subtitle,  m_progress, m_lineExtension, m_dayFinished};
    if (current == look)
        return;
    m_startText = look.startText;
    m_endText = look.endText;
    m_current = look.current;
    m_past = look.past;
    m_next = look.next;
    m_subtitle = look.subtitle;
    m_progress = look.progress;
    m_lineExtension = look.lineExtension;
    m_dayFinished = look.dayFinished;
    emit changed();
}

TimelineDayView::TimelineDayView(std::shared_ptr<const ScheduleCardServices> services, QString heading,
                                 const QList<Lesson> &lessons, const LessonCardOptions &options, QObject *parent)
    : QObject(parent), m_services(std::move(services)), m_heading(std::move(heading)), m_lessons(lessons),
      m_options(options) {
    m_now = m_services->now();
    if (m_services->clock)
        m_ticks = m_services->clock->onTick().listen([this](const QDateTime &now) { setNow(now); });
    rebuild();
    refresh();
}

TimelineDayView::~TimelineDayView() { retire(); }

void TimelineDayView::retire() {
    m_ticks.cancel();
    for (TimelineItem *item : m_items)
        if (item->card())
            item->card()->retire();
}

void TimelineDayView::setLessons(const QList<Lesson> &lessons, const LessonCardOptions &options) {
    m_options = options;
    if (lessons == m_lessons) {
        refresh();
        return;
    }
    m_lessons = lessons;
    const QList<TimelineItem *> old = std::exchange(m_items, {});
    for (TimelineItem *item : old)
        if (item->card())
            item->card()->retire();
    rebuild();
    refresh();
    m_scrolled = false;
    emit itemsChanged();
    for (TimelineItem *item : old)
        item->deleteLater();
    emit scrollRequested();
}

void TimelineDayView::setNow(const QDateTime &now) {
    m_now = now;
    refresh();
}

void TimelineDayView::rebuild() {
    m_positions.clear();
    if (m_lessons.isEmpty())
        return;
    const QList<ScheduleDisplaySlot> daySlots = buildScheduleDisplaySlots(m_lessons);
    int entry = 0;
    for (const ScheduleDisplaySlot &slot : daySlots) {
        if (const auto *group = std::get_if<LessonGroupSlot>(&slot)) {
            int within = 0;
            for (qsizetype p = 0; p < m_lessons.size(); ++p) {
                if (m_lessons.at(p).number != group->number)
                    continue;
                auto *item =
                    new TimelineItem(TimelineItem::Kind::Lesson,
                                     QStringLiteral("timeline_group_%1_%2").arg(group->number).arg(within++), entry, this);
                auto *card = new LessonCardView(m_services, m_lessons.at(p), m_options, item);
                connect(card, &LessonCardView::teacherRequested, this, &TimelineDayView::teacherRequested);
                item->setCard(card);
                m_items.append(item);
                m_positions.append(p);
            }
        } else {
            const auto &pause = std::get<CoffeeBreakSlot>(slot);
            auto *item =
                new TimelineItem(TimelineItem::Kind::Break,
                                 QStringLiteral("timeline_break_%1_%2").arg(pause.fromPair).arg(pause.toPair), entry, this);
            item->setBreakCard(new BreakCardView(pause, m_now, item));
            m_items.append(item);
            m_positions.append(-1);
        }
        ++entry;
    }
    m_items.append(new TimelineItem(TimelineItem::Kind::End, QStringLiteral("timeline_end"), entry, this));
    m_positions.append(-1);
}

void TimelineDayView::refresh() {
    const auto next = findNextLessonIndex(m_lessons, m_now);
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        TimelineItem *item = m_items.at(i);
        const bool followedByBreak = i + 1 < m_items.size() && m_items.at(i + 1)->itemKind() == TimelineItem::Kind::Break;
        TimelineItem::Look look;
        look.lineExtension = followedByBreak ? kBreakNodeCentre : kNodeCentre;
        switch (item->itemKind()) {
        case TimelineItem::Kind::Lesson: {
            const qsizetype p = m_positions.at(i);
            const Lesson &lesson = m_lessons.at(p);
            const TimelineSlotStatusInfo status = getTimelineSlotStatus(lesson, m_now, next == p);
            std::tie(look.startText, look.endText) = startAndEnd(lesson.time);
            look.current = status.isCurrent;
            look.past = status.isPast;
            look.next = status.isNext;
            look.subtitle = status.subtitle;
            look.progress = status.progress;
            LessonCardOptions own = m_options;
            own.isNext = next == p;
            item->card()->update(lesson, own);
            break;
        }
        case TimelineItem::Kind::Break:
            item->breakCard()->setNow(m_now);
            look.startText = item->breakCard()->startTime();
            look.endText = item->breakCard()->endTime();
            break;
        case TimelineItem::Kind::End:
            look.startText = lastLessonEndTime(m_lessons);
            look.dayFinished = isDayFinished(m_lessons, m_now);
            break;
        }
        item->setLook(look);
    }
    int target = -1;
    if (const auto position = timelineScrollTarget(m_lessons, m_now))
        target = int(m_positions.indexOf(*position));
    if (target != m_scrollTarget) {
        m_scrollTarget = target;
        emit changed();
    }
}

QQmlListProperty<TimelineItem> TimelineDayView::itemList() { return QQmlListProperty<TimelineItem>(this, &m_items); }

} // namespace pylo::hub
