/*
 * Turns a lesson into the texts and flags its card shows, split into a face that does not depend
 * on the moment and a live part computed for a given one. Both are plain values, so their holder
 * can compare old with new. The notifier is told at each update whether the lesson runs, and
 * passes a description of it to its sink when the minute key differs from the last one it showed.
 * It remembers whether it showed anything, so that it cancels only its own notification.
 */
#include "presentation/schedule/view/lesson_card_content.h"

#include <QRegularExpression>

#include "presentation/schedule/utils/lesson_status.h"
#include "presentation/schedule/utils/lesson_times.h"
#include "presentation/schedule/utils/subgroup_merging.h"

namespace pylo::hub {

namespace {

// The start and the end of a time text as written, trimmed; the end is empty without a dash.
std::pair<QString, QString> timeHalves(const QString &time) {
    // "9:00-10:30" gives "9:00" and "10:30". Only the plain hyphen splits the text.
    const qsizetype dash = time.indexOf(u'-');
    if (dash < 0)
        return {time.trimmed(), QString()};
    // A second dash ends the end time, so whatever follows it is dropped: "9:00-10:30-x" still
    // ends at "10:30".
    const qsizetype nextDash = time.indexOf(u'-', dash + 1);
    const QString end = nextDash < 0 ? time.mid(dash + 1) : time.mid(dash + 1, nextDash - dash - 1);
    return {time.left(dash).trimmed(), end.trimmed()};
}

} // namespace

LessonCardFace describeLessonFace(const Lesson &lesson, const LessonCardOptions &options) {
    LessonCardFace face;
    face.subject = lesson.cleanSubject();
    face.typeLabel = lesson.displayTypeLabel(options.showFullTypeNames).value_or(QString());
    face.type = lesson.type();
    face.classroom = lesson.classroom;
    face.teacher = lesson.teacher;
    face.teacherName = lesson.teacherDisplayName.value_or(lesson.teacher);
    face.teacherPhotoUrl = lesson.teacherPhotoUrl.value_or(QString()).trimmed();
    if (options.isTeacher)
        face.groupLine = lessonGroupLine(lesson, options.mergeSubgroups, options.registry);
    face.pairChip = QString::number(lesson.number) + QStringLiteral(" ПАРА");
    const auto [start, end] = timeHalves(lesson.time);
    face.startTime = start;
    face.endTime = end;
    return face;
}

LessonCardLive describeLessonLive(const Lesson &lesson, const QDateTime &now, bool isNext) {
    LessonCardLive live;
    live.status = lessonStatusAt(lesson, now);
    live.isRunning = live.status == LessonStatus::Running;
    // The option only marks the row. Once the lesson starts, its status is no longer Upcoming and
    // the flag drops without any change to the options.
    live.isNext = isNext && live.status == LessonStatus::Upcoming;
    live.isFinished = live.status == LessonStatus::Finished;
    if (live.isRunning) {
        live.remainingText = lessonRemainingText(lesson, now);
        live.progress = getLessonProgress(lesson, now);
    }
    if (live.isNext) {
        if (const auto timer = getNextLessonTimerInfo(lesson, now)) {
            live.startCountdown = timer->text;
            live.startImminent = timer->isImminent;
            live.startSoon = timer->isSoon;
        }
    }
    return live;
}

OngoingPair ongoingPairOf(const Lesson &lesson, const QDateTime &now) {
    const QString endText = timeHalves(lesson.time).second;
    OngoingPair pair;
    pair.countdownText = QStringLiteral("До окончания ") + endText;
    static const QRegularExpression hoursMinutes(QStringLiteral("^(\\d+):(\\d+)$"));
    if (const auto match = hoursMinutes.match(endText); match.hasMatch()) {
        const QTime end(match.captured(1).toInt(), match.captured(2).toInt());
        // The pattern accepts any digits, so "25:00" matches but makes no valid time. The end
        // moment is then left unset, while the countdown text still shows the end as written.
        if (end.isValid())
            pair.endTime = QDateTime(now.toLocalTime().date(), end);
    }
    pair.typeLabel = lesson.fullTypeLabel();
    pair.room = lesson.classroom;
    pair.subject = lesson.cleanSubject();
    pair.teacher = lesson.teacher;
    pair.summaryText = pair.typeLabel + QStringLiteral(" по ") + pair.subject;
    return pair;
}

QString notificationMinuteKey(const QDateTime &now) {
    const QTime t = now.toLocalTime().time();
    return QString::number(t.hour()) + u':' + QString::number(t.minute());
}

void OngoingLessonNotifier::update(const Lesson &lesson, const QDateTime &now, bool isRunning) {
    if (!m_sink)
        return;
    if (isRunning) {
        const QString key = notificationMinuteKey(now);
        // Cards may call this every second; a repeat within the same minute stops here and the
        // sink is not called again.
        if (m_lastMinute == key)
            return;
        m_lastMinute = key;
        m_shown = true;
        m_sink->show(ongoingPairOf(lesson, now));
        return;
    }
    if (m_shown) {
        m_shown = false;
        m_sink->cancel();
    }
}

void OngoingLessonNotifier::dispose() {
    // A card shown again after this starts afresh: its first running minute shows the notification.
    m_lastMinute.reset();
    // Clearing m_shown makes a second call harmless, as when the destructor runs after an explicit
    // dispose.
    if (m_shown && m_sink) {
        m_shown = false;
        m_sink->cancel();
    }
}

} // namespace pylo::hub
