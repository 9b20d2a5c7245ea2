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

struct ScheduleRowPlan;

// One place of a row list. It shows whatever row the list puts there (a pair, a break or a
// heading) and keeps the card objects of what it showed, so that a new list reuses them instead
// of making new ones; a place beyond the list's current length waits, inactive, for a longer
// list. Its cards and break card are made the first time the place needs them.
class ScheduleRow final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the schedule's row lists")
    Q_PROPERTY(Kind kind READ kind NOTIFY kindChanged)
    Q_PROPERTY(QString key READ key NOTIFY keyChanged)
    // Shown in its list; false while the place waits for reuse.
    Q_PROPERTY(bool active READ isActive NOTIFY activeChanged)
    Q_PROPERTY(QString heading READ heading NOTIFY headingChanged)
    // Every card the place has made; the first `cardCount` show the pair's lessons.
    Q_PROPERTY(QQmlListProperty<pylo::hub::LessonCardView> cards READ cardList NOTIFY cardsChanged)
    Q_PROPERTY(int cardCount READ cardCount NOTIFY cardCountChanged)
    Q_PROPERTY(pylo::hub::BreakCardView *breakCard READ breakCard NOTIFY breakCardChanged)

public:
    // The lessons of one pair, a break, or (in the week list) the heading of a day.
    enum class Kind { Group, Break, Heading };
    Q_ENUM(Kind)

    ScheduleRow(std::shared_ptr<const ScheduleCardServices> services, QObject *parent = nullptr);

    // Shows this row: the same key updates the cards in place (they keep their beat and
    // notification minute); a retired place takes the row with its reused cards.
    void show(const ScheduleRowPlan &plan, const LessonCardOptions &options);
    // The place's row is being replaced: its cards stop (see LessonCardView::retire).
    void retire();
    // The place waits for reuse: retired, without a key, hidden.
    void release();

    Kind kind() const { return m_kind; }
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
    // The row shown here has just entered its list: its view runs the entry animation.
    void entered();
    void teacherRequested(const QString &teacher);

private:
    std::shared_ptr<const ScheduleCardServices> m_services;
    Kind m_kind = Kind::Group;
    QString m_key;
    bool m_active = false;
    QString m_heading;
    QList<LessonCardView *> m_cards;
    qsizetype m_cardCount = 0;
    BreakCardView *m_break = nullptr;
};

// One row of a day's list, a week's list or a grid column, before it is shown. Rows are known
// by their key.
struct ScheduleRowPlan {
    using Kind = ScheduleRow::Kind;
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

// A list of rows over a pool of places that only grows. The model's rows are the places (role
// "row"), so a view made for a place stays with it and never has to be made again.
//
// A new list of the same identity (a sync that brings the shown day or week again) keeps every
// row whose key it still has: its place, view and cards stay and move to the row's new position
// (the cards keep their beat and notification minute, nothing enters again); the rows it no
// longer has go, and its new rows take the places that wait, those that last showed the same
// kind first, and enter. A list of a new identity (another day, week, kind or mode) retires
// every place and hands the places its rows in order, and every row enters. New places are added
// only when no place waits; places beyond the list's length wait, hidden.
class ScheduleRowSet final : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the schedule page's model")
    // How many places show a row.
    Q_PROPERTY(int count READ count NOTIFY rowsChanged)

public:
    enum Role { RowRole = Qt::UserRole + 1 };
    explicit ScheduleRowSet(std::shared_ptr<const ScheduleCardServices> services, QObject *parent = nullptr);

    // `newIdentity`: the list replaces what was shown. Answers whether a row entered or left.
    bool apply(const QList<ScheduleRowPlan> &plans, const LessonCardOptions &options, bool newIdentity = false);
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
    // A row entered or left the list (or the list was cleared).
    void rowsChanged();
    void teacherRequested(const QString &teacher);

private:
    bool replaceRows(const QList<ScheduleRowPlan> &plans, const LessonCardOptions &options);
    bool mergeRows(const QList<ScheduleRowPlan> &plans, const LessonCardOptions &options);
    ScheduleRow *makePlace();

    std::shared_ptr<const ScheduleCardServices> m_services;
    QList<ScheduleRow *> m_places;
    qsizetype m_count = 0;
};

} // namespace pylo::hub
