/*
 * Builds the group line of a lesson by folding complete sets of subgroups into their group's name.
 * mergeSubgroups first removes empty and repeated names, then asks the registry, and falls back to
 * numeric suffixes when the registry is missing, empty or knows none of the names. Both ways
 * produce a map from subgroup name to group name, which replaceComplete applies to the list in
 * order. lessonGroupLine puts the faculty label in front of the result.
 */
#include "presentation/schedule/utils/subgroup_merging.h"

#include <algorithm>

#include <QSet>

#include "presentation/schedule/utils/faculty_names.h"

namespace pylo::hub {

namespace {

// Runs before either merge: the registry merge compares member counts, which is sound only when
// each name occurs once.
QStringList withoutEmptyAndRepeats(const QStringList &names) {
    QStringList out;
    QSet<QString> seen;
    for (const QString &name : names) {
        if (name.isEmpty() || seen.contains(name))
            continue;
        seen.insert(name);
        out.append(name);
    }
    return out;
}

// Members of one base, in the order first met.
struct BaseMembers {
    QString base;
    QStringList members;
};

// The pointer refers into the list, so it must be used before anything is appended to it.
BaseMembers *findBase(QList<BaseMembers> &bases, const QString &base) {
    for (BaseMembers &b : bases) {
        if (b.base == base)
            return &b;
    }
    return nullptr;
}

// Each name once, in order; a name of a complete base becomes the base, written once where its
// first member stood. A base name that is also given as a name of its own is not repeated.
QStringList replaceComplete(const QStringList &names, const QHash<QString, QString> &completeBaseOf) {
    QStringList out;
    QSet<QString> written;
    for (const QString &name : names) {
        const auto it = completeBaseOf.constFind(name);
        // Names outside the map pass through unchanged. With A_1 and A_2 both mapped to A, the
        // list A_1, B, A_2 becomes A, B.
        const QString &shown = it == completeBaseOf.cend() ? name : *it;
        if (written.contains(shown))
            continue;
        written.insert(shown);
        out.append(shown);
    }
    return out;
}

// None means the registry knows no name here, and the caller goes on to the suffixes. A returned
// list is final, even when it equals the input.
std::optional<QStringList> mergeWithRegistry(const QStringList &names, const SubgroupRegistry &registry) {
    QList<BaseMembers> bases;
    QHash<QString, SubgroupInfo> entryOfBase; // the entry of each base's first member
    for (const QString &name : names) {
        const auto entry = registry.value(name);
        if (!entry)
            continue;
        if (BaseMembers *b = findBase(bases, entry->baseName)) {
            b->members.append(name);
        } else {
            // Only the first member's entry is kept, so its subgroup list decides completeness for
            // the whole base.
            bases.append({entry->baseName, {name}});
            entryOfBase.insert(entry->baseName, *entry);
        }
    }
    if (bases.isEmpty())
        return std::nullopt;

    QHash<QString, QString> completeBaseOf;
    for (const BaseMembers &b : bases) {
        // The reference to a member of the temporary keeps that temporary alive to the end of the
        // loop body.
        const QStringList &all = entryOfBase.value(b.base).subgroups;
        // The names are distinct, so equal counts plus containment mean the two sets are the same.
        // One absent subgroup, or a member the list does not have, leaves the base unmerged.
        const bool complete = b.members.size() == all.size() &&
                              std::all_of(all.cbegin(), all.cend(), [&](const QString &s) { return b.members.contains(s); });
        if (!complete)
            continue;
        for (const QString &member : b.members)
            completeBaseOf.insert(member, b.base);
    }
    if (completeBaseOf.isEmpty())
        return names;
    return replaceComplete(names, completeBaseOf);
}

// A whole number after the last "_", which is neither the first nor the last character.
struct ParsedGroup {
    QString sourceName;
    QString base;
    std::optional<qint64> subgroupNumber;
};

// An optional sign and 1 to 18 digits, which always fit in qint64. An empty text or a lone sign
// gives none, so text[0] at the end is there to read.
std::optional<qint64> readSuffixNumber(QStringView text) {
    qsizetype i = 0;
    if (!text.isEmpty() && (text[0] == u'+' || text[0] == u'-'))
        i = 1;
    if (i == text.size() || text.size() - i > 18)
        return std::nullopt;
    qint64 value = 0;
    for (qsizetype k = i; k < text.size(); ++k) {
        const char16_t c = text[k].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c - u'0');
    }
    return text[0] == u'-' ? -value : value;
}

// "ИС-21_2" gives base "ИС-21" and number 2. Without a readable suffix, as in "ИС-21_" or "_1",
// the base is the whole name and there is no number, which keeps the name out of the merge.
ParsedGroup parseGroup(const QString &name) {
    const qsizetype underscore = name.lastIndexOf(u'_');
    if (underscore > 0 && underscore < name.size() - 1) {
        if (const auto number = readSuffixNumber(QStringView(name).mid(underscore + 1)))
            return {name, name.left(underscore), number};
    }
    return {name, name, std::nullopt};
}

QStringList mergeHeuristic(const QStringList &names) {
    QList<ParsedGroup> parsed;
    parsed.reserve(names.size());
    QList<std::pair<QString, QList<qint64>>> numbersOfBase;
    for (const QString &name : names) {
        parsed.append(parseGroup(name));
        const ParsedGroup &g = parsed.last();
        if (!g.subgroupNumber)
            continue;
        auto it = std::find_if(numbersOfBase.begin(), numbersOfBase.end(), [&](const auto &p) { return p.first == g.base; });
        if (it == numbersOfBase.end())
            numbersOfBase.append({g.base, {*g.subgroupNumber}});
        else
            it->second.append(*g.subgroupNumber);
    }

    QSet<QString> completeBases;
    for (const auto &[base, numbers] : numbersOfBase) {
        if (numbers.size() < 2)
            continue;
        const qint64 largest = *std::max_element(numbers.cbegin(), numbers.cend());
        if (largest < 2 || largest > 9)
            continue;
        // Different names can carry the same number ("A_1" and "A_01"), so distinct values are
        // counted, not names.
        const QSet<qint64> distinct(numbers.cbegin(), numbers.cend());
        // The count alone is not enough: 0 and 2 are two values with largest 2, and only the loop
        // finds that 1 is absent. The count in turn rejects 0, 1, 2, where the loop would succeed.
        bool complete = distinct.size() == largest;
        for (qint64 n = 1; complete && n <= largest; ++n)
            complete = distinct.contains(n);
        if (complete)
            completeBases.insert(base);
    }
    if (completeBases.isEmpty())
        return names;

    QHash<QString, QString> completeBaseOf;
    for (const ParsedGroup &g : parsed) {
        // A name without a number stays out of the map even if it equals a complete base;
        // replaceComplete then writes the two as one.
        if (g.subgroupNumber && completeBases.contains(g.base))
            completeBaseOf.insert(g.sourceName, g.base);
    }
    return replaceComplete(names, completeBaseOf);
}

} // namespace

QStringList mergeSubgroups(const QStringList &names, bool enabled, const SubgroupRegistry *registry) {
    QStringList unique = withoutEmptyAndRepeats(names);
    if (!enabled || unique.size() < 2)
        return unique;
    if (registry && !registry->isEmpty()) {
        // An empty result falls through to the suffixes.
        if (auto merged = mergeWithRegistry(unique, *registry))
            return *merged;
    }
    return mergeHeuristic(unique);
}

QString lessonGroupLine(const Lesson &lesson, bool mergeEnabled, const SubgroupRegistry *registry) {
    // Groups come before combined groups, and a name in both lists is shown once. The label is
    // looked up from the merged names, so a group code is sought in what the line displays.
    const QStringList merged = mergeSubgroups(lesson.groups + lesson.combinedWith, mergeEnabled, registry);
    QString label = shortenFacultyName(lesson.faculty, merged);
    QString names = merged.join(QStringLiteral(", "));
    if (label.isEmpty())
        return names;
    if (names.isEmpty())
        return label;
    return label + QStringLiteral(" • ") + names;
}

} // namespace pylo::hub
