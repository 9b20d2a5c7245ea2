#pragma once

#include <optional>

#include <QDateTime>
#include <QString>

#include "core/notifications/notification_service.h"
#include "data/services/subgroup_registry_service.h"
#include "domain/entities/lesson.h"
#include "presentation/schedule/view/schedule_view_texts.h"

namespace pylo::hub {

// The settings a lesson card reads besides its lesson.
struct LessonCardOptions {
    bool isTeacher = false;
    bool isNext = false;
    bool showFullTypeNames = false;
    bool mergeSubgroups = true;
    const SubgroupRegistry *registry = nullptr;
};

// What a lesson card and a timeline lesson card show of their lesson, apart from the moment.
struct LessonCardFace {
    QString subject;
    QString typeLabel;                     // empty: no type badge
    LessonType type = LessonType::unknown; // the badge's colour
    QString classroom;
    QString teacher;         // the raw teacher text the teacher sheet looks up
    QString teacherName;     // the display name
    QString teacherPhotoUrl; // empty: the account icon
    QString groupLine;       // teacher mode; empty: no line
    QString pairChip;        // "2 ПАРА"
    QString startTime;
    QString endTime;
    friend bool operator==(const LessonCardFace &, const LessonCardFace &) = default;
};
LessonCardFace describeLessonFace(const Lesson &lesson, const LessonCardOptions &options);

// What changes with the moment.
struct LessonCardLive {
    LessonStatus status = LessonStatus::Neutral;
    bool isRunning = false;
    bool isNext = false; // marked next and not started yet
    bool isFinished = false;
    QString remainingText;  // running: "До окончания: 41:07"
    QString startCountdown; // next: "Начнётся через 04:00", empty when two hours or more ahead
    bool startImminent = false;
    bool startSoon = false;
    double progress = 0.0; // running only, 0 to 1
    friend bool operator==(const LessonCardLive &, const LessonCardLive &) = default;
};
LessonCardLive describeLessonLive(const Lesson &lesson, const QDateTime &now, bool isNext);

// What the ongoing-lesson notification says about a running lesson: the countdown line with the
// end as written, today's end moment when it reads as "HH:MM", the full type label, the room,
// the subject without its type markers, the raw teacher and "<type> по <subject>".
OngoingPair ongoingPairOf(const Lesson &lesson, const QDateTime &now);

// The minute key of a moment, hours and minutes without leading zeros ("9:5").
QString notificationMinuteKey(const QDateTime &now);

// One card's share of the ongoing-lesson notification: it refreshes it once per minute of the
// given moments while its lesson runs and cancels it when the lesson stops running or the card
// goes away, but only if this card showed it.
class OngoingLessonNotifier {
public:
    class Sink {
    public:
        virtual ~Sink() = default;
        virtual void show(const OngoingPair &pair) = 0;
        virtual void cancel() = 0;
    };

    explicit OngoingLessonNotifier(std::shared_ptr<Sink> sink) : m_sink(std::move(sink)) {}
    ~OngoingLessonNotifier() { dispose(); }
    OngoingLessonNotifier(const OngoingLessonNotifier &) = delete;
    OngoingLessonNotifier &operator=(const OngoingLessonNotifier &) = delete;

    void update(const Lesson &lesson, const QDateTime &now, bool isRunning);
    void dispose();
    bool hasShown() const { return m_shown; }

private:
    std::shared_ptr<Sink> m_sink;
    std::optional<QString> m_lastMinute;
    bool m_shown = false;
};

} // namespace pylo::hub
