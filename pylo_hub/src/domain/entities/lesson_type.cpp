/*
 * Works out what kind of class a lesson is from free text and supplies the labels for each kind.
 * Detection lowers the text and looks for known fragments in ordered rule tables, first in the
 * lesson type and then in the subject. A separate regular expression finds the bracketed mark in a
 * subject, either to return it or to strip it for display. The compiled expressions are shared
 * function statics, and the rest keeps no state.
 */
#include "domain/entities/lesson_type.h"

#include <array>
#include <utility>

#include <QRegularExpression>

namespace pylo::hub {

namespace {

// `\s` must match Unicode blanks (no-break space and the like), as the server's texts carry them.
const QRegularExpression &typeSuffixPattern() {
    // The leading blanks belong to the match, so removing it leaves no gap before the bracket.
    // Group 1 is the mark without brackets. "Вне" is matched here but has no rule in
    // kSubjectRules, so it yields a suffix and not a type.
    static const QRegularExpression re(QStringLiteral("\\s*\\((Лек|ПЗ|Лаб|ЭкзПр|Экз|Конс|Зач|Куср|Вне)\\)"),
                                       QRegularExpression::CaseInsensitiveOption |
                                           QRegularExpression::UseUnicodePropertiesOption);
    return re;
}

const QRegularExpression &blankRun() {
    static const QRegularExpression re(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    return re;
}

// Needles must be lower case, since they are searched for in lowered text.
struct Rule {
    const char16_t *needle;
    LessonType type;
};

// Read in order, first hit wins: "экзамен" comes before "консультац" on purpose.
constexpr std::array kTypeTextRules{
    Rule{u"лекция", LessonType::lecture},
    Rule{u"лек", LessonType::lecture},
    Rule{u"практическ", LessonType::practice},
    Rule{u"пз", LessonType::practice},
    Rule{u"семинар", LessonType::practice},
    Rule{u"лабораторн", LessonType::laboratory},
    Rule{u"лаб", LessonType::laboratory},
    Rule{u"экзамен", LessonType::exam},
    Rule{u"экз", LessonType::exam},
    Rule{u"зачет", LessonType::exam},
    Rule{u"зач", LessonType::exam},
    Rule{u"консультац", LessonType::consultation},
    Rule{u"конс", LessonType::consultation},
    Rule{u"куср", LessonType::consultation},
};

// The brackets are part of each needle, so a subject such as "Лабиринты" is not taken for a
// laboratory class.
constexpr std::array kSubjectRules{
    Rule{u"(лек)", LessonType::lecture},       Rule{u"(пз)", LessonType::practice},
    Rule{u"(лаб)", LessonType::laboratory},    Rule{u"(экзпр)", LessonType::exam},
    Rule{u"(экз)", LessonType::exam},          Rule{u"(зач)", LessonType::exam},
    Rule{u"(конс)", LessonType::consultation}, Rule{u"(куср)", LessonType::consultation},
};

template <std::size_t N> std::optional<LessonType> firstHit(const QString &lowered, const std::array<Rule, N> &rules) {
    // Table order decides between several hits: "консультация перед экзаменом" contains both
    // "экзамен" and "консультац" and comes out as an exam.
    for (const Rule &rule : rules) {
        if (lowered.contains(QStringView(rule.needle)))
            return rule.type;
    }
    return std::nullopt;
}

} // namespace

QString lessonTypeText(LessonType type) {
    switch (type) {
    case LessonType::lecture:
        return QStringLiteral("LessonType.lecture");
    case LessonType::practice:
        return QStringLiteral("LessonType.practice");
    case LessonType::laboratory:
        return QStringLiteral("LessonType.laboratory");
    case LessonType::exam:
        return QStringLiteral("LessonType.exam");
    case LessonType::consultation:
        return QStringLiteral("LessonType.consultation");
    case LessonType::unknown:
        // Leaves the switch for the fallback below; with no default case, compilers can warn when
        // a new enumerator is not handled.
        break;
    }
    return QStringLiteral("LessonType.unknown");
}

QString lessonTypeFullLabel(LessonType type) {
    switch (type) {
    case LessonType::lecture:
        return QStringLiteral("ЛЕКЦИЯ");
    case LessonType::practice:
        return QStringLiteral("ПРАКТИЧЕСКОЕ ЗАНЯТИЕ");
    case LessonType::laboratory:
        return QStringLiteral("ЛАБОРАТОРНАЯ РАБОТА");
    case LessonType::exam:
        return QStringLiteral("ЭКЗАМЕН");
    case LessonType::consultation:
        return QStringLiteral("КОНСУЛЬТАЦИЯ");
    case LessonType::unknown:
        break;
    }
    return QStringLiteral("ПАРА");
}

std::optional<QString> lessonTypeShortLabel(LessonType type) {
    switch (type) {
    case LessonType::lecture:
        return QStringLiteral("Лек");
    case LessonType::practice:
        return QStringLiteral("ПЗ");
    case LessonType::laboratory:
        return QStringLiteral("Лаб");
    case LessonType::exam:
        return QStringLiteral("Экз");
    case LessonType::consultation:
        return QStringLiteral("Конс");
    case LessonType::unknown:
        break;
    }
    return std::nullopt;
}

LessonType detectLessonType(const std::optional<QString> &lessonType, const QString &subject) {
    if (lessonType) {
        // A type text that hits no rule does not end the search: "Другое" with the subject "Физика
        // (Лаб)" still gives laboratory.
        if (const auto hit = firstHit(lessonType->toLower(), kTypeTextRules))
            return *hit;
    }
    return firstHit(subject.toLower(), kSubjectRules).value_or(LessonType::unknown);
}

std::optional<QString> lessonTypeSuffix(const QString &subject) {
    const QRegularExpressionMatch match = typeSuffixPattern().match(subject);
    if (!match.hasMatch())
        return std::nullopt;
    // Returns the first mark in the subject, spelled as it stands there: "(лек)" gives "лек", not
    // "Лек".
    return match.captured(1);
}

QString subjectWithoutTypeSuffix(const QString &subject) {
    QString clean = subject;
    // Every mark is removed before blanks are collapsed, as a removal can leave blanks behind:
    // "Физика (Лек)  1 " becomes "Физика  1 ", then "Физика 1 ", and "Физика 1" once trimmed.
    clean.remove(typeSuffixPattern());
    clean.replace(blankRun(), QStringLiteral(" "));
    return clean.trimmed();
}

} // namespace pylo::hub
