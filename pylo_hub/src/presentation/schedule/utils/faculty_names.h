#pragma once

#include <optional>
#include <span>
#include <string_view>

#include <QString>
#include <QStringList>

namespace pylo::hub {

// A faculty name matches when it contains `stem` and, if given, `alsoStem` (both lower case).
struct FacultyStemRule {
    std::u16string_view stem;
    std::u16string_view alsoStem;
    std::u16string_view label;
};

// A group name matches when its upper-case form contains `code`.
struct GroupCodeRule {
    std::u16string_view code;
    std::u16string_view label;
};

// Both lists are tried in order and the first match wins, so a rule that needs two stems stands
// before the rule of its first stem, and a code stands before the shorter codes it contains.
struct FacultyRules {
    std::span<const FacultyStemRule> stems;
    std::span<const GroupCodeRule> codes;
};

// The university's own faculties, branch campus and group codes.
const FacultyRules &universityFacultyRules();

// The short faculty label shown in front of a lesson's groups: from the faculty name by the stem
// rules, else the name without the word "факультет" and capitalised, else from the first group
// name that carries a known code; empty when nothing fits.
QString shortenFacultyName(const std::optional<QString> &facultyName, const QStringList &groupNames,
                           const FacultyRules &rules = universityFacultyRules());

} // namespace pylo::hub
