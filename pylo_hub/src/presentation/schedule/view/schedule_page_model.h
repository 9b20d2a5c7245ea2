#pragma once

#include <memory>

#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlListProperty>
#include <QStringList>
#include <QUrl>
#include <QVariantList>
#include <QtQmlIntegration>

#include "presentation/schedule/bloc/schedule_bloc.h"
#include "presentation/schedule/view/grid_day_view.h"
#include "presentation/schedule/view/schedule_page_content.h"
#include "presentation/schedule/view/schedule_rows.h"
#include "presentation/schedule/view/timeline_day_view.h"

namespace pylo::hub {

class ShellNavigation;
class SubgroupRegistryCubit;
class ThemeBloc;

// Everything the schedule page shows, from the frame's schedule holder, the interface
// preferences and the window's width: which content (and its identity), the navigator's and
// the day selector's texts, the banner, and the rows of the day or week list, the timelines or
// the grid's six columns. The page's only own state, the day-or-week mode, lives here too and
// starts as "day" for every new page. The page forwards its controls here; this sends the
// events to the holder and never creates or closes it.
class SchedulePageModel final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the schedule page's recipe")
    Q_PROPERTY(pylo::hub::ScheduleBloc *scheduleBloc READ scheduleBloc WRITE setScheduleBloc NOTIFY scheduleBlocChanged)
    Q_PROPERTY(double width READ width WRITE setWidth NOTIFY contentChanged)
    Q_PROPERTY(bool wide READ isWide NOTIFY contentChanged)
    Q_PROPERTY(Mode mode READ mode WRITE setMode NOTIFY contentChanged)
    Q_PROPERTY(ContentKind contentKind READ contentKind NOTIFY contentChanged)
    Q_PROPERTY(QString contentKey READ contentKey NOTIFY contentChanged)
    Q_PROPERTY(bool showChrome READ showChrome NOTIFY contentChanged)
    Q_PROPERTY(bool showModeMenu READ showModeMenu NOTIFY contentChanged)
    Q_PROPERTY(bool showDaySelector READ showDaySelector NOTIFY contentChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY contentChanged)
    Q_PROPERTY(bool isTeacher READ isTeacher NOTIFY contentChanged)
    Q_PROPERTY(QString weekLabel READ weekLabel NOTIFY contentChanged)
    Q_PROPERTY(QString weekRange READ weekRange NOTIFY contentChanged)
    Q_PROPERTY(int activeDayIndex READ activeDayIndex NOTIFY contentChanged)
    Q_PROPERTY(QStringList dayLabels READ dayLabels NOTIFY contentChanged)
    Q_PROPERTY(QVariantList dayHasLessons READ dayHasLessons NOTIFY contentChanged)
    Q_PROPERTY(bool isOffline READ isOffline NOTIFY contentChanged)
    Q_PROPERTY(bool showRestoredBanner READ showRestoredBanner NOTIFY contentChanged)
    Q_PROPERTY(bool weekHasLessons READ hasLessons NOTIFY contentChanged)
    Q_PROPERTY(bool isPlaceholder READ isPlaceholder NOTIFY contentChanged)
    // The day or week list (DayList, WeekList).
    Q_PROPERTY(pylo::hub::ScheduleRowSet *rows READ rows CONSTANT)
    // One per day shown as a timeline (DayTimeline: one; WeekTimeline: every day with lessons).
    Q_PROPERTY(QQmlListProperty<pylo::hub::TimelineDayView> timelines READ timelineList NOTIFY timelinesChanged)
    // The grid's six columns (Grid, when the week has lessons).
    Q_PROPERTY(QQmlListProperty<pylo::hub::GridDayView> gridDays READ gridDayList NOTIFY gridDaysChanged)

public:
    enum class Mode { Day, Week };
    Q_ENUM(Mode)
    enum class ContentKind {
        Skeleton,
        Grid,
        Error,
        Unconfigured,
        Placeholder,
        EmptyWeek,
        EmptyDay,
        DayList,
        DayTimeline,
        WeekList,
        WeekTimeline
    };
    Q_ENUM(ContentKind)

    struct Dependencies {
        std::shared_ptr<const ScheduleCardServices> services;
        std::shared_ptr<ThemeBloc> themeBloc;            // may be absent: the preferences' defaults
        std::shared_ptr<SubgroupRegistryCubit> registry; // may be absent: no registry
        std::shared_ptr<ShellNavigation> navigation;     // where "Выбрать режим" goes
    };
    explicit SchedulePageModel(Dependencies dependencies, QObject *parent = nullptr);
    ~SchedulePageModel() override;

    ScheduleBloc *scheduleBloc() const { return m_bloc.data(); }
    void setScheduleBloc(ScheduleBloc *bloc);
    double width() const { return m_width; }
    void setWidth(double width);
    bool isWide() const { return isWideSchedule(m_width); }
    Mode mode() const { return m_mode; }
    void setMode(Mode mode);

    ContentKind contentKind() const { return ContentKind(int(m_content.kind)); }
    QString contentKey() const { return m_content.key; }
    bool showChrome() const { return m_content.showChrome; }
    bool showModeMenu() const { return m_content.showModeMenu; }
    bool showDaySelector() const { return m_content.showDaySelector; }
    QString errorMessage() const { return m_content.errorMessage; }
    bool isTeacher() const { return commonOf(m_state).isTeacher; }
    QString weekLabel() const;
    QString weekRange() const;
    int activeDayIndex() const;
    QStringList dayLabels() const;
    QVariantList dayHasLessons() const;
    bool isOffline() const { return commonOf(m_state).isOffline; }
    bool showRestoredBanner() const { return commonOf(m_state).showRestoredBanner; }
    bool hasLessons() const;
    bool isPlaceholder() const;
    ScheduleRowSet *rows() const { return m_rows; }
    const QList<TimelineDayView *> &timelines() const { return m_timelines; }
    QQmlListProperty<TimelineDayView> timelineList();
    const QList<GridDayView *> &gridDays() const { return m_gridDays; }
    QQmlListProperty<GridDayView> gridDayList();
    const ScheduleState &shownState() const { return m_state; }

    // The page's controls.
    Q_INVOKABLE void previousWeek();
    Q_INVOKABLE void nextWeek();
    Q_INVOKABLE void selectDay(int index);
    Q_INVOKABLE void retry();
    Q_INVOKABLE void pullToRefresh();
    Q_INVOKABLE void refreshAfterSyncError();
    Q_INVOKABLE void chooseWorkMode();
    // The teacher sheet's view when this build has it, else an empty address (logged).
    Q_INVOKABLE QUrl teacherSheetSource() const;

signals:
    void scheduleBlocChanged();
    void contentChanged();
    void timelinesChanged();
    void gridDaysChanged();
    void syncErrorSnackRequested();
    // A week synced without an error since the snack bar was asked for: the page takes its
    // message down (if it is still on screen).
    void syncErrorSnackWithdrawn();
    // A teacher row was tapped; the page opens the teacher sheet for this raw teacher text.
    void teacherRequested(const QString &teacher);

private:
    void onStateChanged();
    void rebuild();
    void showList(const ScheduleLoaded &loaded, bool replace);
    void showTimelines(const ScheduleLoaded &loaded, bool replace);
    void showGrid(const ScheduleLoaded &loaded, bool replace);
    void clearTimelines();
    LessonCardOptions cardOptions() const;
    bool useTimeline() const;

    Dependencies m_deps;
    QPointer<ScheduleBloc> m_bloc;
    QMetaObject::Connection m_blocConnection;
    QMetaObject::Connection m_themeConnection;
    QMetaObject::Connection m_registryConnection;
    ScheduleState m_state;
    // The sync-error snack bar was asked for and not withdrawn since.
    bool m_syncSnackAsked = false;
    ScheduleContent m_content;
    double m_width = 0;
    Mode m_mode = Mode::Day;
    ScheduleRowSet *m_rows;
    QList<TimelineDayView *> m_timelines;
    QList<GridDayView *> m_gridDays;
};

} // namespace pylo::hub
