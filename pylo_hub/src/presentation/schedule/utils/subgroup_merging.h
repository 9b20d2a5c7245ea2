#pragma once

#include <QStringList>

#include "data/services/subgroup_registry_service.h"
#include "domain/entities/lesson.h"

namespace pylo::hub {

// Shortens the groups of a lesson for teacher mode: a complete set of subgroups is replaced by
// the name of their group. `names` come back without empty names and repeats, in order; they are
// merged only when `enabled` and at least two remain. A non-empty `registry` decides when it knows
// any of the names (even if it merges nothing); otherwise numeric suffixes decide ("ИС-21_1" and
// "ИС-21_2" are "ИС-21" when the numbers run 1..n, 2 <= n <= 9).
QStringList mergeSubgroups(const QStringList &names, bool enabled, const SubgroupRegistry *registry);

// The group line of a lesson card in teacher mode: the short faculty label, " • " and the merged
// names of the lesson's groups and combined groups joined by ", ", or whichever of the two is not
// empty.
QString lessonGroupLine(const Lesson &lesson, bool mergeEnabled, const SubgroupRegistry *registry);

} // namespace pylo::hub
