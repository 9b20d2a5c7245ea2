/*
 * Turns one day's lessons into timeline rows and keeps those rows in step with the clock.
 * rebuild() matches the rows to the day's display slots by kind and key, and refresh() then works
 * out every row's look, updates the cards and finds the scroll target. The two share m_items and
 * m_positions, which run in parallel, so a changed lesson list needs rebuild() before refresh(). A
 * clock tick changes no rows and goes through setNow() to refresh() alone.
 */
#include "presentation/schedule/view/timeline_day_view.h"

#include <algorithm>

#include "presentation/schedule/utils/lesson_status.h"
#include "presentation/schedule/utils/timetable_slots.h"
#include "presentation/schedule/view/schedule_view_texts.h"

namespace pylo::hub {

namespace {

// The next node's centre lies 24 px below the top of a break row, 21 px below any other.
constexpr double kNodeCentre = 21.0;
constexpr double kBreakNodeCentre = 24.0;

// "08:30 - 10:00" gives "08:30" and "10:00". Without a hyphen the whole trimmed text becomes the
// start and the end stays empty.
std::pair<QString, QString> startAndEnd(const QString &time) {
    const QStringList parts = time.split(u'-');
    return {parts.value(0).trimmed(), parts.size() >= 2 ? parts.at(1).trimmed() : QString()};
}

} // namespace

TimelineItem::TimelineItem(Kind kind, QString key, int entryIndex, QObject *parent)
    : QObject(parent), m_kind(kind), m_key(std::move(key)), m_entryIndex(entryIndex) {}

void TimelineItem::setLook(const Look &look) {
    // The values stand in the order in which Look declares its members, because the initialisation
    // is positional: a member added or moved there has to be added or moved here too.
    const Look current{m_startText, m_endText,  m_current,       m_past,       m_next,
                       m_subtitle,  m_progress, m_lineExtension, m_dayFinished};
    // All the changing properties share one signal, so a tick that alters nothing must stop here
    // or every binding on the row would be evaluated again.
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
    : QAbstractListModel(parent), m_services(std::move(services)), m_heading(std::move(heading)), m_lessons(lessons),
      m_options(options) {
    // The services must not be null, while their clock may be: the time then moves only through
    // setNow().
    m_now = m_services->now();
    if (m_services->clock)
        m_ticks = m_services->clock->onTick().listen([this](const QDateTime &now) { setNow(now); });
    rebuild();
    refresh();
}

// The items are child objects, deleted after this body has run, so retire() can still reach their
// cards.
TimelineDayView::~TimelineDayView() { retire(); }

void TimelineDayView::retire() {
    // Ticks stop first, so that no later tick refreshes cards that are already retired. The rows
    // themselves stay in the model.
    m_ticks.cancel();
    for (TimelineItem *item : m_items)
        if (item->card())
            item->card()->retire();
}

void TimelineDayView::setLessons(const QList<Lesson> &lessons, const LessonCardOptions &options) {
    m_options = options;
    // With equal lessons the rows and the scroll state stay as they are; refresh() still hands the
    // new options to the cards.
    if (lessons == m_lessons) {
        refresh();
        return;
    }
    m_lessons = lessons;
    rebuild();
    refresh();
    // Cleared after refresh() has set the new target and before the signal, so that a receiver
    // asking wantsScroll() gets the answer for the new list.
    m_scrolled = false;
    emit scrollRequested();
}

void TimelineDayView::setNow(const QDateTime &now) {
    m_now = now;
    refresh();
}

void TimelineDayView::rebuild() {
    struct Row {
        TimelineItem::Kind kind;
        QString key;
        int entry = 0;
        qsizetype position = -1; // the lesson's place in the day's list
        std::optional<CoffeeBreakSlot> pause;
    };
    QList<Row> wanted;
    // An empty day gets no rows at all, not even the end tile.
    if (!m_lessons.isEmpty()) {
        int entry = 0;
        for (const ScheduleDisplaySlot &slot : buildScheduleDisplaySlots(m_lessons)) {
            if (const auto *group = std::get_if<LessonGroupSlot>(&slot)) {
                // Lessons with the same number get a row each but share one entry. Two lessons
                // numbered 3 become "timeline_group_3_0" and "timeline_group_3_1". The key holds
                // nothing of the lesson's content, so a replaced lesson keeps its row and
                // refresh() fills in the new data.
                int within = 0;
                for (qsizetype p = 0; p < m_lessons.size(); ++p)
                    if (m_lessons.at(p).number == group->number)
                        wanted.append({TimelineItem::Kind::Lesson,
                                       QStringLiteral("timeline_group_%1_%2").arg(group->number).arg(within++), entry, p,
                                       std::nullopt});
            } else {
                const auto &pause = std::get<CoffeeBreakSlot>(slot);
                wanted.append({TimelineItem::Kind::Break,
                               QStringLiteral("timeline_break_%1_%2").arg(pause.fromPair).arg(pause.toPair), entry, -1,
                               pause});
            }
            ++entry;
        }
        wanted.append({TimelineItem::Kind::End, QStringLiteral("timeline_end"), entry, -1, std::nullopt});
    }
    const auto matches = [](const TimelineItem *item, const Row &row) {
        return item->kind() == row.kind && item->key() == row.key;
    };
    // The rows that go, their cards stopped before a new row's card starts (a running lesson
    // among them removes its notification first).
    for (qsizetype i = m_items.size() - 1; i >= 0; --i) {
        // Going backwards, a removal doesn't shift the rows still to be checked.
        TimelineItem *item = m_items.at(i);
        if (std::any_of(wanted.cbegin(), wanted.cend(), [&](const Row &row) { return matches(item, row); }))
            continue;
        if (item->card())
            item->card()->retire();
        beginRemoveRows({}, int(i), int(i));
        m_items.removeAt(i);
        endRemoveRows();
        // Deletion waits for the event loop, since code further up the call stack may still be
        // using the item.
        item->deleteLater();
    }
    // The rows that stay move to their places; the new ones are made there.
    m_positions.clear();
    for (qsizetype i = 0; i < wanted.size(); ++i) {
        const Row &row = wanted.at(i);
        // Recorded for kept and new rows alike, as a kept lesson may now have another position in
        // the list.
        m_positions.append(row.position);
        const auto found =
            std::find_if(m_items.cbegin() + i, m_items.cend(), [&](const TimelineItem *item) { return matches(item, row); });
        if (found != m_items.cend()) {
            const qsizetype from = found - m_items.cbegin();
            if (from != i) {
                // Rows before i are already placed, so a row only ever moves up and i is a valid
                // destination as it stands; a move down would need one more. With rows A, C, B and
                // A, B, C wanted, B goes from 2 to 1.
                beginMoveRows({}, int(from), int(from), {}, int(i));
                m_items.move(from, i);
                endMoveRows();
            }
            // The pair numbers in the key can stay the same while the break's times change.
            if (row.pause)
                m_items.at(i)->breakCard()->update(*row.pause, m_now);
            continue;
        }
        auto *item = new TimelineItem(row.kind, row.key, row.entry, this);
        if (row.kind == TimelineItem::Kind::Lesson) {
            auto *card = new LessonCardView(m_services, m_lessons.at(row.position), m_options, item);
            connect(card, &LessonCardView::teacherRequested, this, &TimelineDayView::teacherRequested);
            item->setCard(card);
        } else if (row.pause) {
            item->setBreakCard(new BreakCardView(*row.pause, m_now, item));
        }
        // The card is attached before the row is announced, because card and breakCard are
        // constant properties without a change signal.
        beginInsertRows({}, int(i), int(i));
        m_items.insert(i, item);
        endInsertRows();
    }
}

void TimelineDayView::refresh() {
    const auto next = findNextLessonIndex(m_lessons, m_now);
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        TimelineItem *item = m_items.at(i);
        const bool followedByBreak = i + 1 < m_items.size() && m_items.at(i + 1)->kind() == TimelineItem::Kind::Break;
        TimelineItem::Look look;
        look.lineExtension = followedByBreak ? kBreakNodeCentre : kNodeCentre;
        switch (item->kind()) {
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
            // A copy, so that the mark for the next lesson doesn't spread to the other cards
            // through m_options.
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
            // The end tile shows the last end time through startText; its endText stays empty.
            look.startText = lastLessonEndTime(m_lessons);
            look.dayFinished = isDayFinished(m_lessons, m_now);
            break;
        }
        item->setLook(look);
    }
    // The target comes as a lesson position and has to become a row. Two lessons with a break
    // between them give positions 0, -1, 1, -1, so lesson 1 is row 2.
    int target = -1;
    if (const auto position = timelineScrollTarget(m_lessons, m_now))
        target = int(m_positions.indexOf(*position));
    if (target != m_scrollTarget) {
        m_scrollTarget = target;
        emit changed();
    }
}

// The list is flat: a valid parent is a row, and rows have no children.
int TimelineDayView::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_items.size()); }

QVariant TimelineDayView::data(const QModelIndex &index, int role) const {
    if (role != ItemRole || !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    return QVariant::fromValue<QObject *>(m_items.at(index.row()));
}

QHash<int, QByteArray> TimelineDayView::roleNames() const { return {{ItemRole, "item"}}; }

} // namespace pylo::hub
