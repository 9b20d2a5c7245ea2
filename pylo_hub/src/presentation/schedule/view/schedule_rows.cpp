#include "presentation/schedule/view/schedule_rows.h"

#include "presentation/schedule/utils/timetable_slots.h"

namespace pylo::hub {

namespace {

template <typename T> QQmlListProperty<T> listOf(QObject *owner, QList<T *> *list) {
    return QQmlListProperty<T>(owner, list);
}

} // namespace

QList<ScheduleRowSpec> dayRowSpecs(const ScheduleDay &day, const QString &scope, std::optional<qsizetype> nextIndex) {
    QList<ScheduleRowSpec> out;
    const QString prefix = scope == QStringLiteral("week") ? QStringLiteral("week_%1_") + day.date + u'_'
                                                             : scope + QStringLiteral("_%1_");
    for (const ScheduleDisplaySlot &slot : buildScheduleDisplaySlots(day.lessons)) {
        ScheduleRowSpec spec;
        if (const auto *group = std::get_if<LessonGroupSlot>(&slot)) {
            spec.kind = ScheduleRowSpec::Kind::Group;
            spec.key = prefix.arg(QStringLiteral("group")) + QString::number(group->number);
            spec.lessons = group->lessons;
            // The slot keeps the day's order within a pair, so the n-th lesson of this pair is
            // the n-th lesson of the day with this number.
            for (qsizetype i = 0; i < day.lessons.size(); ++i)
                if (day.lessons.at(i).number == group->number)
                    spec.isNext.append(nextIndex == i);
        } else {
            const auto &pause = std::get<CoffeeBreakSlot>(slot);
            spec.kind = ScheduleRowSpec::Kind::Break;
            spec.key = prefix.arg(QStringLiteral("break")) + QString::number(pause.fromPair);
            if (scope != QStringLiteral("week"))
                spec.key += u'_' + QString::number(pause.toPair);
            spec.breakSlot = pause;
        }
        out.append(std::move(spec));
    }
    return out;
}

ScheduleRow::ScheduleRow(std::shared_ptr<const ScheduleCardServices> services, const ScheduleRowSpec &spec,
                         const LessonCardOptions &options, QObject *parent)
    : QObject(parent), m_services(std::move(services)), m_kind(spec.kind), m_key(spec.key), m_heading(spec.heading) {
    if (m_kind == ScheduleRowSpec::Kind::Break && spec.breakSlot)
        m_break = new BreakCardView(*spec.breakSlot, m_services->now(), this);
    makeCards(spec, options);
}

void ScheduleRow::makeCards(const ScheduleRowSpec &spec, const LessonCardOptions &options) {
    for (qsizetype i = 0; i < spec.lessons.size(); ++i) {
        LessonCardOptions own = options;
        own.isNext = spec.isNext.value(i, false);
        auto *card = new LessonCardView(m_services, spec.lessons.at(i), own, this);
        connect(card, &LessonCardView::teacherRequested, this, &ScheduleRow::teacherRequested);
        m_cards.append(card);
    }
}

void ScheduleRow::update(const ScheduleRowSpec &spec, const LessonCardOptions &options) {
    if (spec.heading != m_heading) {
        m_heading = spec.heading;
        emit headingChanged();
    }
    if (m_break && spec.breakSlot)
        m_break->update(*spec.breakSlot, m_services->now());
    if (spec.lessons.size() == m_cards.size()) {
        for (qsizetype i = 0; i < m_cards.size(); ++i) {
            LessonCardOptions own = options;
            own.isNext = spec.isNext.value(i, false);
            m_cards.at(i)->update(spec.lessons.at(i), own);
        }
        return;
    }
    const QList<LessonCardView *> old = std::exchange(m_cards, {});
    for (LessonCardView *card : old)
        card->retire();
    makeCards(spec, options);
    emit cardsChanged();
    for (LessonCardView *card : old)
        card->deleteLater();
}

void ScheduleRow::retire() {
    for (LessonCardView *card : m_cards)
        card->retire();
}

QString ScheduleRow::kindText() const {
    switch (m_kind) {
    case ScheduleRowSpec::Kind::Group:
        return QStringLiteral("group");
    case ScheduleRowSpec::Kind::Break:
        return QStringLiteral("break");
    case ScheduleRowSpec::Kind::Heading:
        break;
    }
    return QStringLiteral("heading");
}

QQmlListProperty<LessonCardView> ScheduleRow::cardList() { return listOf(this, &m_cards); }

ScheduleRowSet::ScheduleRowSet(std::shared_ptr<const ScheduleCardServices> services, QObject *parent)
    : QObject(parent), m_services(std::move(services)) {}

bool ScheduleRowSet::apply(const QList<ScheduleRowSpec> &specs, const LessonCardOptions &options, bool forceReplace) {
    bool sameKeys = !forceReplace && specs.size() == m_rows.size();
    for (qsizetype i = 0; sameKeys && i < specs.size(); ++i)
        sameKeys = specs.at(i).key == m_rows.at(i)->key() && specs.at(i).kind == m_rows.at(i)->kind();
    if (sameKeys) {
        for (qsizetype i = 0; i < specs.size(); ++i)
            m_rows.at(i)->update(specs.at(i), options);
        return false;
    }
    const QList<ScheduleRow *> old = std::exchange(m_rows, {});
    for (ScheduleRow *row : old)
        row->retire();
    for (const ScheduleRowSpec &spec : specs) {
        auto *row = new ScheduleRow(m_services, spec, options, this);
        connect(row, &ScheduleRow::teacherRequested, this, &ScheduleRowSet::teacherRequested);
        m_rows.append(row);
    }
    emit rowsChanged();
    // The views of the old rows go with this change; the rows follow once nothing reads them.
    for (ScheduleRow *row : old)
        row->deleteLater();
    return true;
}

void ScheduleRowSet::clear() {
    if (m_rows.isEmpty())
        return;
    const QList<ScheduleRow *> old = std::exchange(m_rows, {});
    for (ScheduleRow *row : old)
        row->retire();
    emit rowsChanged();
    for (ScheduleRow *row : old)
        row->deleteLater();
}

QQmlListProperty<ScheduleRow> ScheduleRowSet::rowList() { return listOf(this, &m_rows); }

QList<LessonCardView *> ScheduleRowSet::allCards() const {
    QList<LessonCardView *> out;
    for (ScheduleRow *row : m_rows)
        out += row->cards();
    return out;
}

} // namespace pylo::hub
