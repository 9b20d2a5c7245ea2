#pragma once

#include <memory>
#include <optional>

#include <QList>
#include <QObject>
#include <QQmlListProperty>
#include <QtQmlIntegration>

#include "domain/entities/schedule_day.h"
#include "presentation/schedule/view/break_card_view.h"
#include "presentation/schedule/view/lesson_card_view.h"

namespace pylo::hub {

// One row of a day's list, a week's list or a grid column, before it is shown: the lessons of
// one pair, a break, or (in the week list) the heading of a day. Rows are known by their key.
struct ScheduleRowSpec {
    enum class Kind { Group, Break, Heading };
    Kind kind = Kind::Group;
    QString key;
    QString heading;
    QList<Lesson> lessons;
    QList<bool> isNext; // per lesson: it is its day's next lesson
    std::optional<CoffeeBreakSlot> breakSlot;
    friend bool operator==(const ScheduleRowSpec &, const ScheduleRowSpec &) = default;
};

// The rows of one day from its display slots. `scope` names the list the rows go to: "day"
// (day_group_2, day_break_3_3), "week" (week_group_<date>_2, week_break_<date>_3) or "grid".
// The lesson at the day's `nextIndex` is marked as the next one.
QList<ScheduleRowSpec> dayRowSpecs(const ScheduleDay &day, const QString &scope, std::optional<qsizetype> nextIndex);

class ScheduleRow final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the schedule's row lists")
    // "group", "break" or "heading".
    Q_PROPERTY(QString kind READ kindText CONSTANT)
    Q_PROPERTY(QString key READ key CONSTANT)
    Q_PROPERTY(QString heading READ heading NOTIFY headingChanged)
    Q_PROPERTY(QQmlListProperty<pylo::hub::LessonCardView> cards READ cardList NOTIFY cardsChanged)
    Q_PROPERTY(pylo::hub::BreakCardView *breakCard READ breakCard CONSTANT)

public:
    ScheduleRow(std::shared_ptr<const ScheduleCardServices> services, const ScheduleRowSpec &spec,
                const LessonCardOptions &options, QObject *parent = nullptr);

    // The same key with new contents: cards are updated where the lesson count stays.
    void update(const ScheduleRowSpec &spec, const LessonCardOptions &options);
    // The row is being replaced: its cards stop (see LessonCardView::retire).
    void retire();

    ScheduleRowSpec::Kind kind() const { return m_kind; }
    QString kindText() const;
    QString key() const { return m_key; }
    QString heading() const { return m_heading; }
    const QList<LessonCardView *> &cards() const { return m_cards; }
    QQmlListProperty<LessonCardView> cardList();
    BreakCardView *breakCard() const { return m_break; }

signals:
    void headingChanged();
    void cardsChanged();
    void teacherRequested(const QString &teacher);

private:
    void makeCards(const ScheduleRowSpec &spec, const LessonCardOptions &options);

    std::shared_ptr<const ScheduleCardServices> m_services;
    ScheduleRowSpec::Kind m_kind;
    QString m_key;
    QString m_heading;
    QList<LessonCardView *> m_cards;
    BreakCardView *m_break = nullptr;
};

// A list of rows that updates in place: a new list with the same keys in the same order keeps
// every row, card and timer and only refreshes them; any other list replaces the rows, so the
// views built for them are made anew and their entry animations run again.
class ScheduleRowSet final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the schedule page's model")
    Q_PROPERTY(QQmlListProperty<pylo::hub::ScheduleRow> rows READ rowList NOTIFY rowsChanged)
    Q_PROPERTY(int count READ count NOTIFY rowsChanged)

public:
    explicit ScheduleRowSet(std::shared_ptr<const ScheduleCardServices> services, QObject *parent = nullptr);

    // Answers whether the rows were replaced.
    bool apply(const QList<ScheduleRowSpec> &specs, const LessonCardOptions &options, bool forceReplace = false);
    void clear();

    const QList<ScheduleRow *> &rows() const { return m_rows; }
    QQmlListProperty<ScheduleRow> rowList();
    int count() const { return int(m_rows.size()); }
    // Every card of every row, in order.
    QList<LessonCardView *> allCards() const;

signals:
    void rowsChanged();
    void teacherRequested(const QString &teacher);

private:
    std::shared_ptr<const ScheduleCardServices> m_services;
    QList<ScheduleRow *> m_rows;
};

} // namespace pylo::hub
