#pragma once

#include <atomic>
#include <memory>

#include <QCoreApplication>
#include <QDateTime>
#include <QList>

#include "domain/entities/lesson.h"
#include "domain/entities/schedule_week.h"
#include "presentation/schedule/view/lesson_card_content.h"
#include "presentation/schedule/view/schedule_card_services.h"
#include "utils/app_clock.h"

// What the schedule's view suites share: lessons on chosen days, an application clock whose
// "real now" the test sets, and a notification sink that lists what the cards asked for.
namespace schedule_view_test {

inline pylo::hub::Lesson lesson(const QString &date, const QString &time, qint64 number,
                                const QString &subject = QStringLiteral("Математический анализ (Лек)")) {
    pylo::hub::Lesson l;
    l.date = date;
    l.time = time;
    l.number = number;
    l.subject = subject;
    l.classroom = QStringLiteral("А-101");
    l.teacher = QStringLiteral("Иванов И. И.");
    l.teacherDisplayName = QStringLiteral("Иванов Иван Иванович");
    l.lessonType = QStringLiteral("Лекция");
    l.groups = {QStringLiteral("ИС-21")};
    return l;
}

// A clock whose real time is whatever the test put into `micros`.
struct TestClock {
    std::shared_ptr<std::atomic<qint64>> micros = std::make_shared<std::atomic<qint64>>(0);
    std::shared_ptr<pylo::core::AppClock> clock;

    explicit TestClock(const QDateTime &start) {
        set(start);
        auto source = micros;
        clock = std::make_shared<pylo::core::AppClock>(nullptr, [source] { return source->load(); });
    }
    void set(const QDateTime &at) { micros->store(pylo::core::AppClock::toMicros(at)); }
    // Moves real time and sends the tick every listener takes as its present moment.
    void tickAt(const QDateTime &at) {
        set(at);
        clock->reset(false);
        // The stream hands the tick over through the event loop.
        QCoreApplication::sendPostedEvents();
    }
};

class RecordingSink final : public pylo::hub::OngoingLessonNotifier::Sink {
public:
    QList<pylo::hub::OngoingPair> shown;
    int cancelled = 0;
    void show(const pylo::hub::OngoingPair &pair) override { shown.append(pair); }
    void cancel() override { ++cancelled; }
};

inline std::shared_ptr<pylo::hub::ScheduleCardServices> services(const TestClock &clock,
                                                                 std::shared_ptr<RecordingSink> sink) {
    auto s = std::make_shared<pylo::hub::ScheduleCardServices>();
    s->clock = clock.clock;
    s->notifications = std::move(sink);
    return s;
}

// Six days from Monday `monday` ("yyyy-MM-dd"), each with the given lessons' pairs.
inline pylo::hub::ScheduleWeek week(const QDate &monday, const QList<QList<qint64>> &pairsPerDay) {
    static const char *names[] = {"Пн", "Вт", "Ср", "Чт", "Пт", "Сб"};
    static const char *times[] = {"",           "08:00-09:35", "09:45-11:20", "11:30-13:05", "13:35-15:10", "15:20-16:55",
                                  "17:05-18:40"};
    pylo::hub::ScheduleWeek w;
    w.weekStart = monday.toString(Qt::ISODate);
    for (int d = 0; d < 6; ++d) {
        pylo::hub::ScheduleDay day;
        const QDate date = monday.addDays(d);
        day.date = date.toString(QStringLiteral("dd.MM.yyyy"));
        day.dayName = QString::fromUtf8(names[d]);
        for (qint64 pair : pairsPerDay.value(d))
            day.lessons.append(lesson(date.toString(Qt::ISODate), QString::fromLatin1(times[pair]), pair,
                                      QStringLiteral("Предмет %1 (Лек)").arg(pair)));
        w.days.append(day);
    }
    return w;
}

} // namespace schedule_view_test
