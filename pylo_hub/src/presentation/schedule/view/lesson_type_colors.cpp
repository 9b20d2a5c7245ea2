/*
 * Maps a lesson type to a colour of the given theme, once for C++ callers and once for views that
 * pass the type as a number.
 */
#include "presentation/schedule/view/lesson_type_colors.h"

namespace pylo::hub {

QColor lessonTypeColor(LessonType type, const ThemeExtensionValues &theme) {
    switch (type) {
    case LessonType::lecture:
        return theme.lectureColor;
    case LessonType::practice:
        return theme.practiceColor;
    case LessonType::laboratory:
        return theme.labColor;
    case LessonType::exam:
        return theme.examColor;
    case LessonType::consultation:
        return theme.consultColor;
    case LessonType::unknown:
        break;
    }
    return theme.otherColor;
}

QColor LessonTypeColors::of(int lessonType, const ThemeExtensionValues &theme) const {
    // Checked before the cast. It relies on lecture being the lowest value of the enumeration and
    // unknown the highest.
    const bool known = lessonType >= int(LessonType::lecture) && lessonType <= int(LessonType::unknown);
    return lessonTypeColor(known ? LessonType(lessonType) : LessonType::unknown, theme);
}

} // namespace pylo::hub
