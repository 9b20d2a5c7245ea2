#pragma once

#include <memory>

#include <QObject>
#include <QTimer>
#include <QtQmlIntegration>

#include "presentation/schedule/view/lesson_card_content.h"
#include "presentation/schedule/view/schedule_card_services.h"
#include "utils/stream.h"

namespace pylo::hub {

// One lesson as a card shows it, live: its moment follows every tick of the application clock
// and, for a lesson of today, a second timer of its own; while the lesson runs it refreshes the
// ongoing-lesson notification once a minute and removes it when the lesson ends or the card goes.
// The lesson list that holds the card creates it and updates it in place when a new state brings
// the same row, so timers and the notification carry on.
class LessonCardView final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the schedule's row lists")
    Q_PROPERTY(QString subject READ subject NOTIFY faceChanged)
    Q_PROPERTY(QString typeLabel READ typeLabel NOTIFY faceChanged)
    Q_PROPERTY(QString typeKey READ typeKey NOTIFY faceChanged)
    Q_PROPERTY(QString classroom READ classroom NOTIFY faceChanged)
    Q_PROPERTY(QString teacherName READ teacherName NOTIFY faceChanged)
    Q_PROPERTY(QString teacherPhotoUrl READ teacherPhotoUrl NOTIFY faceChanged)
    Q_PROPERTY(QString groupLine READ groupLine NOTIFY faceChanged)
    Q_PROPERTY(bool isTeacher READ isTeacher NOTIFY faceChanged)
    Q_PROPERTY(QString pairChip READ pairChip NOTIFY faceChanged)
    Q_PROPERTY(QString startTime READ startTime NOTIFY faceChanged)
    Q_PROPERTY(QString endTime READ endTime NOTIFY faceChanged)
    Q_PROPERTY(bool isRunning READ isRunning NOTIFY liveChanged)
    Q_PROPERTY(bool isNext READ isNext NOTIFY liveChanged)
    Q_PROPERTY(bool isFinished READ isFinished NOTIFY liveChanged)
    // "running", "upcoming", "finished" or "neutral".
    Q_PROPERTY(QString status READ statusText NOTIFY liveChanged)
    Q_PROPERTY(QString remainingText READ remainingText NOTIFY liveChanged)
    Q_PROPERTY(QString startCountdown READ startCountdown NOTIFY liveChanged)
    Q_PROPERTY(bool startImminent READ startImminent NOTIFY liveChanged)
    Q_PROPERTY(bool startSoon READ startSoon NOTIFY liveChanged)
    Q_PROPERTY(double progress READ progress NOTIFY liveChanged)
    // What a screen reader says for the whole card: the subject and its time.
    Q_PROPERTY(QString accessibleName READ accessibleName NOTIFY faceChanged)

public:
    LessonCardView(std::shared_ptr<const ScheduleCardServices> services, Lesson lesson, LessonCardOptions options,
                   QObject *parent = nullptr);
    ~LessonCardView() override;

    // A new state with the same row: the card keeps its timers and notification minute.
    void update(const Lesson &lesson, const LessonCardOptions &options);
    // Takes this moment as the present one (the clock's ticks and the card's timer call it).
    void setNow(const QDateTime &now);
    // The card's row is going: it stops following the clock and removes the notification it
    // showed before the cards that replace it start (its object is deleted later, once no view
    // reads it).
    void retire();

    const Lesson &lesson() const { return m_lesson; }
    const LessonCardFace &face() const { return m_face; }
    const LessonCardLive &live() const { return m_live; }
    QDateTime now() const { return m_now; }
    bool hasOwnTimer() const { return m_timer.isActive(); }

    QString subject() const { return m_face.subject; }
    QString typeLabel() const { return m_face.typeLabel; }
    QString typeKey() const { return m_face.typeKey; }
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
    void faceChanged();
    void liveChanged();
    void teacherRequested(const QString &teacher);

private:
    void checkOwnTimer();
    void refreshLive();

    std::shared_ptr<const ScheduleCardServices> m_services;
    Lesson m_lesson;
    LessonCardOptions m_options;
    LessonCardFace m_face;
    LessonCardLive m_live;
    QDateTime m_now;
    OngoingLessonNotifier m_notifier;
    core::Subscription m_ticks;
    QTimer m_timer;
    bool m_retired = false;
};

} // namespace pylo::hub
