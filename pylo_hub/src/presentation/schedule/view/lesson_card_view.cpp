/*
 * Keeps one lesson's card current and tells its bindings exactly what changed. New lessons and
 * options come in through update or rebind and pass through setFace and refreshLive; new moments
 * come from the shared ticker through setNow and reach refreshLive alone. Each of these two
 * compares the new value with the stored one before it signals. The same refresh drives the
 * ongoing-lesson notification. A retired card is off the ticker and ignores moments until rebind
 * puts it back.
 */
#include "presentation/schedule/view/lesson_card_view.h"

#include "presentation/schedule/utils/lesson_status.h"

namespace pylo::hub {

LessonCardView::LessonCardView(std::shared_ptr<const ScheduleCardServices> services, Lesson lesson,
                               LessonCardOptions options, QObject *parent)
    : QObject(parent), m_services(std::move(services)), m_lesson(std::move(lesson)), m_options(options),
      m_notifier(m_services ? m_services->notifications : nullptr) {
    m_face = describeLessonFace(m_lesson, m_options);
    // The moment must be set before follow(), which compares the lesson's date with it. The state
    // is filled in directly, with no signals, as nothing can be connected yet.
    m_now = m_services->now();
    m_live = describeLessonLive(m_lesson, m_now, m_options.isNext);
    m_liveDay = m_now.toLocalTime().date();
    follow();
    m_notifier.update(m_lesson, m_now, m_live.isRunning);
}

LessonCardView::~LessonCardView() { retire(); }

// Only a lesson of today changes by the second; the others follow the clock's ticks alone.
void LessonCardView::follow() {
    // A date that does not parse leaves m_lessonDate empty, and the card then does not ask for the
    // beat.
    m_lessonDate = parseLessonDate(m_lesson.date);
    m_services->ticker().follow(this, m_lessonDate && *m_lessonDate == m_now.toLocalTime().date());
}

bool LessonCardView::followsEverySecond() const { return m_services->ticker().followsEverySecond(this); }

void LessonCardView::retire() {
    // The destructor calls this too, so a card already retired by its list must pass through
    // without effect.
    if (m_retired)
        return;
    m_services->ticker().unfollow(this);
    m_notifier.dispose();
    m_retired = true;
}

void LessonCardView::update(const Lesson &lesson, const LessonCardOptions &options) {
    const bool lessonChanged = !(lesson == m_lesson);
    // The options are compared field by field. The registry is compared by pointer, so a change
    // inside the same registry does not count.
    const bool optionsChanged = options.isTeacher != m_options.isTeacher || options.isNext != m_options.isNext ||
                                options.showFullTypeNames != m_options.showFullTypeNames ||
                                options.mergeSubgroups != m_options.mergeSubgroups || options.registry != m_options.registry;
    if (!lessonChanged && !optionsChanged)
        return;
    const bool wasTeacher = std::exchange(m_options, options).isTeacher;
    m_lesson = lesson;
    setFace(describeLessonFace(m_lesson, m_options));
    if (wasTeacher != m_options.isTeacher)
        emit isTeacherChanged();
    // Only the lesson's date decides how the card follows the ticker, so changed options alone
    // need no new registration. A retired card must stay off the ticker until rebind.
    if (lessonChanged && !m_retired)
        follow();
    refreshLive();
}

void LessonCardView::rebind(const Lesson &lesson, const LessonCardOptions &options) {
    if (!m_retired) {
        update(lesson, options);
        return;
    }
    m_retired = false;
    const bool wasTeacher = std::exchange(m_options, options).isTeacher;
    m_lesson = lesson;
    // setNow ignores moments while the card is retired, so m_now may be long out of date. It has
    // to be renewed before follow() and refreshLive() read it.
    m_now = m_services->now();
    setFace(describeLessonFace(m_lesson, m_options));
    if (wasTeacher != m_options.isTeacher)
        emit isTeacherChanged();
    follow();
    refreshLive();
}

void LessonCardView::setNow(const QDateTime &now) {
    if (m_retired)
        return;
    m_now = now;
    // A lesson of another day than today is over or ahead as a whole: until the day changes,
    // a tick changes nothing on its card. A new day makes it a lesson of today or not.
    const QDate today = m_now.toLocalTime().date();
    // On a new day the card registers again, because a lesson of tomorrow may now be one of today
    // and need the beat. A lesson without a readable date is never skipped below and is described
    // anew at each moment it is given.
    if (today != m_liveDay)
        follow();
    else if (m_lessonDate && *m_lessonDate != today)
        return;
    refreshLive();
}

void LessonCardView::setFace(LessonCardFace face) {
    if (face == m_face)
        return;
    // The new face is stored before the first signal, so a binding that reads several properties
    // sees them all new.
    const LessonCardFace old = std::exchange(m_face, std::move(face));
    if (old.subject != m_face.subject)
        emit subjectChanged();
    if (old.typeLabel != m_face.typeLabel)
        emit typeLabelChanged();
    if (old.type != m_face.type)
        emit lessonTypeChanged();
    if (old.classroom != m_face.classroom)
        emit classroomChanged();
    if (old.teacherName != m_face.teacherName)
        emit teacherNameChanged();
    if (old.teacherPhotoUrl != m_face.teacherPhotoUrl)
        emit teacherPhotoUrlChanged();
    if (old.groupLine != m_face.groupLine)
        emit groupLineChanged();
    if (old.pairChip != m_face.pairChip)
        emit pairChipChanged();
    if (old.startTime != m_face.startTime || old.endTime != m_face.endTime)
        emit timesChanged();
    if (old.subject != m_face.subject || old.startTime != m_face.startTime || old.endTime != m_face.endTime)
        emit accessibleNameChanged();
}

void LessonCardView::refreshLive() {
    // Recorded even when nothing changes below; otherwise setNow would take every later moment for
    // a new day.
    m_liveDay = m_now.toLocalTime().date();
    LessonCardLive live = describeLessonLive(m_lesson, m_now, m_options.isNext);
    // Comes before the comparison: a card rebound to another lesson may have an equal live state,
    // yet its notifier still has to show the new one.
    m_notifier.update(m_lesson, m_now, live.isRunning);
    if (live == m_live)
        return;
    const LessonCardLive old = std::exchange(m_live, std::move(live));
    // A lesson of a past day that becomes one of a later day (a week step reusing the card)
    // changes only isFinished: the bindings on running and next stay put.
    if (old.status != m_live.status)
        emit statusChanged();
    if (old.isRunning != m_live.isRunning)
        emit isRunningChanged();
    if (old.isNext != m_live.isNext)
        emit isNextChanged();
    if (old.isFinished != m_live.isFinished)
        emit isFinishedChanged();
    if (old.remainingText != m_live.remainingText)
        emit remainingTextChanged();
    // The three properties share one signal, so a change of either flag must raise it even if the
    // text stays the same.
    if (old.startCountdown != m_live.startCountdown || old.startImminent != m_live.startImminent ||
        old.startSoon != m_live.startSoon)
        emit startCountdownChanged();
    if (old.progress != m_live.progress)
        emit progressChanged();
}

QString LessonCardView::statusText() const {
    switch (m_live.status) {
    case LessonStatus::Running:
        return QStringLiteral("running");
    case LessonStatus::Upcoming:
        return QStringLiteral("upcoming");
    case LessonStatus::Finished:
        return QStringLiteral("finished");
    case LessonStatus::Neutral:
        break;
    }
    return QStringLiteral("neutral");
}

// Reads like "Algebra, 9:00 — 10:30". Without a start the time is left out altogether, and without
// an end only the start is said.
QString LessonCardView::accessibleName() const {
    QString name = m_face.subject;
    if (!m_face.startTime.isEmpty()) {
        name += QStringLiteral(", ") + m_face.startTime;
        if (!m_face.endTime.isEmpty())
            name += QStringLiteral(" — ") + m_face.endTime;
    }
    return name;
}

// Passes the raw text, not the display name. It is read at the moment of the tap, so it needs no
// change signal of its own.
void LessonCardView::requestTeacher() { emit teacherRequested(m_face.teacher); }

} // namespace pylo::hub
