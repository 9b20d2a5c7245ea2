/*
 * Feeds one day into a column: the header texts are compared and signalled here, while the rows
 * are planned and handed to the row set, which does its own updating.
 */
#include "presentation/schedule/view/grid_day_view.h"

#include "presentation/schedule/view/schedule_view_texts.h"

namespace pylo::hub {

GridDayView::GridDayView(std::shared_ptr<const ScheduleCardServices> services, QObject *parent)
    : QObject(parent), m_rows(new ScheduleRowSet(std::move(services), this)) {}

void GridDayView::show(const ScheduleDay &day, std::optional<qsizetype> nextIndex, const LessonCardOptions &options,
                       bool newIdentity) {
    const QString date = gridHeaderDate(day.date);
    if (day.dayName != m_dayName || date != m_headerDate) {
        m_dayName = day.dayName;
        m_headerDate = date;
        emit headerChanged();
    }
    // Runs even when the header is unchanged, since the lessons, the next mark or the options may
    // still differ.
    m_rows->apply(dayRowPlans(day, QStringLiteral("grid"), nextIndex), options, newIdentity);
}

} // namespace pylo::hub
