#pragma once

#include <memory>

#include <QLoggingCategory>

#include "domain/repositories/schedule_repository.h"
#include "domain/repositories/settings_repository.h"
#include "domain/repositories/teacher_repository.h"
#include "platform/log_channels.h"

namespace pylo::hub {

// "PYLO_HUB_WEEK": the timetable week, from this use case up to the schedule tab's state holder.
inline const QLoggingCategory &weekLog() { return core::logChannel(QStringLiteral("PYLO_HUB_WEEK")); }

// The schedule screen's one entry into the data layer: the work mode decides whether the week is
// a group's or a teacher's; lessons get their teacher's full name and photo from the teacher list.
class GetWeekScheduleUseCase {
public:
    static inline const QString kNotConfigured = QStringLiteral("Режим работы не настроен.");
    static inline const QString kStudentMisconfigured = QStringLiteral("Режим работы студента настроен некорректно.");
    static inline const QString kTeacherMisconfigured =
        QStringLiteral("Режим работы преподавателя настроен некорректно. Введите ФИО.");

    GetWeekScheduleUseCase(std::shared_ptr<ScheduleRepository> schedule, std::shared_ptr<TeacherRepository> teachers,
                           std::shared_ptr<SettingsRepository> settings);

    // Where the work mode comes from: the settings that follow the user (the server's when online,
    // which costs a request per setting) or only what this computer stored.
    enum class SettingsSource { followed, stored };

    // The stored week of the work mode; a week never stored is a failure.
    QCoro::Task<core::Result<ScheduleWeek>> get(qint64 weekOffset, SettingsSource source = SettingsSource::followed);
    QCoro::Task<core::Result<core::Unit>> sync(qint64 weekOffset);
    QCoro::Task<core::Result<core::Unit>> syncQuiet(qint64 weekOffset);
    // The work mode is resolved once, at the call; a misconfigured mode is one value and the end.
    // Each stored week is enriched in order, one at a time; a malformed week is an
    // error event and the stream stays open.
    core::Stream<core::Result<ScheduleWeek>> watch(qint64 weekOffset);

    // The week with each lesson's teacher display name and photo taken from the matching card
    // (a later card with the same key wins); unchanged without cards.
    static ScheduleWeek enrichWeek(const ScheduleWeek &week, const QList<TeacherInfo> &teachers);

    struct Deps {
        std::shared_ptr<ScheduleRepository> schedule;
        std::shared_ptr<TeacherRepository> teachers;
        std::shared_ptr<SettingsRepository> settings;
    };

private:
    QCoro::Task<core::Result<core::Unit>> syncInternal(qint64 weekOffset, bool skipRetry);

    Deps m_deps;
};

} // namespace pylo::hub
