#pragma once

#include <memory>

#include <QAbstractListModel>
#include <QList>
#include <QObject>
#include <QtQmlIntegration>

#include "presentation/schedule/view/break_card_view.h"
#include "presentation/schedule/view/lesson_card_view.h"

namespace pylo::hub {

// One row of the timeline: a lesson with its time column, node and rail; a break; or the
// end-of-day tile.
class TimelineItem final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the timeline's model")
    Q_PROPERTY(Kind kind READ kind CONSTANT)
    Q_PROPERTY(QString key READ key CONSTANT)
    // The position of the slot the row belonged to when it entered: rows of one pair enter
    // together.
    Q_PROPERTY(int entryIndex READ entryIndex CONSTANT)
    Q_PROPERTY(pylo::hub::LessonCardView *card READ card CONSTANT)
    Q_PROPERTY(pylo::hub::BreakCardView *breakCard READ breakCard CONSTANT)
    Q_PROPERTY(QString startText READ startText NOTIFY changed)
    Q_PROPERTY(QString endText READ endText NOTIFY changed)
    Q_PROPERTY(bool isCurrent READ isCurrent NOTIFY changed)
    Q_PROPERTY(bool isPast READ isPast NOTIFY changed)
    Q_PROPERTY(bool isNext READ isNext NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    Q_PROPERTY(double progress READ progress NOTIFY changed)
    // How far the rail line reaches below the row: to the next node's centre.
    Q_PROPERTY(double lineExtension READ lineExtension NOTIFY changed)
    // The end-of-day tile: the last end time and whether the day is over.
    Q_PROPERTY(bool dayFinished READ dayFinished NOTIFY changed)

public:
    // A lesson with its time column, node and rail; a break; or the end-of-day tile.
    enum class Kind { Lesson, Break, End };
    Q_ENUM(Kind)

    TimelineItem(Kind kind, QString key, int entryIndex, QObject *parent = nullptr);

    Kind kind() const { return m_kind; }
    QString key() const { return m_key; }
    int entryIndex() const { return m_entryIndex; }
    LessonCardView *card() const { return m_card; }
    BreakCardView *breakCard() const { return m_break; }
    QString startText() const { return m_startText; }
    QString endText() const { return m_endText; }
    bool isCurrent() const { return m_current; }
    bool isPast() const { return m_past; }
    bool isNext() const { return m_next; }
    QString subtitle() const { return m_subtitle; }
    double progress() const { return m_progress; }
    double lineExtension() const { return m_lineExtension; }
    bool dayFinished() const { return m_dayFinished; }

    struct Look {
        QString startText;
        QString endText;
        bool current = false;
        bool past = false;
        bool next = false;
        QString subtitle;
        double progress = 0.0;
        double lineExtension = 21.0;
        bool dayFinished = false;
        friend bool operator==(const Look &, const Look &) = default;
    };
    void setLook(const Look &look);
    void setCard(LessonCardView *card) { m_card = card; }
    void setBreakCard(BreakCardView *card) { m_break = card; }

signals:
    void changed();

private:
    Kind m_kind;
    QString m_key;
    int m_entryIndex = 0;
    LessonCardView *m_card = nullptr;
    BreakCardView *m_break = nullptr;
    QString m_startText;
    QString m_endText;
    bool m_current = false;
    bool m_past = false;
    bool m_next = false;
    QString m_subtitle;
    double m_progress = 0.0;
    double m_lineExtension = 21.0;
    bool m_dayFinished = false;
};

// One day as a timeline: a list of its rows (role "item"), redrawn with every tick of the
// application clock (statuses, badges, progress, the end-of-day tile), and the row to bring into
// view (the running lesson, else the next one of today), asked for again whenever the day gets a
// different lesson list. A different list keeps the rows whose keys it still has (their views
// and cards stay: nothing enters again, a running lesson's notification is not shown anew),
// drops the rows it no longer has and adds its new ones, which enter.
class TimelineDayView final : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the schedule page's model")
    Q_PROPERTY(QString heading READ heading CONSTANT)
    // The row to scroll to, -1 for none; read after `scrollRequested`.
    Q_PROPERTY(int scrollTargetIndex READ scrollTargetIndex NOTIFY changed)

public:
    enum Role { ItemRole = Qt::UserRole + 1 };

    TimelineDayView(std::shared_ptr<const ScheduleCardServices> services, QString heading, const QList<Lesson> &lessons,
                    const LessonCardOptions &options, QObject *parent = nullptr);
    ~TimelineDayView() override;

    void setLessons(const QList<Lesson> &lessons, const LessonCardOptions &options);
    void setNow(const QDateTime &now);
    void retire();

    QString heading() const { return m_heading; }
    const QList<TimelineItem *> &items() const { return m_items; }
    int scrollTargetIndex() const { return m_scrollTarget; }
    const QList<Lesson> &lessons() const { return m_lessons; }

    // The view scrolled to its target: no more scrolling until the lesson list changes.
    Q_INVOKABLE void markScrolled() { m_scrolled = true; }
    Q_INVOKABLE bool wantsScroll() const { return !m_scrolled && m_scrollTarget >= 0; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void changed();
    // A new lesson list: the view scrolls to its target after its next frame.
    void scrollRequested();
    void teacherRequested(const QString &teacher);

private:
    // Brings the rows to the display slots of the lesson list, keeping those whose keys stay.
    void rebuild();
    void refresh();

    std::shared_ptr<const ScheduleCardServices> m_services;
    QString m_heading;
    QList<Lesson> m_lessons;
    LessonCardOptions m_options;
    QDateTime m_now;
    QList<TimelineItem *> m_items;
    // Per item: the lesson's position in the day's list, -1 for breaks and the end tile.
    QList<qsizetype> m_positions;
    int m_scrollTarget = -1;
    bool m_scrolled = false;
    core::Subscription m_ticks;
};

} // namespace pylo::hub
