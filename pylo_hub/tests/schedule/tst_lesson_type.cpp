// Lesson kinds and the labels the lesson cards show, from the lesson type text and the subject's
// parenthesised abbreviation.
#include <QtTest>

#include "domain/entities/lesson.h"

using namespace pylo::hub;

namespace {
// Table cells hold optional texts as this marker when absent (QString() and "" compare equal).
const QString kNone = QStringLiteral("<none>");

// Only the exact marker becomes an absent value. Other text, an empty cell included, is passed on
// as a present one, so a row can tell "no type text" from "an empty type text".
std::optional<QString> opt(const QString &cell) { return cell == kNone ? std::nullopt : std::optional<QString>(cell); }
// The reverse of opt(), for results: an absent label turns into the marker, so a getter that
// returns an empty string where nothing is expected fails the comparison instead of passing as
// equal.
QString cell(const std::optional<QString> &value) { return value.value_or(kNone); }

// Sets just the two fields the labels are tested from; the rest of the lesson keeps its defaults.
Lesson lessonOf(const std::optional<QString> &lessonType, const QString &subject) {
    Lesson l;
    l.subject = subject;
    l.lessonType = lessonType;
    return l;
}
} // namespace

// Qt Test finds the private slots through the meta-object and runs them in declaration order.
class LessonTypeTest : public QObject {
    Q_OBJECT

private slots:
    // Paired with labels() by the _data ending: Qt Test runs it first and then calls labels() once
    // per row. Renaming one without the other breaks the pair.
    void labels_data();
    void labels();
    void textFormAndOrder();
    void labelsFollowTheFields();
};

void LessonTypeTest::labels_data() {
    // Cells are matched to columns by position, so a row must stream its nine values in this
    // order. Plain literals are accepted for QString columns because Qt Test converts them from
    // UTF-8.
    QTest::addColumn<QString>("lessonType");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<LessonType>("type");
    // The full label has a fallback, "ПАРА", for an unknown kind, while displayFull is absent in
    // that case; hence two columns.
    QTest::addColumn<QString>("full");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("shortLabel");
    QTest::addColumn<QString>("displayFull");
    QTest::addColumn<QString>("displayShort");
    QTest::addColumn<QString>("clean");

    // The type text is read in table order: "экзамен" comes before "консультац".
    QTest::newRow("consultation before exam is exam") << "Консультация перед экзаменом"
                                                      << "Физика" << LessonType::exam << "ЭКЗАМЕН" << kNone << "Экз"
                                                      << "ЭКЗАМЕН"
                                                      << "Экз"
                                                      << "Физика";
    // The abbreviation is recognised and cut from the subject although it gives no kind. The short
    // forms therefore show "Вне", while the full display label stays absent.
    QTest::newRow("outside-plan suffix has no kind") << kNone << "Физика (Вне)" << LessonType::unknown << "ПАРА"
                                                     << "Вне"
                                                     << "Вне" << kNone << "Вне"
                                                     << "Физика";
    // With no suffix in the subject, the short label comes from the kind: "Экз", not a shortened
    // "зачёт".
    QTest::newRow("credit with ё is exam") << "зачёт"
                                           << "История" << LessonType::exam << "ЭКЗАМЕН" << kNone << "Экз"
                                           << "ЭКЗАМЕН"
                                           << "Экз"
                                           << "История";
    QTest::newRow("seminar is practice") << "Семинар"
                                         << "Философия" << LessonType::practice << "ПРАКТИЧЕСКОЕ ЗАНЯТИЕ" << kNone << "ПЗ"
                                         << "ПРАКТИЧЕСКОЕ ЗАНЯТИЕ"
                                         << "ПЗ"
                                         << "Философия";
    // Matching ignores case, but the suffix is returned as written: "лек", not "Лек".
    QTest::newRow("lower-case subject suffix") << kNone << "История (лек)" << LessonType::lecture << "ЛЕКЦИЯ"
                                               << "лек"
                                               << "лек"
                                               << "ЛЕКЦИЯ"
                                               << "лек"
                                               << "История";
    // The first suffix sets both kind and short label; if the last one won, this row would give
    // practice and "ПЗ". Cleaning still has to remove both.
    QTest::newRow("first of two suffixes, both removed") << kNone << "Алгебра (Лек) (ПЗ)" << LessonType::lecture << "ЛЕКЦИЯ"
                                                         << "Лек"
                                                         << "Лек"
                                                         << "ЛЕКЦИЯ"
                                                         << "Лек"
                                                         << "Алгебра";
    // Runs of two and three blanks each shrink to one, and the blank left before the removed
    // suffix is trimmed with the outer ones.
    QTest::newRow("blanks collapsed and trimmed")
        << kNone << "  Алгебра   и  геометрия (Лаб)  " << LessonType::laboratory << "ЛАБОРАТОРНАЯ РАБОТА"
        << "Лаб"
        << "Лаб"
        << "ЛАБОРАТОРНАЯ РАБОТА"
        << "Лаб"
        << "Алгебра и геометрия";
    QTest::newRow("suffix without a blank") << kNone << "Химия(Экз)" << LessonType::exam << "ЭКЗАМЕН"
                                            << "Экз"
                                            << "Экз"
                                            << "ЭКЗАМЕН"
                                            << "Экз"
                                            << "Химия";
    // The short label keeps the subject's own "Куср"; the kind's default "Конс" applies only
    // without a suffix, as in the "consultation type text" row.
    QTest::newRow("course work is consultation") << kNone << "Курсовая (Куср)" << LessonType::consultation << "КОНСУЛЬТАЦИЯ"
                                                 << "Куср"
                                                 << "Куср"
                                                 << "КОНСУЛЬТАЦИЯ"
                                                 << "Куср"
                                                 << "Курсовая";
    // The type text decides the kind, the subject's suffix the short label.
    QTest::newRow("type text wins the kind, suffix the short label") << "Лекция"
                                                                     << "Физика (ПЗ)" << LessonType::lecture << "ЛЕКЦИЯ"
                                                                     << "ПЗ"
                                                                     << "ПЗ"
                                                                     << "ЛЕКЦИЯ"
                                                                     << "ПЗ"
                                                                     << "Физика";
    // "ЭкзПр" begins with another known abbreviation, "Экз". Both give the exam kind, so only the
    // suffix, the short labels and the cleaned subject would reveal a match that stopped too
    // early.
    QTest::newRow("exam practice suffix is not cut to Экз")
        << kNone << "Программирование (ЭкзПр)" << LessonType::exam << "ЭКЗАМЕН"
        << "ЭкзПр"
        << "ЭкзПр"
        << "ЭКЗАМЕН"
        << "ЭкзПр"
        << "Программирование";
    // The suffix is absent because it is read from the subject alone, even when the type text is
    // itself an abbreviation.
    QTest::newRow("upper-case type abbreviation")
        << "ПЗ"
        << "Сети" << LessonType::practice << "ПРАКТИЧЕСКОЕ ЗАНЯТИЕ" << kNone << "ПЗ"
        << "ПРАКТИЧЕСКОЕ ЗАНЯТИЕ"
        << "ПЗ"
        << "Сети";
    QTest::newRow("laboratory type text") << "Лабораторная работа"
                                          << "Химия" << LessonType::laboratory << "ЛАБОРАТОРНАЯ РАБОТА" << kNone << "Лаб"
                                          << "ЛАБОРАТОРНАЯ РАБОТА"
                                          << "Лаб"
                                          << "Химия";
    QTest::newRow("consultation type text") << "консультация"
                                            << "Химия" << LessonType::consultation << "КОНСУЛЬТАЦИЯ" << kNone << "Конс"
                                            << "КОНСУЛЬТАЦИЯ"
                                            << "Конс"
                                            << "Химия";
    // A type text that matches nothing does not end the search: the kind is then taken from
    // "(Лаб)", as if the text were absent.
    QTest::newRow("unrecognised type text falls back to the subject")
        << "Мероприятие"
        << "Физика (Лаб)" << LessonType::laboratory << "ЛАБОРАТОРНАЯ РАБОТА"
        << "Лаб"
        << "Лаб"
        << "ЛАБОРАТОРНАЯ РАБОТА"
        << "Лаб"
        << "Физика";
    // The abbreviation need not close the subject. Cutting "(зач)" leaves a blank on either side,
    // which must collapse to give "Физика итог".
    QTest::newRow("abbreviation inside the subject") << kNone << "Физика (зач) итог" << LessonType::exam << "ЭКЗАМЕН"
                                                     << "зач"
                                                     << "зач"
                                                     << "ЭКЗАМЕН"
                                                     << "зач"
                                                     << "Физика итог";
    // Both display labels are absent here, so the fallback "ПАРА" is seen only through
    // fullTypeLabel().
    QTest::newRow("nothing known") << kNone << "Классный час" << LessonType::unknown << "ПАРА" << kNone << kNone << kNone
                                   << kNone << "Классный час";
    // "Семинар" is known as a type text, but "Сем" is not a known abbreviation. Only recognised
    // parentheses are cut, so other bracketed words stay part of the name.
    QTest::newRow("unknown abbreviation stays in the subject")
        << ""
        << "Физика (Сем)" << LessonType::unknown << "ПАРА" << kNone << kNone << kNone << kNone << "Физика (Сем)";
    // The server's texts carry no-break spaces; they count as blanks.
    QTest::newRow("no-break spaces are blanks")
        << kNone << QStringLiteral("Физика\u00A0\u00A0и\u00A0химия\u00A0(Лек)") << LessonType::lecture << "ЛЕКЦИЯ"
        << "Лек"
        << "Лек"
        << "ЛЕКЦИЯ"
        << "Лек"
        << "Физика и химия";
}

void LessonTypeTest::labels() {
    QFETCH(QString, lessonType);
    QFETCH(QString, subject);
    const Lesson l = lessonOf(opt(lessonType), subject);
    // QTEST compares with the current row's cell in the named column, so the expected values need
    // no QFETCH.
    QTEST(l.type(), "type");
    QTEST(l.fullTypeLabel(), "full");
    QTEST(cell(l.typeSuffix()), "suffix");
    QTEST(cell(l.shortTypeLabel()), "shortLabel");
    // The flag picks the full form when true and the short one when false. Optional results go
    // through cell() because their columns hold plain strings.
    QTEST(cell(l.displayTypeLabel(true)), "displayFull");
    QTEST(cell(l.displayTypeLabel(false)), "displayShort");
    QTEST(l.cleanSubject(), "clean");
}

void LessonTypeTest::textFormAndOrder() {
    // The list order is part of the check: each position must equal the enumerator's number, from
    // lecture at 0 to unknown at 5.
    const QList<std::pair<LessonType, QString>> expected{
        {LessonType::lecture, "LessonType.lecture"},           {LessonType::practice, "LessonType.practice"},
        {LessonType::laboratory, "LessonType.laboratory"},     {LessonType::exam, "LessonType.exam"},
        {LessonType::consultation, "LessonType.consultation"}, {LessonType::unknown, "LessonType.unknown"},
    };
    for (int i = 0; i < expected.size(); ++i) {
        // Inserting or reordering enumerators shifts these numbers and fails here, even if each
        // text is still right.
        QCOMPARE(static_cast<int>(expected[i].first), i);
        QCOMPARE(lessonTypeText(expected[i].first), expected[i].second);
    }
}

// Nothing is cached: a lesson built from another lesson's fields answers for its own fields.
void LessonTypeTest::labelsFollowTheFields() {
    Lesson l = lessonOf(std::nullopt, QStringLiteral("Физика (Лек)"));
    QCOMPARE(l.type(), LessonType::lecture);
    l.subject = QStringLiteral("Физика (Лаб)");
    // The same object is asked again after only its subject changed, so a kind remembered from the
    // first call would still be lecture.
    QCOMPARE(l.type(), LessonType::laboratory);
    QCOMPARE(l.shortTypeLabel(), std::optional<QString>(QStringLiteral("Лаб")));
    l.lessonType = QStringLiteral("экзамен");
    QCOMPARE(l.type(), LessonType::exam);
    // The new type text moved the kind to exam, yet the short label still follows the "(Лаб)" left
    // in the subject.
    QCOMPARE(l.shortTypeLabel(), std::optional<QString>(QStringLiteral("Лаб")));
}

// Runs on a core application without a GUI. The moc include after it is needed because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(LessonTypeTest)
#include "tst_lesson_type.moc"
