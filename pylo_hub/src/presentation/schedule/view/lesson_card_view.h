#pragma once

#include <memory>
#include <optional>

#include <QObject>
#include <QtQmlIntegration>

#include "presentation/schedule/view/lesson_card_content.h"
#include "presentation/schedule/view/schedule_card_services.h"

namespace pylo::hub {

// One lesson as a card shows it, live: its moment follows every tick of the application clock
// and, for a lesson of today, the page's 1 s beat (both through the page's one shared ticker);
// while the lesson runs it refreshes the ongoing-lesson notification once a minute and removes it
// when the lesson ends or the card goes. The lesson list that holds the card creates it, updates
// it in place when a new state brings the same row, and hands it another lesson when the row's
// place shows another one, so no view is made anew for a new week. Every property has its own
// change signal, emitted only when its value changes: a second of a running lesson touches its
// countdown and progress and nothing else.
class LessonCardView final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the schedule's row lists")
    Q_PROPERTY(QString subject READ subject NOTIFY subjectChanged)
    Q_PROPERTY(QString typeLabel READ typeLabel NOTIFY typeLabelChanged)
    // A LessonType, for LessonTypeColors.
    Q_PROPERTY(int lessonType READ lessonType NOTIFY lessonTypeChanged)
    Q_PROPERTY(QString classroom READ classroom NOTIFY classroomChanged)
    Q_PROPERTY(QString teacherName READ teacherName NOTIFY teacherNameChanged)
    Q_PROPERTY(QString teacherPhotoUrl READ teacherPhotoUrl NOTIFY teacherPhotoUrlChanged)
    Q_PROPERTY(QString groupLine READ groupLine NOTIFY groupLineChanged)
    Q_PROPERTY(bool isTeacher READ isTeacher NOTIFY isTeacherChanged)
    Q_PROPERTY(QString pairChip READ pairChip NOTIFY pairChipChanged)
    Q_PROPERTY(QString startTime READ startTime NOTIFY timesChanged)
    Q_PROPERTY(QString endTime READ endTime NOTIFY timesChanged)
    Q_PROPERTY(bool isRunning READ isRunning NOTIFY isRunningChanged)
    Q_PROPERTY(bool isNext READ isNext NOTIFY isNextChanged)
    Q_PROPERTY(bool isFinished READ isFinished NOTIFY isFinishedChanged)
    // "running", "upcoming", "finished" or "neutral".
    Q_PROPERTY(QString status READ statusText NOTIFY statusChanged)
    Q_PROPERTY(QString remainingText READ remainingText NOTIFY remainingTextChanged)
    Q_PROPERTY(QString startCountdown READ startCountdown NOTIFY startCountdownChanged)
    Q_PROPERTY(bool startImminent READ startImminent NOTIFY startCountdownChanged)
    Q_PROPERTY(bool startSoon READ startSoon NOTIFY startCountdownChanged)
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
    // What a screen reader says for the whole card: the subject and its time.
    Q_PROPERTY(QString accessibleName READ accessibleName NOTIFY accessibleNameChanged)

public:
    LessonCardView(std::shared_ptr<const ScheduleCardServices> services, Lesson lesson, LessonCardOptions options,
                   QObject *parent = nullptr);
    ~LessonCardView() override;

    // A new state with the same row: the card keeps its beat and notification minute.
    void update(const Lesson &lesson, const LessonCardOptions &options);
    // The card shows a lesson again after retire(), or another lesson in place of its own: it
    // follows the clock again from the present moment.
    void rebind(const Lesson &lesson, const LessonCardOptions &options);
    // Takes this moment as the present one (the clock's ticks and the page's beat call it).
    void setNow(const QDateTime &now);
    // The card's row is going or waits for reuse: it stops following the clock and removes the
    // notification it showed before the cards that replace it start.
    void retire();

    const Lesson &lesson() const { return m_lesson; }
    const LessonCardFace &face() const { return m_face; }
    const LessonCardLive &live() const { return m_live; }
    QDateTime now() const { return m_now; }
    bool isRetired() const { return m_retired; }
    // A lesson of today: the card takes the page's 1 s beat besides the clock's ticks.
    bool followsEverySecond() const;

    QString subject() const { return m_face.subject; }
    QString typeLabel() const { return m_face.typeLabel; }
    int lessonType() const { return int(m_face.type); }
    QString classroom() const { return m_face.classroom; }
    QString teacherName() const { return m_face.teacherName; }
    QString teacherPhotoUrl() const { return m_face.teacherPhotoUrl; }
    QString groupLine() const { return m_face.groupLine; }
    bool isTeacher() const { return m_options.isTeacher; }
    QString pairChip() const { return m_face.pairChip; }
    QString startTime() const { return m_face.startTime; }
    QString endTime() const { return m_face.endTime; }
    bool isRunning() const { return m_live.isRunning; }
    bool isNext() const { return m_live.isNext; }
    bool isFinished() const { return m_live.isFinished; }
    QString statusText() const;
    QString remainingText() const { return m_live.remainingText; }
    QString startCountdown() const { return m_live.startCountdown; }
    bool startImminent() const { return m_live.startImminent; }
    bool startSoon() const { return m_live.startSoon; }
    double progress() const { return m_live.progress; }
    QString accessibleName() const;

    // The teacher row was tapped: asks for the teacher sheet with the raw teacher text.
    Q_INVOKABLE void requestTeacher();

signals:
    void subjectChanged();
    void typeLabelChanged();
    void lessonTypeChanged();
    void classroomChanged();
    void teacherNameChanged();
    void teacherPhotoUrlChanged();
    void groupLineChanged();
    void isTeacherChanged();
    void pairChipChanged();
    void timesChanged();
    void statusChanged();
    void isRunningChanged();
    void isNextChanged();
    void isFinishedChanged();
    void remainingTextChanged();
    void startCountdownChanged();
    void progressChanged();
    void accessibleNameChanged();
    void teacherRequested(const QString &teacher);

private:
    void follow();
    void setFace(LessonCardFace face);
    void refreshLive();

    std::shared_ptr<const ScheduleCardServices> m_services;
    Lesson m_lesson;
    LessonCardOptions m_options;
    LessonCardFace m_face;
    LessonCardLive m_live;
    QDateTime m_now;
    // The lesson's day as read from its date, and the day m_live was described for.
    std::optional<QDate> m_lessonDate;
    QDate m_liveDay;
    OngoingLessonNotifier m_notifier;
    bool m_retired = false;
};

} // namespace pylo::hub
