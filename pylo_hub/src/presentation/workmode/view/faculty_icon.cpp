/*
 * Maps a faculty name to an icon name by one linear search through a fixed table of Russian word
 * stems, with a general icon after the loop for an empty or unmatched name.
 */
#include "presentation/workmode/view/faculty_icon.h"

#include <array>
#include <utility>

namespace pylo::hub {

QString facultyIconName(const QString &facultyName) {
    // In this order: an earlier stem wins over a later one found in the same name.
    static const std::array<std::pair<const char *, const char *>, 29> rules{{
        {"математ", "calculate"},   {"мехмат", "calculate"}, {"физич", "science"},         {"химич", "biotech"},
        {"биолог", "eco"},          {"геолог", "terrain"},   {"географ", "terrain"},       {"истори", "accountBalance"},
        {"филолог", "menuBook"},    {"журнал", "menuBook"},  {"эконом", "trendingUp"},     {"финанс", "trendingUp"},
        {"юрид", "gavel"},          {"прав", "gavel"},       {"компьютер", "computer"},    {"информ", "computer"},
        {"пми", "computer"},        {"кибер", "computer"},   {"медицин", "localHospital"}, {"фармац", "localHospital"},
        {"иностран", "translate"},  {"романо", "translate"}, {"психолог", "psychology"},   {"педагог", "psychology"},
        {"искусств", "palette"},    {"худож", "palette"},    {"военн", "shield"},          {"физкульт", "fitnessCenter"},
        {"спорт", "fitnessCenter"},
    }};
    // The stems are written in lower case and contains() is case-sensitive, so the name has to be
    // folded first.
    const QString name = facultyName.toLower();
    // "Факультет прикладной математики и информатики" stops at "математ" and gives "calculate";
    // "информ" is in it too but is not reached.
    for (const auto &[stem, icon] : rules)
        if (name.contains(QString::fromUtf8(stem)))
            return QString::fromLatin1(icon);
    return QStringLiteral("school");
}

} // namespace pylo::hub
