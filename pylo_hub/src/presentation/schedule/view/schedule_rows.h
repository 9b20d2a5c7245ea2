#pragma once

#include <memory>
#include <optional>

#include <QAbstractListModel>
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
struct ScheduleRowPlan {
    enum class Kind { Group, Break, Heading };
    Kind kind = Kind::Group;
    QString key;
    QString heading;
    QList<Lesson> lessons;
    QList<bool> isNext; // per lesson: it is its day's next lesson
    std::optional<CoffeeBreakSlot> breakSlot;
    friend bool operator==(const ScheduleRowPlan &, const ScheduleRowPlan &) = default;
};

// The rows of one day from its display slots. `scope` names the list the rows go to: "day"
// (day_group_2, day_break_3_3), "week" (week_group_<date>_2, week_break_<date>_3) or "grid".
// The lesson at the day's `nextIndex` is marked as the next one.
QList<ScheduleRowPlan> dayRowPlans(const ScheduleDay &day, const QString &scope, std::optional<qsizetype> nextIndex);

// One place of a row list. It shows whatever row the list puts there (a pair, a break or a
// heading) and keeps the card objects of what it showed, so that a new list reuses them instead
// of making new ones; a place beyond the list's current length waits, inactive, for a longer
// list. Its cards and break card are made the first time the place needs them.
class ScheduleRow final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the schedule's row lists")
    // "group", "break" or "heading".
    Q_PROPERTY(QString kind READ kindText NOTIFY kindChanged)
    Q_PROPERTY(QString key READ key NOTIFY keyChanged)
    // Shown in its list; false while the place waits for reuse.
    Q_PROPERTY(bool active READ isActive NOTIFY activeChanged)
    Q_PROPERTY(QString heading READ heading NOTIFY headingChanged)
    // Every card the place has made; the first `cardCount` show the pair's lessons.
    Q_PROPERTY(QQmlListProperty<pylo::hub::LessonCardView> cards READ cardList NOTIFY cardsChanged)
    Q_PROPERTY(int cardCount READ cardCount NOTIFY cardCountChanged)
    Q_PROPERTY(pylo::hub::BreakCardView *breakCard READ breakCard NOTIFY breakCardChanged)

public:
    ScheduleRow(std::shared_ptr<const ScheduleCardServices> services, QObject *parent = nullptr);

    // Shows this row: the same key updates the cards in place (they keep their beat and
    // notification minute); a retired place takes the row with its reused cards.
    void show(const ScheduleRowPlan &plan, const LessonCardOptions &options);
    // The place's row is being replaced: its cards stop (see LessonCardView::retire).
    void retire();
    // The place waits for reuse: retired, without a key, hidden.
    void release();

    ScheduleRowPlan::Kind kind() const { return m_kind; }
    QString kindText() const;
    QString key() const { return m_key; }
    bool isActive() const { return m_active; }
    QString heading() const { return m_heading; }
    // The cards that show the pair's lessons.
    QList<LessonCardView *> cards() const { return m_cards.first(m_cardCount); }
    QQmlListProperty<LessonCardView> cardList();
    int cardCount() const { return int(m_cardCount); }
    BreakCardView *breakCard() const { return m_break; }

signals:
    void kindChanged();
    void keyChanged();
    void activeChanged();
    void headingChanged();
    void cardsChanged();
    void cardCountChanged();
    void breakCardChanged();
    void teacherRequested(const QString &teacher);

private:
    std::shared_ptr<const ScheduleCardServices> m_services;
    ScheduleRowPlan::Kind m_kind = ScheduleRowPlan::Kind::Group;
    QString m_key;
    bool m_active = false;
    QString m_heading;
    QList<LessonCardView *> m_cards;
    qsizetype m_cardCount = 0;
    BreakCardView *m_break = nullptr;
};

// A list of rows over a pool of places that only grows. A new list with the same keys in the
// same order updates every row in place; any other list is a new identity: every place is
// retired and takes the new list's row at its position (`rowsChanged` tells the views, whose
// entry animations run again), new places are added only when the list is longer than any
// before, and places beyond its length wait, hidden. The model's rows are the places (role
// "row"), so a view made for a place stays with it and never has to be made again.
class ScheduleRowSet final : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the schedule page's model")
    // How many places show a row.
    Q_PROPERTY(int count READ count NOTIFY rowsChanged)

public:
    enum Role { RowRole = Qt::UserRole + 1 };
    explicit ScheduleRowSet(std::shared_ptr<const ScheduleCardServices> services, QObject *parent = nullptr);

    // Answers whether the rows were replaced.
    bool apply(const QList<ScheduleRowPlan> &plans, const LessonCardOptions &options, bool forceReplace = false);
    void clear();

    // The places that show a row, in order.
    QList<ScheduleRow *> rows() const { return m_places.first(m_count); }
    int count() const { return int(m_count); }
    // Every card of every row, in order.
    QList<LessonCardView *> allCards() const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    // The list took a new identity (or was cleared).
    void rowsChanged();
    void teacherRequested(const QString &teacher);

private:
    std::shared_ptr<const ScheduleCardServices> m_services;
    QList<ScheduleRow *> m_places;
    qsizetype m_count = 0;
};

} // namespace pylo::hub
