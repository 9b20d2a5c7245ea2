/*
 * Keeps a copy of the bloc's state and turns it, with the width, mode and preferences, into the
 * rows, timelines or grid columns the page binds to. State changes enter through onStateChanged,
 * the other inputs through their setters or connections, and they meet in rebuild, which describes
 * the content anew, fills the one view family that fits and stops the others. User actions go the
 * opposite way, to the bloc, and come back as a new state. Views are reused while the content's
 * kind and key stay the same.
 */
#include "presentation/schedule/view/schedule_page_model.h"

#include <QFile>

#include "presentation/schedule/bloc/subgroup_registry_cubit.h"
#include "presentation/schedule/utils/lesson_status.h"
#include "presentation/schedule/utils/timetable_slots.h"
#include "presentation/schedule/view/schedule_view_texts.h"
#include "presentation/shell/view/shell_navigation.h"
#include "presentation/theme/bloc/theme_bloc.h"

namespace pylo::hub {

namespace {

constexpr int kWeekDays = 6;
// The teacher sheet is its own view of this module; a build without it opens nothing.
const QString kTeacherSheetResource = QStringLiteral(":/Pylo/Hub/qml/schedule/TeacherSheet.qml");

// The member list is emptied before the first view is retired, so code reached from retire() finds
// no half-retired list. Deletion waits for the event loop because QML may still hold the views
// until it has handled timelinesChanged.
template <typename T> void retireAll(QList<T *> &views) {
    for (T *view : std::exchange(views, {})) {
        view->retire();
        view->deleteLater();
    }
}

} // namespace

// m_rows is built from m_deps, not from the moved-from parameter, which relies on m_deps being
// declared first. The constructor only describes the content; rows are not filled until rebuild()
// runs.
SchedulePageModel::SchedulePageModel(Dependencies dependencies, QObject *parent)
    : QObject(parent), m_deps(std::move(dependencies)), m_rows(new ScheduleRowSet(m_deps.services, this)) {
    connect(m_rows, &ScheduleRowSet::teacherRequested, this, &SchedulePageModel::teacherRequested);
    if (m_deps.themeBloc)
        m_themeConnection =
            connect(m_deps.themeBloc.get(), &core::StateHolderBase::stateChanged, this, &SchedulePageModel::rebuild);
    if (m_deps.registry)
        m_registryConnection =
            connect(m_deps.registry.get(), &core::StateHolderBase::stateChanged, this, &SchedulePageModel::rebuild);
    m_content = describeScheduleContent(m_state, ScheduleMode(int(m_mode)), isWide(), useTimeline());
}

// The child views are deleted by QObject's destructor, after this class's members are gone.
// Cutting the connections and stopping the cards here means no state change can reach rebuild()
// and no card keeps running in between.
SchedulePageModel::~SchedulePageModel() {
    disconnect(m_themeConnection);
    disconnect(m_registryConnection);
    disconnect(m_blocConnection);
    m_rows->clear();
    for (GridDayView *day : m_gridDays)
        day->rows()->clear();
    for (TimelineDayView *timeline : m_timelines)
        timeline->retire();
}

// The new bloc's state is taken over at once instead of waiting for its next change, so a bloc
// that is already loaded shows immediately. A null bloc puts the page back to a default-made
// state.
void SchedulePageModel::setScheduleBloc(ScheduleBloc *bloc) {
    if (bloc == m_bloc)
        return;
    disconnect(m_blocConnection);
    m_bloc = bloc;
    if (bloc)
        m_blocConnection = connect(bloc, &core::StateHolderBase::stateChanged, this, &SchedulePageModel::onStateChanged);
    emit scheduleBlocChanged();
    onStateChanged();
}

void SchedulePageModel::setWidth(double width) {
    if (width == m_width)
        return;
    // Only crossing the grid's threshold changes the content: 700 to 800 just announces the new
    // width, while 839 to 840 rebuilds.
    const bool wasWide = isWide();
    m_width = width;
    if (wasWide != isWide())
        rebuild();
    else
        emit contentChanged();
}

void SchedulePageModel::setMode(Mode mode) {
    if (mode == m_mode)
        return;
    m_mode = mode;
    rebuild();
}

void SchedulePageModel::onStateChanged() {
    // Copied before m_state is overwritten, because the snack bar decision needs both states.
    const ScheduleState previous = m_state;
    m_state = m_bloc ? m_bloc->state() : ScheduleState{};
    if (shouldShowSyncSnack(previous, m_state)) {
        m_syncSnackAsked = true;
        // The snack signals go out before rebuild(), so a listener that reads the content at this
        // point still sees the previous one.
        emit syncErrorSnackRequested();
    } else if (m_syncSnackAsked && syncErrorMended(m_state)) {
        // Clearing the flag makes the withdrawal go out once per request, not again with every
        // later state that has no error.
        m_syncSnackAsked = false;
        emit syncErrorSnackWithdrawn();
    }
    rebuild();
}

bool SchedulePageModel::useTimeline() const { return m_deps.themeBloc && m_deps.themeBloc->useTimelineSchedule(); }

LessonCardOptions SchedulePageModel::cardOptions() const {
    LessonCardOptions options;
    options.isTeacher = commonOf(m_state).isTeacher;
    if (m_deps.themeBloc) {
        options.showFullTypeNames = m_deps.themeBloc->showFullLessonTypeNames();
        options.mergeSubgroups = m_deps.themeBloc->mergeTeacherSubgroups();
    }
    // The options point into the cubit's current state instead of copying the registry, so they
    // must not be used after that state changes. The registry connection runs rebuild() on such a
    // change, which passes a fresh pointer to the views on show.
    if (m_deps.registry)
        if (const auto *loaded = std::get_if<SubgroupRegistryLoaded>(&m_deps.registry->state()))
            options.registry = &loaded->registry;
    return options;
}

// The comparison with the old content has to come before m_content is overwritten. contentChanged
// is emitted last, so a page reacting to a new kind finds the matching rows, timelines or columns
// already filled.
void SchedulePageModel::rebuild() {
    const ScheduleContent next = describeScheduleContent(m_state, ScheduleMode(int(m_mode)), isWide(), useTimeline());
    const bool replace = next.kind != m_content.kind || next.key != m_content.key;
    m_content = next;
    const auto *loaded = std::get_if<ScheduleLoaded>(&m_state);
    const ScheduleContentKind kind = m_content.kind;
    const bool listed = kind == ScheduleContentKind::DayList || kind == ScheduleContentKind::WeekList;
    const bool timeline = kind == ScheduleContentKind::DayTimeline || kind == ScheduleContentKind::WeekTimeline;
    if (loaded && listed)
        showList(*loaded, replace);
    else
        m_rows->clear();
    if (loaded && timeline) {
        showTimelines(*loaded, replace);
    } else if (!m_timelines.isEmpty()) {
        retireAll(m_timelines);
        emit timelinesChanged();
    }
    if (loaded && kind == ScheduleContentKind::Grid) {
        showGrid(*loaded, replace);
    } else {
        // The columns themselves stay for the next time the grid is shown; only their rows are
        // cleared, which stops their cards.
        for (GridDayView *day : m_gridDays)
            day->rows()->clear();
    }
    emit contentChanged();
}

void SchedulePageModel::showList(const ScheduleLoaded &loaded, bool replace) {
    // Read once, so the next lesson of each day is judged at the same moment.
    const QDateTime now = m_deps.services->now();
    QList<ScheduleRowPlan> plans;
    if (m_content.kind == ScheduleContentKind::DayList) {
        const ScheduleDay day = loaded.activeDay();
        plans = dayRowPlans(day, QStringLiteral("day"), findNextLessonIndex(day.lessons, now));
    } else {
        for (const ScheduleDay &day : loaded.week.days) {
            if (day.lessons.isEmpty())
                continue;
            ScheduleRowPlan heading;
            heading.kind = ScheduleRowPlan::Kind::Heading;
            // The date keeps the headings' keys apart within one list, and lets a heading be
            // recognised when the week is updated in place.
            heading.key = QStringLiteral("week_heading_") + day.date;
            heading.heading = day.date;
            plans.append(heading);
            plans += dayRowPlans(day, QStringLiteral("week"), findNextLessonIndex(day.lessons, now));
        }
    }
    m_rows->apply(plans, cardOptions(), replace);
}

void SchedulePageModel::showTimelines(const ScheduleLoaded &loaded, bool replace) {
    QList<ScheduleDay> days;
    if (m_content.kind == ScheduleContentKind::DayTimeline) {
        days.append(loaded.activeDay());
        // The list holds a copy of the day, so the date in m_state stays intact.
        days.last().date.clear(); // one day needs no heading
    } else {
        for (const ScheduleDay &day : loaded.week.days)
            if (!day.lessons.isEmpty())
                days.append(day);
    }
    const LessonCardOptions options = cardOptions();
    if (!replace && days.size() == m_timelines.size()) {
        for (qsizetype i = 0; i < days.size(); ++i)
            m_timelines.at(i)->setLessons(days.at(i).lessons, options);
        // The list still holds the same objects, so there is no timelinesChanged and QML keeps its
        // delegates.
        return;
    }
    // With a new identity or another number of days, say four days with lessons becoming five, all
    // timelines are made anew.
    retireAll(m_timelines);
    for (const ScheduleDay &day : days) {
        auto *timeline = new TimelineDayView(m_deps.services, day.date, day.lessons, options, this);
        connect(timeline, &TimelineDayView::teacherRequested, this, &SchedulePageModel::teacherRequested);
        m_timelines.append(timeline);
    }
    emit timelinesChanged();
}

void SchedulePageModel::showGrid(const ScheduleLoaded &loaded, bool replace) {
    // Made with the first grid and kept as long as the model lives. gridDaysChanged is emitted
    // before the columns are filled, so their rows arrive through the columns' own signals.
    if (m_gridDays.isEmpty()) {
        for (int i = 0; i < kWeekDays; ++i) {
            auto *day = new GridDayView(m_deps.services, this);
            connect(day->rows(), &ScheduleRowSet::teacherRequested, this, &SchedulePageModel::teacherRequested);
            m_gridDays.append(day);
        }
        emit gridDaysChanged();
    }
    const QDateTime now = m_deps.services->now();
    const LessonCardOptions options = cardOptions();
    for (int i = 0; i < kWeekDays; ++i) {
        // value() yields an empty day when the week has fewer than six, so with five days the last
        // column is shown empty rather than read out of range.
        const ScheduleDay day = loaded.week.days.value(i);
        m_gridDays.at(i)->show(day, findNextLessonIndex(day.lessons, now), options, replace);
    }
}

// The qualified name is needed because the member function hides the free function of the same
// name.
QString SchedulePageModel::weekLabel() const { return pylo::hub::weekLabel(commonOf(m_state).weekOffset); }

QString SchedulePageModel::weekRange() const {
    const auto *loaded = std::get_if<ScheduleLoaded>(&m_state);
    return loaded ? weekRangeText(loaded->week.weekStart) : QString();
}

int SchedulePageModel::activeDayIndex() const {
    const auto *loaded = std::get_if<ScheduleLoaded>(&m_state);
    // -1 stands for no day while no week is loaded.
    return loaded ? loaded->activeDayIndex : -1;
}

// The list has six entries in every state, with an empty text for a missing day, so an index means
// the same day here and in dayHasLessons().
QStringList SchedulePageModel::dayLabels() const {
    QStringList labels;
    const auto *loaded = std::get_if<ScheduleLoaded>(&m_state);
    for (int i = 0; i < kWeekDays; ++i)
        labels.append(loaded && i < loaded->week.days.size() ? dayTileLabel(loaded->week.days.at(i).date) : QString());
    return labels;
}

QVariantList SchedulePageModel::dayHasLessons() const {
    QVariantList flags;
    const auto *loaded = std::get_if<ScheduleLoaded>(&m_state);
    for (int i = 0; i < kWeekDays; ++i)
        flags.append(loaded && i < loaded->week.days.size() && !loaded->week.days.at(i).lessons.isEmpty());
    return flags;
}

bool SchedulePageModel::hasLessons() const {
    const auto *loaded = std::get_if<ScheduleLoaded>(&m_state);
    return loaded && weekHasLessons(loaded->week);
}

bool SchedulePageModel::isPlaceholder() const {
    const auto *loaded = std::get_if<ScheduleLoaded>(&m_state);
    return loaded && loaded->isPlaceholder;
}

QQmlListProperty<TimelineDayView> SchedulePageModel::timelineList() {
    // Wraps the member list by pointer, so QML reads its current content and has to be told of
    // changes through timelinesChanged.
    return QQmlListProperty<TimelineDayView>(this, &m_timelines);
}

QQmlListProperty<GridDayView> SchedulePageModel::gridDayList() { return QQmlListProperty<GridDayView>(this, &m_gridDays); }

void SchedulePageModel::previousWeek() {
    if (m_bloc)
        m_bloc->changeWeekOffset(-1);
}

void SchedulePageModel::nextWeek() {
    if (m_bloc)
        m_bloc->changeWeekOffset(1);
}

void SchedulePageModel::selectDay(int index) {
    if (m_bloc)
        m_bloc->changeDay(index);
}

void SchedulePageModel::retry() {
    // The offset comes from the shown state, so a retry after a failure two weeks ahead asks for
    // that week and not the current one.
    if (m_bloc)
        m_bloc->loadWeek(commonOf(m_state).weekOffset, false);
}

void SchedulePageModel::pullToRefresh() { retry(); }

void SchedulePageModel::refreshAfterSyncError() {
    if (m_bloc)
        m_bloc->refresh();
}

void SchedulePageModel::chooseWorkMode() {
    if (m_deps.navigation)
        m_deps.navigation->push(QStringLiteral("/workmode"));
}

QUrl SchedulePageModel::teacherSheetSource() const {
    if (!QFile::exists(kTeacherSheetResource)) {
        qCInfo(scheduleViewLog) << "This build has no teacher sheet; the tap opens nothing";
        return {};
    }
    // QFile takes the resource path as ":/…", while a QUrl needs the scheme in front; joining
    // "qrc" and ":/Pylo/…" gives "qrc:/Pylo/…".
    return QUrl(QStringLiteral("qrc") + kTeacherSheetResource);
}

} // namespace pylo::hub
