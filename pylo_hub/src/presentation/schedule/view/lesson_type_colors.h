#pragma once

#include <QColor>
#include <QObject>
#include <QtQmlIntegration>

#include "domain/entities/lesson_type.h"
#include "presentation/theme/view/theme_values.h"

namespace pylo::hub {

// The colour of a kind of lesson among the theme's own values; credit tests share the exam's
// and a lesson of no known kind takes the theme's "other" colour.
QColor lessonTypeColor(LessonType type, const ThemeExtensionValues &theme);

// The same for views: the card's kind and the theme both enter the binding, so the colour
// follows a change of either:
//
//     readonly property color typeColor: LessonTypeColors.of(root.card.lessonType, Theme.ext)
class LessonTypeColors : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit LessonTypeColors(QObject *parent = nullptr) : QObject(parent) {}

    // `lessonType` is a LessonType's value; any other number is a lesson of no known kind.
    Q_INVOKABLE QColor of(int lessonType, const pylo::hub::ThemeExtensionValues &theme) const;
};

} // namespace pylo::hub
