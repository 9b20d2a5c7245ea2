#include "presentation/schedule/utils/faculty_names.h"

#include <array>

namespace pylo::hub {

namespace {

// Whole names and the labels' own abbreviations lead to the same label; the branch campus comes
// first, so its groups are not filed under the subject their faculty name mentions.
constexpr std::array<FacultyStemRule, 27> kStemRules{{
    {u"филиал", {}, u"Филиал"}, {u"информ", u"безопас", u"ФИБ"},
    {u"фиб", {}, u"ФИБ"},       {u"информ", {}, u"ФИТ"},
    {u"вычисл", {}, u"ФИТ"},    {u"фит", {}, u"ФИТ"},
    {u"мехмат", {}, u"ММФ"},    {u"математ", {}, u"ММФ"},
    {u"ммф", {}, u"ММФ"},       {u"физико-техн", {}, u"ФТФ"},
    {u"фтф", {}, u"ФТФ"},       {u"спорт", {}, u"ФКС"},
    {u"физическ", {}, u"ФФ"},   {u"хими", {}, u"ХФ"},
    {u"биолог", {}, u"БФ"},     {u"эконом", {}, u"ЭФ"},
    {u"управлен", {}, u"ФУ"},   {u"юрид", {}, u"ЮФ"},
    {u"филолог", {}, u"ФФЛ"},   {u"истор", {}, u"ИФ"},
    {u"психолог", {}, u"ФП"},   {u"педагог", {}, u"ПФ"},
    {u"журналист", {}, u"ФЖ"},  {u"иностран", {}, u"ФИЯ"},
    {u"лингвист", {}, u"ФИЯ"},  {u"строит", {}, u"СФ"},
    {u"энергет", {}, u"ЭНФ"},
}};

// Group codes as they appear in group names ("ИВТ-21_1"). A longer code stands before the codes
// it contains (ПМИ before ПИ, ИСТ before ИС). The branch campus's college groups carry codes of
// their own and are all filed under the campus.
constexpr std::array<GroupCodeRule, 30> kCodeRules{{
    {u"ИБ", u"ФИБ"},  {u"КБ", u"ФИБ"}, {u"ПМИ", u"ММФ"},    {u"ИВТ", u"ФИТ"},    {u"ПИН", u"ФИТ"},    {u"ПИ", u"ФИТ"},
    {u"ИСТ", u"ИФ"},  {u"ИС", u"ФИТ"}, {u"МАТ", u"ММФ"},    {u"ФТ", u"ФТФ"},     {u"ФК", u"ФКС"},     {u"ФИЗ", u"ФФ"},
    {u"ХИМ", u"ХФ"},  {u"БИО", u"БФ"}, {u"ЭК", u"ЭФ"},      {u"МЕН", u"ФУ"},     {u"ГМУ", u"ФУ"},     {u"ЮР", u"ЮФ"},
    {u"ФИЛ", u"ФФЛ"}, {u"ПСИ", u"ФП"}, {u"ПЕД", u"ПФ"},     {u"ЖУР", u"ФЖ"},     {u"ЛИН", u"ФИЯ"},    {u"ПЕР", u"ФИЯ"},
    {u"СТР", u"СФ"},  {u"ЭН", u"ЭНФ"}, {u"СПО", u"Филиал"}, {u"КОЛ", u"Филиал"}, {u"ТЕХ", u"Филиал"}, {u"ПРФ", u"Филиал"},
}};

const FacultyRules kUniversityRules{kStemRules, kCodeRules};

QString text(std::u16string_view v) { return QString(reinterpret_cast<const QChar *>(v.data()), qsizetype(v.size())); }

QStringView view(std::u16string_view v) { return QStringView(v.data(), qsizetype(v.size())); }

QString byStems(const QString &lowerName, std::span<const FacultyStemRule> rules) {
    for (const FacultyStemRule &rule : rules) {
        if (lowerName.contains(view(rule.stem)) && (rule.alsoStem.empty() || lowerName.contains(view(rule.alsoStem))))
            return text(rule.label);
    }
    return {};
}

// "Факультет чего-то" -> "Чего-то", "Новый факультет" -> "Новый", "какой-то институт" ->
// "Какой-то институт".
QString withoutFacultyWord(const QString &name) {
    static const QString leading = QStringLiteral("факультет ");
    static const QString trailing = QStringLiteral(" факультет");
    QString rest = name;
    if (rest.startsWith(leading, Qt::CaseInsensitive))
        rest = rest.mid(leading.size());
    else if (rest.endsWith(trailing, Qt::CaseInsensitive))
        rest.chop(trailing.size());
    rest = rest.trimmed();
    if (!rest.isEmpty())
        rest[0] = rest[0].toUpper();
    return rest;
}

QString byCodes(const QStringList &groupNames, std::span<const GroupCodeRule> rules) {
    for (const QString &group : groupNames) {
        const QString upper = group.toUpper();
        for (const GroupCodeRule &rule : rules) {
            if (upper.contains(view(rule.code)))
                return text(rule.label);
        }
    }
    return {};
}

} // namespace

const FacultyRules &universityFacultyRules() { return kUniversityRules; }

QString shortenFacultyName(const std::optional<QString> &facultyName, const QStringList &groupNames,
                           const FacultyRules &rules) {
    if (facultyName && !facultyName->trimmed().isEmpty()) {
        const QString name = facultyName->trimmed();
        if (QString label = byStems(name.toLower(), rules.stems); !label.isEmpty())
            return label;
        if (QString rest = withoutFacultyWord(name); !rest.isEmpty())
            return rest;
    }
    return byCodes(groupNames, rules.codes);
}

} // namespace pylo::hub
