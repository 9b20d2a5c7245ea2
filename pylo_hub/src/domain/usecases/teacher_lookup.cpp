/*
 * Matches lessons to teacher cards by reducing names on both sides to the same key form.
 */
#include "domain/usecases/teacher_lookup.h"

namespace pylo::hub {

QString normalizeTeacherLookupKey(const std::optional<QString> &name) {
    if (!name)
        return QString();
    // One pass and one allocation: the week's enrichment runs this for every card of the list.
    QString key;
    key.reserve(name->size());
    // For example «Иванов И. И.» and «Иванов И.И.» both become «ивановии». A name of blanks and
    // dots alone gives the empty key.
    for (const QChar c : *name)
        if (c != QLatin1Char(' ') && c != QLatin1Char('.'))
            key.append(c);
    return std::move(key).toLower();
}

std::array<QString, 3> teacherInfoLookupKeys(const TeacherInfo &card) {
    return {normalizeTeacherLookupKey(card.name), normalizeTeacherLookupKey(card.fullName),
            normalizeTeacherLookupKey(card.lookupName)};
}

std::optional<TeacherInfo> findTeacherInfoForLesson(const TeacherIndex &index, const Lesson &lesson) {
    // The order sets the priority: the display name is tried when the teacher text is empty or has
    // no card.
    for (const QString &key :
         {normalizeTeacherLookupKey(lesson.teacher), normalizeTeacherLookupKey(lesson.teacherDisplayName)}) {
        if (key.isEmpty())
            continue;
        if (auto it = index.constFind(key); it != index.constEnd())
            return *it;
    }
    return std::nullopt;
}

} // namespace pylo::hub
