/*
 * Plans a day's rows and maps such plans onto a pool of reusable row objects exposed as a list
 * model. The first m_count places are on show and those behind them wait, inactive but still in
 * the model, so a shrinking list removes no model rows. apply() updates the places directly when
 * keys and kinds match, replaces the content for a new identity, and otherwise merges by key. In
 * both of the latter, cards that leave are retired before cards of new rows start, and rows that
 * came in are told so at the end.
 */
#include "presentation/schedule/view/schedule_rows.h"

#include <algorithm>

#include <QHash>

#include "presentation/schedule/utils/timetable_slots.h"

namespace pylo::hub {

namespace {

template <typename T> QQmlListProperty<T> listOf(QObject *owner, QList<T *> *list) {
    return QQmlListProperty<T>(owner, list);
}

} // namespace

// Keys look like "day_group_3" or "day_break_2_3"; in the week scope the date is included, since
// the same pair number occurs on several days and mergeRows() finds rows by key. The next-lesson
// flags run parallel to the group's lessons: with day numbers 1, 2, 2 and nextIndex 2, the group
// of pair 2 gets false, true. An absent nextIndex equals no position, so all flags are false.
QList<ScheduleRowPlan> dayRowPlans(const ScheduleDay &day, const QString &scope, std::optional<qsizetype> nextIndex) {
    QList<ScheduleRowPlan> out;
    const QString prefix = scope == QStringLiteral("week") ? QString(QStringLiteral("week_%1_") + day.date + u'_')
                                                           : scope + QStringLiteral("_%1_");
    for (const ScheduleDisplaySlot &slot : buildScheduleDisplaySlots(day.lessons)) {
        ScheduleRowPlan plan;
        if (const auto *group = std::get_if<LessonGroupSlot>(&slot)) {
            plan.kind = ScheduleRowPlan::Kind::Group;
            plan.key = prefix.arg(QStringLiteral("group")) + QString::number(group->number);
            plan.lessons = group->lessons;
            // The slot keeps the day's order within a pair, so the n-th lesson of this pair is
            // the n-th lesson of the day with this number.
            for (qsizetype i = 0; i < day.lessons.size(); ++i)
                if (day.lessons.at(i).number == group->number)
                    plan.isNext.append(nextIndex == i);
        } else {
            const auto &pause = std::get<CoffeeBreakSlot>(slot);
            plan.kind = ScheduleRowPlan::Kind::Break;
            plan.key = prefix.arg(QStringLiteral("break")) + QString::number(pause.fromPair);
            if (scope != QStringLiteral("week"))
                plan.key += u'_' + QString::number(pause.toPair);
            plan.breakSlot = pause;
        }
        out.append(std::move(plan));
    }
    return out;
}

ScheduleRow::ScheduleRow(std::shared_ptr<const ScheduleCardServices> services, QObject *parent)
    : QObject(parent), m_services(std::move(services)) {}

// Cards are pooled: m_cards only grows, and m_cardCount says how many of them are in use. A row
// going from three lessons to one rebinds card 0 and retires cards 1 and 2; going back to two
// rebinds card 1 and makes nothing. The break card is likewise made once and kept while the row
// shows another kind.
void ScheduleRow::show(const ScheduleRowPlan &plan, const LessonCardOptions &options) {
    // The contents first: a view that appears with the new kind finds its cards ready.
    if (plan.kind == ScheduleRowPlan::Kind::Break && plan.breakSlot) {
        if (m_break) {
            m_break->update(*plan.breakSlot, m_services->now());
        } else {
            m_break = new BreakCardView(*plan.breakSlot, m_services->now(), this);
            emit breakCardChanged();
        }
    }
    // A heading or a break wants no cards, so a row that changes from a group retires all it had
    // in use.
    const qsizetype wanted = plan.kind == ScheduleRowPlan::Kind::Group ? plan.lessons.size() : 0;
    bool made = false;
    for (qsizetype i = 0; i < wanted; ++i) {
        LessonCardOptions own = options;
        own.isNext = plan.isNext.value(i, false);
        if (i < m_cards.size()) {
            m_cards.at(i)->rebind(plan.lessons.at(i), own);
            continue;
        }
        auto *card = new LessonCardView(m_services, plan.lessons.at(i), own, this);
        connect(card, &LessonCardView::teacherRequested, this, &ScheduleRow::teacherRequested);
        m_cards.append(card);
        made = true;
    }
    // Runs up to the old count only, as the cards behind it were retired earlier. The count itself
    // must therefore be updated after this loop.
    for (qsizetype i = wanted; i < m_cardCount; ++i)
        m_cards.at(i)->retire();
    if (made)
        emit cardsChanged();
    // Separate from cardsChanged: the list changes only when a card is made, while the number in
    // use can change without that.
    if (wanted != m_cardCount) {
        m_cardCount = wanted;
        emit cardCountChanged();
    }
    if (plan.heading != m_heading) {
        m_heading = plan.heading;
        emit headingChanged();
    }
    if (plan.kind != m_kind) {
        m_kind = plan.kind;
        emit kindChanged();
    }
    if (plan.key != m_key) {
        m_key = plan.key;
        emit keyChanged();
    }
    if (!m_active) {
        m_active = true;
        emit activeChanged();
    }
}

// Stops the cards but leaves key, kind and count alone, so the row can still be matched or shown
// again, which rebinds its cards.
void ScheduleRow::retire() {
    for (LessonCardView *card : std::as_const(m_cards))
        card->retire();
}

// Callers may have retired the row already, so a card's retire() can run twice in a row. The kind
// is left as it was, because mergeRows() prefers a waiting place of the same kind for a new row.
void ScheduleRow::release() {
    retire();
    if (!m_key.isEmpty()) {
        m_key.clear();
        emit keyChanged();
    }
    if (m_active) {
        m_active = false;
        emit activeChanged();
    }
}

QQmlListProperty<LessonCardView> ScheduleRow::cardList() { return listOf(this, &m_cards); }

ScheduleRowSet::ScheduleRowSet(std::shared_ptr<const ScheduleCardServices> services, QObject *parent)
    : QAbstractListModel(parent), m_services(std::move(services)) {}

// Returns whether rows came, went or were replaced; updating the same rows in place returns false.
// An unchanged key is not enough, the kind has to match too.
bool ScheduleRowSet::apply(const QList<ScheduleRowPlan> &plans, const LessonCardOptions &options, bool newIdentity) {
    bool sameKeys = !newIdentity && plans.size() == m_count;
    for (qsizetype i = 0; sameKeys && i < plans.size(); ++i)
        sameKeys = plans.at(i).key == m_places.at(i)->key() && plans.at(i).kind == m_places.at(i)->kind();
    if (sameKeys) {
        for (qsizetype i = 0; i < plans.size(); ++i)
            m_places.at(i)->show(plans.at(i), options);
        return false;
    }
    return newIdentity ? replaceRows(plans, options) : mergeRows(plans, options);
}

// With five places and three rows on show, four plans reuse places 0 to 3, two plans release place
// 2, and seven plans insert model rows 5 and 6.
bool ScheduleRowSet::replaceRows(const QList<ScheduleRowPlan> &plans, const LessonCardOptions &options) {
    // Every card of the old list stops (and removes its notification) before a card of the new
    // one starts.
    for (qsizetype i = 0; i < m_count; ++i)
        m_places.at(i)->retire();
    const qsizetype known = m_places.size();
    const qsizetype shown = std::min(known, plans.size());
    for (qsizetype i = 0; i < shown; ++i)
        m_places.at(i)->show(plans.at(i), options);
    // Stops at the old count, since the places behind it are waiting already.
    for (qsizetype i = plans.size(); i < m_count; ++i)
        m_places.at(i)->release();
    if (plans.size() > known) {
        beginInsertRows({}, int(known), int(plans.size() - 1));
        for (qsizetype i = known; i < plans.size(); ++i) {
            ScheduleRow *place = makePlace();
            place->show(plans.at(i), options);
            m_places.append(place);
        }
        endInsertRows();
    }
    // Set before the signals, so a listener to rowsChanged or entered reads the new count.
    m_count = plans.size();
    emit rowsChanged();
    for (qsizetype i = 0; i < m_count; ++i)
        emit m_places.at(i)->entered();
    return true;
}

// For example, A, B, C becoming A, D, C keeps the places of A and C, retires B and gives its place
// to D. A null entry in target marks a plan that has no place yet.
bool ScheduleRowSet::mergeRows(const QList<ScheduleRowPlan> &plans, const LessonCardOptions &options) {
    // The place that keeps each row the list still has.
    QList<ScheduleRow *> target(plans.size(), nullptr);
    QHash<QString, ScheduleRow *> shownByKey;
    for (qsizetype i = 0; i < m_count; ++i)
        shownByKey.insert(m_places.at(i)->key(), m_places.at(i));
    for (qsizetype i = 0; i < plans.size(); ++i) {
        const auto found = shownByKey.find(plans.at(i).key);
        if (found != shownByKey.end() && found.value()->kind() == plans.at(i).kind) {
            target[i] = found.value();
            // A place can be taken once only; a second plan with the same key finds nothing and is
            // handled as a new row.
            shownByKey.erase(found);
        }
    }
    // Counted now, because target is filled up with new rows further down.
    const qsizetype kept = plans.size() - target.count(nullptr);
    // The rows that go stop before a new row's card starts: a running lesson among them removes
    // its notification first.
    QList<ScheduleRow *> waiting;
    for (qsizetype i = 0; i < m_places.size(); ++i) {
        ScheduleRow *place = m_places.at(i);
        if (target.contains(place))
            continue;
        // Places from m_count on are not on show and have been released, so they join the waiting
        // ones without being retired again.
        if (i < m_count)
            place->retire();
        waiting.append(place);
    }
    for (qsizetype i = 0; i < plans.size(); ++i)
        if (target.at(i))
            target.at(i)->show(plans.at(i), options);
    // A new row takes a waiting place: first the rows for which one that showed their kind waits
    // (it keeps the cards or the break card it made then), then the others any place that waits,
    // and the rest new places.
    QList<ScheduleRow *> entering;
    QList<qsizetype> unplaced;
    for (const bool sameKind : {true, false}) {
        for (qsizetype i = 0; i < plans.size(); ++i) {
            if (target.at(i))
                continue;
            const auto place = std::find_if(waiting.begin(), waiting.end(), [&](const ScheduleRow *candidate) {
                return !sameKind || candidate->kind() == plans.at(i).kind;
            });
            if (place == waiting.end()) {
                // Recorded in the second pass only; after the first one the plan may still get a
                // place of another kind.
                if (!sameKind)
                    unplaced.append(i);
                continue;
            }
            target[i] = *place;
            waiting.erase(place);
            target.at(i)->show(plans.at(i), options);
            entering.append(target.at(i));
        }
    }
    if (!unplaced.isEmpty()) {
        // New places go to the end of the model whatever their final position, which keeps this a
        // single insertion; the moves below put them where they belong.
        beginInsertRows({}, int(m_places.size()), int(m_places.size() + unplaced.size() - 1));
        for (qsizetype i : unplaced) {
            ScheduleRow *place = makePlace();
            place->show(plans.at(i), options);
            m_places.append(place);
            target[i] = place;
            entering.append(place);
        }
        endInsertRows();
    }
    // What is left here took no new row. Releasing it clears its key and marks it inactive, so a
    // view can hide it.
    for (ScheduleRow *place : waiting)
        place->release();
    // Each row to its position, the waiting places after them; the views move with their places.
    for (qsizetype i = 0; i < plans.size(); ++i) {
        const qsizetype from = m_places.indexOf(target.at(i));
        if (from == i)
            continue;
        // Positions before i are settled, so a row only ever moves towards the front, and there
        // Qt's destination row equals the final index. Turning A, B, D into D, A, B takes one move
        // from 2 to 0, after which A and B are already in place.
        beginMoveRows({}, int(from), int(from), {}, int(i));
        m_places.move(from, i);
        endMoveRows();
    }
    // A row that left without a replacement counts as well: with four on show and three kept, this
    // is true even if nothing entered.
    const bool changed = !entering.isEmpty() || kept != m_count;
    m_count = plans.size();
    if (changed)
        emit rowsChanged();
    for (ScheduleRow *place : entering)
        emit place->entered();
    return changed;
}

// The set owns the place as its QObject parent and passes its teacherRequested on, so a listener
// needs to connect to the set only.
ScheduleRow *ScheduleRowSet::makePlace() {
    auto *place = new ScheduleRow(m_services, this);
    connect(place, &ScheduleRow::teacherRequested, this, &ScheduleRowSet::teacherRequested);
    return place;
}

// The places stay in the model, released, and are reused by the next apply(). Clearing an empty
// set emits nothing, so callers may do it on every rebuild.
void ScheduleRowSet::clear() {
    if (m_count == 0)
        return;
    for (qsizetype i = 0; i < m_count; ++i)
        m_places.at(i)->release();
    m_count = 0;
    emit rowsChanged();
}

QList<LessonCardView *> ScheduleRowSet::allCards() const {
    QList<LessonCardView *> out;
    for (qsizetype i = 0; i < m_count; ++i)
        out += m_places.at(i)->cards();
    return out;
}

// Counts the waiting places too, so a view must look at a row's active state and not take each
// model row as visible. A valid parent has no children, as the list is flat.
int ScheduleRowSet::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_places.size()); }

QVariant ScheduleRowSet::data(const QModelIndex &index, int role) const {
    if (role != RowRole || !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    // The role hands out the row object itself. It stays the same while its contents change, so
    // updates reach a view through the row's own signals and not through dataChanged.
    return QVariant::fromValue<QObject *>(m_places.at(index.row()));
}

QHash<int, QByteArray> ScheduleRowSet::roleNames() const { return {{RowRole, "row"}}; }

} // namespace pylo::hub
