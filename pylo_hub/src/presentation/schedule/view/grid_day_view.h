#pragma once

#include <QObject>
#include <QtQmlIntegration>

#include "presentation/schedule/view/schedule_rows.h"

namespace pylo::hub {

// One column of the desktop grid: the day's short name, its date as the header writes it, and
// its rows (empty: "Пар нет").
class GridDayView final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the schedule page's model")
    Q_PROPERTY(QString dayName READ dayName NOTIFY headerChanged)
    Q_PROPERTY(QString headerDate READ headerDate NOTIFY headerChanged)
    Q_PROPERTY(pylo::hub::ScheduleRowSet *rows READ rows CONSTANT)

public:
    GridDayView(std::shared_ptr<const ScheduleCardServices> services, QObject *parent = nullptr);

    // `newIdentity`: another week than the one shown (see ScheduleRowSet::apply).
    void show(const ScheduleDay &day, std::optional<qsizetype> nextIndex, const LessonCardOptions &options,
              bool newIdentity);

    QString dayName() const { return m_dayName; }
    QString headerDate() const { return m_headerDate; }
    ScheduleRowSet *rows() const { return m_rows; }

signals:
    void headerChanged();

private:
    QString m_dayName;
    QString m_headerDate;
    ScheduleRowSet *m_rows;
};

} // namespace pylo::hub
