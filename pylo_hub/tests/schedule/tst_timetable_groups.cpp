// The group line of teacher mode: complete sets of subgroups merged by the registry or by their
// numeric suffixes, the short faculty label from the faculty name or the group codes, and the
// line that joins them.
#include <QtTest>

#include <QMap>
#include <QSet>

#include "presentation/schedule/utils/faculty_names.h"
#include "presentation/schedule/utils/subgroup_merging.h"

using namespace pylo::hub;

namespace {
QString T(const char *s) { return QString::fromUtf8(s); }
// Empty parts are kept so that rows can feed in empty names: "A_2,,A_1" gives three names with an
// empty one in the middle, and "," gives two empty names.
QStringList L(const char *joined) { return T(joined).split(u',', Qt::KeepEmptyParts); }
// A separate helper is needed for an empty list, because splitting an empty text with
// KeepEmptyParts gives a list holding one empty name.
QStringList L0() { return {}; }

// "A:A_1,A_2;B:B_1,B_2,B_3": base names and their subgroups.
SubgroupRegistry registryOf(const char *groups) {
    SubgroupRegistry r;
    // Skipping empty parts lets an empty text give an empty registry, which the groupLine rows
    // without a registry rely on.
    for (const QString &entry : T(groups).split(u';', Qt::SkipEmptyParts)) {
        const QString base = entry.section(u':', 0, 0);
        // Takes everything after the first colon, so "B:B_1,B_2,B_3" yields the three subgroups of
        // B.
        const QStringList subgroups = entry.section(u':', 1).split(u',');
        // Each subgroup is stored under its own name together with the whole set, so looking up
        // any one member gives both the base and the siblings needed for completeness.
        for (const QString &s : subgroups)
            r.insert(s, SubgroupInfo{base, subgroups});
    }
    return r;
}

// A tiny table: one compound rule before its single-stem rule, an abbreviation, codes that
// contain one another.
constexpr FacultyStemRule kTinyStems[] = {
    {u"информ", u"безопас", u"ИБ"},
    {u"информ", {}, u"ИТ"},
    {u"ит", {}, u"ИТ"},
};
constexpr GroupCodeRule kTinyCodes[] = {{u"ПМИ", u"ММ"}, {u"ПИ", u"ИТ"}, {u"КОЛ", u"ИТ"}};
const FacultyRules kTiny{kTinyStems, kTinyCodes};
} // namespace

// Qt Test runs the private slots as tests. A slot with a matching _data slot is called once per
// row of that table, and QFETCH must use the same column names and types that the table declares.
// The class is defined in a .cpp file, so the .moc include at the end is required by Q_OBJECT.
class TimetableGroupsTest : public QObject {
    Q_OBJECT

private slots:
    void withoutMerging_data() {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("repeats and empty names dropped, order kept") << L("A_2,,A_1,A_2,B") << L("A_2,A_1,B");
        QTest::newRow("nothing") << L0() << L0();
        QTest::newRow("only empty names") << L(",") << L0();
    }
    void withoutMerging() {
        QFETCH(QStringList, names);
        QFETCH(QStringList, expected);
        const SubgroupRegistry registry = registryOf("A:A_1,A_2");
        // The first row holds the complete pair A_1 and A_2, yet both must survive with the flag
        // off, whether or not a registry that knows them is passed.
        QCOMPARE(mergeSubgroups(names, false, nullptr), expected);
        QCOMPARE(mergeSubgroups(names, false, &registry), expected);
    }

    void bySuffix_data() {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("complete pair") << L("A_1,A_2") << L("A");
        QTest::newRow("complete pair and a stranger") << L("A_1,A_2,B_1") << L("A,B_1");
        // The merged base takes the position of its earliest member and the later members vanish:
        // in B_1, A_1, A_2 the base A lands second.
        QTest::newRow("base at its first member's place") << L("B_1,A_1,A_2") << L("B_1,A");
        QTest::newRow("members apart") << L("A_2,X,A_1") << L("A,X");
        // Order follows the input, not the alphabet: B_2 comes first, so B precedes A.
        QTest::newRow("two complete bases") << L("B_2,A_1,B_1,A_2") << L("B,A");
        QTest::newRow("gap in the numbers") << L("A_1,A_3") << L("A_1,A_3");
        QTest::newRow("no first subgroup") << L("A_2,A_3") << L("A_2,A_3");
        QTest::newRow("nine subgroups") << L("A_1,A_2,A_3,A_4,A_5,A_6,A_7,A_8,A_9") << L("A");
        // A set counts as complete when its numbers run from 1 to the largest without a gap, and
        // the largest may be at most nine. Here 10 breaks both conditions, and even A_1 and A_2
        // stay unmerged.
        QTest::newRow("largest above nine") << L("A_1,A_2,A_10") << L("A_1,A_2,A_10");
        // All numbers from 1 to 10 are present, so it is only the limit of nine that keeps these
        // names apart.
        QTest::newRow("ten subgroups") << L("A_1,A_2,A_3,A_4,A_5,A_6,A_7,A_8,A_9,A_10")
                                       << L("A_1,A_2,A_3,A_4,A_5,A_6,A_7,A_8,A_9,A_10");
        QTest::newRow("one name after repeats") << L("A_1,A_1") << L("A_1");
        // Different names, but both suffixes read as 1, so there is no second subgroup to complete
        // a set.
        QTest::newRow("same number twice") << L("A_1,A_01") << L("A_1,A_01");
        // The numbers are 1, 1 and 2. The distinct ones, 1 and 2, form a complete set, and all
        // three names collapse into A.
        QTest::newRow("same number twice beside a complete set") << L("A_1,A_01,A_2") << L("A");
        // A zero spoils the whole base, although 1 and 2 alone would have merged.
        QTest::newRow("number zero") << L("A_0,A_1,A_2") << L("A_0,A_1,A_2");
        // Merging would leave an empty base name, so the names stay as they are.
        QTest::newRow("underscore first") << L("_1,_2") << L("_1,_2");
        QTest::newRow("underscore last or no number") << L("A_,A_x") << L("A_,A_x");
        // The split is at the last underscore, so the base is ИС-21_1 with subgroups 1 and 2.
        QTest::newRow("last underscore decides") << L("ИС-21_1_1,ИС-21_1_2") << L("ИС-21_1");
        QTest::newRow("Cyrillic group codes") << L("ИВТ-21_1,ИВТ-21_2,ИВТ-21_3") << L("ИВТ-21");
        QTest::newRow("base also named on its own is not repeated") << L("A,A_1,A_2") << L("A");
        QTest::newRow("unnumbered names stay where they are") << L("X,A_1,Y,A_2") << L("X,A,Y");
    }
    void bySuffix() {
        QFETCH(QStringList, names);
        QFETCH(QStringList, expected);
        // The same expectation is checked without a registry and with an empty one, since neither
        // knows any name and both must fall back to the suffixes.
        QCOMPARE(mergeSubgroups(names, true, nullptr), expected);
        const SubgroupRegistry empty;
        QCOMPARE(mergeSubgroups(names, true, &empty), expected);
        // A registry that knows none of the names leaves the decision to the suffixes.
        const SubgroupRegistry stranger = registryOf("Z:Z_1,Z_2");
        QCOMPARE(mergeSubgroups(names, true, &stranger), expected);
    }

    void byRegistry_data() {
        QTest::addColumn<QString>("registry");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("complete and a stranger") << T("A:A_1,A_2") << L("A_1,A_2,C") << L("A,C");
        QTest::newRow("incomplete, suffixes not tried") << T("A:A_1,A_2") << L("A_1,C") << L("A_1,C");
        // One known name is enough to switch the suffix rule off for the whole list. B_1 and B_2
        // would become B by suffix, but here they stay.
        QTest::newRow("registry knows one name, suffixes could merge the rest")
            << T("A:A_1,A_2") << L("A_1,B_1,B_2") << L("A_1,B_1,B_2");
        // Completeness does not depend on order: the names arrive in the reverse of the registry's
        // order and still merge.
        QTest::newRow("names without suffixes") << T("Поток:ИС-21а,ИС-21б") << L("ИС-21б,ИС-21а") << L("Поток");
        // By suffix alone 1 and 2 would look complete, but the registry also lists A_3, so the
        // pair must stay visible as a part of the group.
        QTest::newRow("three subgroups, two attend") << T("A:A_1,A_2,A_3") << L("A_1,A_2") << L("A_1,A_2");
        QTest::newRow("two bases, one complete") << T("A:A_1,A_2;B:B_1,B_2") << L("B_1,A_2,A_1") << L("B_1,A");
        QTest::newRow("base at its first member's place") << T("A:A_1,A_2") << L("X,A_2,Y,A_1") << L("X,A,Y");
        QTest::newRow("base also named on its own is not repeated") << T("A:A_1,A_2") << L("A,A_1,A_2") << L("A");
        // The registry's set of one is formally complete, yet a single name is kept instead of
        // being replaced by its base.
        QTest::newRow("one name is never merged") << T("A:A_1") << L("A_1") << L("A_1");
    }
    void byRegistry() {
        QFETCH(QString, registry);
        QFETCH(QStringList, names);
        QFETCH(QStringList, expected);
        // The temporary byte array lives until the end of this full expression, so the pointer
        // stays valid while registryOf reads it.
        const SubgroupRegistry r = registryOf(registry.toUtf8().constData());
        QCOMPARE(mergeSubgroups(names, true, &r), expected);
    }

    void facultyLabel_data() {
        QTest::addColumn<QString>("faculty"); // "<none>" for no faculty
        QTest::addColumn<QStringList>("groups");
        QTest::addColumn<QString>("expected");
        QTest::newRow("stem") << T("Факультет информационных технологий") << L0() << T("ФИТ");
        // The name also fits the rule behind the previous row's ФИТ, so the rule needing both
        // stems has to be tried first.
        QTest::newRow("two stems before the first one alone")
            << T("Факультет информационной безопасности") << L0() << T("ФИБ");
        QTest::newRow("abbreviation") << T(" ФИТ ") << L0() << T("ФИТ");
        QTest::newRow("stem of the faculty beats the groups") << T("Экономический факультет") << L("ИВТ-21") << T("ЭФ");
        QTest::newRow("branch campus first") << T("Филиал в г. Северск, экономика") << L0() << T("Филиал");
        QTest::newRow("sports before physics") << T("Факультет физической культуры и спорта") << L0() << T("ФКС");
        QTest::newRow("physics") << T("Физический факультет") << L0() << T("ФФ");
        // No stem matches, so the name itself becomes the label: the faculty word is dropped and
        // the first letter raised.
        QTest::newRow("leading word dropped") << T("Факультет чего-то") << L0() << T("Чего-то");
        QTest::newRow("leading word in any case") << T("ФАКУЛЬТЕТ чего-то") << L0() << T("Чего-то");
        QTest::newRow("trailing word dropped") << T("Новый факультет") << L0() << T("Новый");
        QTest::newRow("no word to drop") << T("какой-то институт") << L0() << T("Какой-то институт");
        // The rest of the word keeps its case: нАНО becomes НАНО and is not lower-cased first.
        QTest::newRow("only the first letter raised") << T("факультет нАНО") << L0() << T("НАНО");
        // Dropping the word here would leave an empty label, so it is kept.
        QTest::newRow("only the word") << T("Факультет") << L0() << T("Факультет");
        // A faculty of spaces counts as absent, so the group codes decide, and they match
        // regardless of letter case.
        QTest::newRow("blank faculty, group code") << T("   ") << L("ивт-21_1") << T("ФИТ");
        QTest::newRow("no faculty, group code") << T("<none>") << L("ИВТ-21_1") << T("ФИТ");
        QTest::newRow("longer code first") << T("<none>") << L("ПМИ-22") << T("ММФ");
        QTest::newRow("shorter code") << T("<none>") << L("ПИ-22") << T("ФИТ");
        // Groups are tried in list order: Х-1 has no known code, ЮР-21 gives ЮФ, and ИВТ-21 no
        // longer matters.
        QTest::newRow("first group with a code decides") << T("<none>") << L("Х-1,ЮР-21,ИВТ-21") << T("ЮФ");
        QTest::newRow("campus codes share the campus label") << T("<none>") << L("СПО-11,КОЛ-2") << T("Филиал");
        QTest::newRow("no code known") << T("<none>") << L("Z-1,Q-2") << QString();
        QTest::newRow("no faculty, no groups") << T("<none>") << L0() << QString();
        QTest::newRow("empty faculty, no groups") << QString() << L0() << QString();
    }
    void facultyLabel() {
        QFETCH(QString, faculty);
        QFETCH(QStringList, groups);
        QFETCH(QString, expected);
        // The marker text stands for an absent faculty, because an empty string is a case of its
        // own in the table and must reach the function as a present but empty value.
        const std::optional<QString> name = faculty == QStringLiteral("<none>") ? std::nullopt : std::optional(faculty);
        QCOMPARE(shortenFacultyName(name, groups), expected);
    }

    void universityRulesKeepTheirShape() {
        const FacultyRules &rules = universityFacultyRules();
        // The sizes are pinned, so adding or removing a rule means updating these numbers, the
        // label count and the campus code count below.
        QCOMPARE(rules.stems.size(), std::size_t(27));
        QCOMPARE(rules.codes.size(), std::size_t(30));
        QSet<QString> labels;
        for (const FacultyStemRule &r : rules.stems) {
            // The length is passed explicitly because a view's data need not end in a null
            // character.
            const QString stem = QString::fromUtf16(r.stem.data(), qsizetype(r.stem.size()));
            QCOMPARE(stem, stem.toLower()); // names are compared lower-cased
            labels.insert(QString::fromUtf16(r.label.data(), qsizetype(r.label.size())));
        }
        QCOMPARE(labels.size(), 20);
        QMap<QString, int> codesPerLabel;
        for (qsizetype i = 0; i < qsizetype(rules.codes.size()); ++i) {
            const GroupCodeRule &r = rules.codes[std::size_t(i)];
            const QString code = QString::fromUtf16(r.code.data(), qsizetype(r.code.size()));
            const QString label = QString::fromUtf16(r.label.data(), qsizetype(r.label.size()));
            // A code may only yield a label that some stem rule also yields, so both routes share
            // one set of labels.
            QVERIFY2(labels.contains(label), qPrintable(label));
            ++codesPerLabel[label];
            // A code that contains an earlier one would never be reached.
            for (qsizetype k = 0; k < i; ++k) {
                const GroupCodeRule &e = rules.codes[std::size_t(k)];
                const QString earlier = QString::fromUtf16(e.code.data(), qsizetype(e.code.size()));
                // Only the order shorter before longer fails: "АБВ" listed after "АБ" would be
                // rejected, the reverse passes. A repeated code fails too, since a string contains
                // itself.
                QVERIFY2(!code.contains(earlier), qPrintable(code + QStringLiteral(" after ") + earlier));
            }
        }
        QCOMPARE(codesPerLabel.value(T("Филиал")), 4);
        // Every stem rule is reachable: an earlier rule never matches all that a later one needs.
        for (qsizetype i = 0; i < qsizetype(rules.stems.size()); ++i) {
            const FacultyStemRule &r = rules.stems[std::size_t(i)];
            QString sample = QString::fromUtf16(r.stem.data(), qsizetype(r.stem.size()));
            if (!r.alsoStem.empty())
                sample += u' ' + QString::fromUtf16(r.alsoStem.data(), qsizetype(r.alsoStem.size()));
            // The group list is empty, so the label can only come from the sample name, built from
            // the rule's own stems.
            QCOMPARE(shortenFacultyName(sample, {}), QString::fromUtf16(r.label.data(), qsizetype(r.label.size())));
        }
    }

    void customRules_data() {
        QTest::addColumn<QString>("faculty");
        QTest::addColumn<QStringList>("groups");
        QTest::addColumn<QString>("expected");
        // The name contains both информ and безопас, so the compound rule wins. Информатика in the
        // next row lacks the second stem and falls through to ИТ.
        QTest::newRow("compound") << T("Информационная безопасность") << L0() << T("ИБ");
        QTest::newRow("single") << T("Информатика") << L0() << T("ИТ");
        QTest::newRow("abbreviation") << T("ИТ") << L0() << T("ИТ");
        QTest::newRow("code containing another, listed first") << QString() << L("ПМИ-1") << T("ММ");
        QTest::newRow("code") << QString() << L("пи-1") << T("ИТ");
    }
    void customRules() {
        QFETCH(QString, faculty);
        QFETCH(QStringList, groups);
        QFETCH(QString, expected);
        QCOMPARE(shortenFacultyName(faculty, groups, kTiny), expected);
    }

    void groupLine_data() {
        QTest::addColumn<QString>("faculty"); // "<none>" for no faculty
        QTest::addColumn<QStringList>("groups");
        QTest::addColumn<QStringList>("combined");
        QTest::addColumn<bool>("merge");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("registry"); // none when empty
        // The two names come from different lists, the lesson's own and the combined one, and
        // merge only because they are joined before merging.
        QTest::newRow("registry merges names without suffixes")
            << T("<none>") << L("ИВТ-21а") << L("ИВТ-21б") << true << T("ФИТ • ИВТ-21") << T("ИВТ-21:ИВТ-21а,ИВТ-21б");
        QTest::newRow("label and merged names") << T("Факультет информационных технологий") << L("ИВТ-21_1")
                                                << L("ИВТ-21_2,ПИ-22") << true << T("ФИТ • ИВТ-21, ПИ-22") << QString();
        // The lesson's own groups come first, and the repeat of ИВТ-21_1 in the combined list is
        // dropped even with merging off.
        QTest::newRow("merging off") << T("<none>") << L("ИВТ-21_1") << L("ИВТ-21_2,ИВТ-21_1") << false
                                     << T("ФИТ • ИВТ-21_1, ИВТ-21_2") << QString();
        // Without a label the bullet separator is left out too; the next row shows the same for a
        // label without groups.
        QTest::newRow("no label") << T("<none>") << L("Z-1") << L0() << true << T("Z-1") << QString();
        QTest::newRow("no groups") << T("Новый факультет") << L0() << L0() << true << T("Новый") << QString();
        QTest::newRow("nothing") << T("<none>") << L0() << L(",") << true << QString() << QString();
    }
    void groupLine() {
        QFETCH(QString, faculty);
        QFETCH(QStringList, groups);
        QFETCH(QStringList, combined);
        QFETCH(bool, merge);
        QFETCH(QString, expected);
        QFETCH(QString, registry);
        const SubgroupRegistry known = registryOf(registry.toUtf8().constData());
        Lesson l;
        l.groups = groups;
        l.combinedWith = combined;
        // For the marker the field stays untouched, so the lesson keeps its default of no faculty.
        if (faculty != QStringLiteral("<none>"))
            l.faculty = faculty;
        // Rows with an empty registry text pass a null pointer, which leaves merging to the
        // suffixes. The registry is a named local so that its address stays valid during the call.
        QCOMPARE(lessonGroupLine(l, merge, registry.isEmpty() ? nullptr : &known), expected);
    }
};

// Runs the tests with a core application only, so the functions under test must not need fonts,
// widgets or a display.
QTEST_GUILESS_MAIN(TimetableGroupsTest)
#include "tst_timetable_groups.moc"
