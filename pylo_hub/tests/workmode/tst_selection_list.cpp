// The selection sheet's rows (search, the favourites section, stars, the selected row) and the
// faculty icons, as pure rules over plain item maps.
#include <QSignalSpy>
#include <QtTest>

#include "presentation/workmode/view/faculty_icon.h"
#include "presentation/workmode/view/selection_list_model.h"

using pylo::hub::facultyIconName;
using pylo::hub::SelectionListModel;

namespace {

QString T(const char *s) { return QString::fromUtf8(s); }

// The key defaults to a null string, which is replaced by the title. An empty but non-null key
// passes through as it is, so a caller who wants a row without a key has to hand in
// QStringLiteral("") and not QString(). The value is the title in both cases.
QVariantMap item(const QString &title, const QString &subtitle = QString(), const QString &key = QString()) {
    return {{QStringLiteral("title"), title},
            {QStringLiteral("subtitle"), subtitle},
            {QStringLiteral("key"), key.isNull() ? title : key},
            {QStringLiteral("value"), title}};
}

QVariantList abc() { return {item("a"), item("b"), item("c")}; }

// The rows as the sheet lists them: "# heading" for a section header, else the item's title.
QStringList rowsOf(const SelectionListModel &m) {
    QStringList out;
    for (int r = 0; r < m.rowCount(); ++r) {
        const QModelIndex i = m.index(r);
        const QString title = m.data(i, SelectionListModel::TitleRole).toString();
        out << (m.data(i, SelectionListModel::KindRole).value<SelectionListModel::RowKind>() ==
                        SelectionListModel::RowKind::Header
                    ? "# " + title
                    : title);
    }
    return out;
}

// Header rows are passed over, so a heading can't be mistaken for an item with the same text. Row
// numbers shift whenever a star adds or removes a section, so the tests look the row up again
// before each toggle instead of keeping a number. The answer is -1 when no item has the title.
int rowOf(const SelectionListModel &m, const QString &title) {
    for (int r = 0; r < m.rowCount(); ++r)
        if (m.data(m.index(r), SelectionListModel::KindRole).value<SelectionListModel::RowKind>() ==
                SelectionListModel::RowKind::Item &&
            m.data(m.index(r), SelectionListModel::TitleRole).toString() == title)
            return r;
    return -1;
}

// One flag drives both switches here, though the model keeps them apart. With withKeys false the
// item maps still carry their keys; it is the switches that take the favourites section and the
// stars away.
void configure(SelectionListModel &m, const QVariantList &items, const QStringList &favorites, bool withKeys = true) {
    m.setFavoritesEnabled(withKeys);
    m.setStarsEnabled(withKeys);
    m.setItems(items);
    m.setFavoriteKeys(favorites);
}

} // namespace

// Qt Test runs each slot once per row of the slot with the same name plus _data, and QFETCH finds
// a column by its name and type, so both must match in the two slots. Every test builds its own
// model, so no state passes from one to the next.
class TstSelectionList : public QObject {
    Q_OBJECT

private slots:
    void rows_data() {
        QTest::addColumn<QVariantList>("items");
        QTest::addColumn<QStringList>("favorites");
        QTest::addColumn<bool>("withKeys");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("rows");
        const QStringList none;
        // Without favourites there is a single section, and it gets no heading. "# Все" appears
        // only where it has to part the rest from the favourites.
        QTest::newRow("no favourites") << abc() << none << true << "" << QStringList{"a", "b", "c"};
        QTest::newRow("favourite b above the rest")
            << abc() << QStringList{"b"} << true << "" << QStringList{T("# Избранное"), "b", T("# Все"), "a", "c"};
        QTest::newRow("favourites in item order, not star order")
            << abc() << QStringList{"c", "a"} << true << "" << QStringList{T("# Избранное"), "a", "c", T("# Все"), "b"};
        QTest::newRow("all favourites: no rest, no Все header")
            << abc() << QStringList{"a", "b", "c"} << true << "" << QStringList{T("# Избранное"), "a", "b", "c"};
        // A search gives one flat list: b is a favourite and matches, yet it appears once and
        // without a heading.
        QTest::newRow("typing removes both headers") << abc() << QStringList{"b"} << true << "b" << QStringList{"b"};
        QTest::newRow("favourites of another list: no section")
            << abc() << QStringList{"x", "y"} << true << "" << QStringList{"a", "b", "c"};
        QTest::newRow("items without keys have no favourites")
            << abc() << QStringList{"b"} << false << "" << QStringList{"a", "b", "c"};
        // The stored favourite b has no item to point at, so an empty list stays without rows and
        // headings.
        QTest::newRow("empty list") << QVariantList() << QStringList{"b"} << true << "" << QStringList();
        QTest::newRow("nothing matches") << abc() << none << true << "zz" << QStringList();
        // The leading blank is part of the search text, and no title or subtitle here contains "
        // a", so nothing is listed.
        QTest::newRow("query is not trimmed") << abc() << none << true << " a" << QStringList();
        QTest::newRow("case does not matter, Cyrillic too")
            << QVariantList{item(T("ИС-21")), item(T("ис-22")), item(T("ПИ-1"))} << none << true << T("ис")
            << QStringList{T("ИС-21"), T("ис-22")};
        // The search text is in capitals and occurs only in the second item's subtitle, so this
        // row covers both the subtitle search and the folding of Cyrillic letters.
        QTest::newRow("a part of a department finds the teacher")
            << QVariantList{item(T("Иванов И.И."), T("Кафедра высшей математики")),
                            item(T("Петрова А.С."), T("Кафедра программирования"))}
            << none << true << T("ПРОГРАММ") << QStringList{T("Петрова А.С.")};
    }

    // Which rows the sheet lists for its items, favourites and search text.
    void rows() {
        QFETCH(QVariantList, items);
        QFETCH(QStringList, favorites);
        QFETCH(bool, withKeys);
        QFETCH(QString, query);
        QFETCH(QStringList, rows);
        SelectionListModel m;
        configure(m, items, favorites, withKeys);
        m.setQuery(query);
        QCOMPARE(rowsOf(m), rows);
        // The count takes in the headings: one favourite among three items gives five rows.
        QCOMPARE(m.property("count").toInt(), rows.size());
    }

    // A star moves the row between the sections at once and asks the owner to store it; the
    // owner's next favourite set replaces the sheet's own copy.
    void starsMoveRowsAtOnceAndAskTheOwner() {
        SelectionListModel m;
        configure(m, abc(), {"b"});
        // The spy starts after the model is set up, so the counts below come from toggleFavorite
        // alone.
        QSignalSpy toggled(&m, &SelectionListModel::favoriteToggled);
        QVERIFY(m.data(m.index(rowOf(m, "b")), SelectionListModel::FavoriteRole).toBool());

        m.toggleFavorite(rowOf(m, "b")); // the last favourite off
        QCOMPARE(rowsOf(m), (QStringList{"a", "b", "c"}));
        QCOMPARE(toggled.count(), 1);
        // The signal carries the key first and then the whole item map, so the owner can store the
        // key or read other fields of the item.
        QCOMPARE(toggled.at(0).at(0).toString(), QStringLiteral("b"));
        QCOMPARE(toggled.at(0).at(1).toMap().value("title").toString(), QStringLiteral("b"));

        // Starring c puts two headings into the list, which moves a from row 0 to row 3. The
        // second lookup therefore has to come after the first toggle.
        m.toggleFavorite(rowOf(m, "c"));
        m.toggleFavorite(rowOf(m, "a"));
        QCOMPARE(m.localFavorites(), (QStringList{"c", "a"})); // appended in the order starred
        QCOMPARE(rowsOf(m), (QStringList{T("# Избранное"), "a", "c", T("# Все"), "b"}));
        m.toggleFavorite(0); // a header has no star
        QCOMPARE(toggled.count(), 3);

        // The new set is compared with the one the owner gave last, {b}, and not with the sheet's
        // own {c, a}. A comparison with the sheet's copy would find a difference here and throw
        // both new stars away.
        m.setFavoriteKeys({"b"}); // the same set as before: the sheet's own copy stays
        QCOMPARE(m.localFavorites(), (QStringList{"c", "a"}));
        m.setFavoriteKeys({"a"}); // another set from the owner replaces it
        QCOMPARE(m.localFavorites(), QStringList{"a"});
        QCOMPARE(rowsOf(m), (QStringList{T("# Избранное"), "a", T("# Все"), "b", "c"}));
    }

    // No star for a row without a key (a teacher without any name), nor without a star action.
    void starsOnlyForKeyedRows() {
        SelectionListModel m;
        // The second item's key is empty but not null, so item() leaves it empty. There are no
        // favourites and so no headings, which makes row numbers equal item positions in this
        // test.
        configure(m, {item("a"), item(T("Без имени"), QString(), QStringLiteral(""))}, {});
        QSignalSpy toggled(&m, &SelectionListModel::favoriteToggled);
        QVERIFY(m.data(m.index(0), SelectionListModel::StarShownRole).toBool());
        QVERIFY(!m.data(m.index(1), SelectionListModel::StarShownRole).toBool());
        m.toggleFavorite(1);
        QCOMPARE(toggled.count(), 0);
        // Favourites stay enabled here, so this shows that the star switch alone hides the star
        // and makes toggleFavorite do nothing, even for a row with a key.
        m.setStarsEnabled(false);
        QVERIFY(!m.data(m.index(0), SelectionListModel::StarShownRole).toBool());
        m.toggleFavorite(0);
        QCOMPARE(toggled.count(), 0);
    }

    // The selected row is the first item whose value is the page's choice; a blank subtitle is
    // none.
    void selectedRowAndSubtitles() {
        SelectionListModel m;
        // Two items share the value b, so a plain comparison of values would mark both rows. The
        // expected list false, true, false pins the mark to the first of them.
        configure(m, {item("a", "  "), item("b", T("Кафедра")), item("b")}, {});
        m.setSelectedValue("b");
        QList<bool> selected;
        for (int r = 0; r < m.rowCount(); ++r)
            selected << m.data(m.index(r), SelectionListModel::SelectedRole).toBool();
        QCOMPARE(selected, (QList<bool>{false, true, false}));
        QCOMPARE(m.data(m.index(0), SelectionListModel::SubtitleRole).toString(), QString());
        QCOMPARE(m.data(m.index(1), SelectionListModel::SubtitleRole).toString(), T("Кафедра"));
        QCOMPARE(m.itemAt(1).value("value").toString(), QStringLiteral("b"));
        // An empty choice clears the mark, and no row takes it over.
        m.setSelectedValue(QString());
        QVERIFY(!m.data(m.index(1), SelectionListModel::SelectedRole).toBool());
    }

    // Opening the sheet again forgets the search text and the stars not yet stored.
    void reopenStartsFresh() {
        SelectionListModel m;
        configure(m, abc(), {"b"});
        // The sheet's own set is now b and a, while the owner's last set is still {b}. Reopening
        // has to go back to the owner's set, so a returns to the lower section.
        m.toggleFavorite(rowOf(m, "a"));
        m.setQuery("c");
        m.reopen();
        QCOMPARE(m.query(), QString());
        QCOMPARE(m.localFavorites(), QStringList{"b"});
        QCOMPARE(rowsOf(m), (QStringList{T("# Избранное"), "b", T("# Все"), "a", "c"}));
    }

    // A star that changes no row keeps the rows (so they do not slide in again).
    void sameRowsAreNotRebuilt() {
        SelectionListModel m;
        // The favourite x belongs to no item, and the search text leaves a single row. Starring it
        // changes its star but not the list of rows, so one dataChanged is expected and no reset.
        configure(m, abc(), {"x"});
        m.setQuery("a");
        QSignalSpy resets(&m, &QAbstractItemModel::modelReset);
        QSignalSpy changes(&m, &QAbstractItemModel::dataChanged);
        m.toggleFavorite(0); // with a search text the row stays where it is
        QCOMPARE(resets.count(), 0);
        QCOMPARE(changes.count(), 1);
        QVERIFY(m.data(m.index(0), SelectionListModel::FavoriteRole).toBool());
    }

    void facultyIcons_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("icon");
        QTest::newRow("mathematics") << T("Факультет математики и механики") << "calculate";
        // The short form does not contain the stem of the full word for mathematics, so it has to
        // be recognised by itself.
        QTest::newRow("mech-math short form") << T("Мехмат") << "calculate";
        QTest::newRow("physics") << T("Физический факультет") << "science";
        QTest::newRow("chemistry") << T("Химический факультет") << "biotech";
        QTest::newRow("biology") << T("Биологический факультет") << "eco";
        QTest::newRow("geology") << T("Геологический факультет") << "terrain";
        QTest::newRow("geography") << T("Географический факультет") << "terrain";
        QTest::newRow("history") << T("Исторический факультет") << "accountBalance";
        QTest::newRow("philology") << T("Филологический факультет") << "menuBook";
        QTest::newRow("journalism") << T("Факультет журналистики") << "menuBook";
        QTest::newRow("economics") << T("Экономический факультет") << "trendingUp";
        QTest::newRow("finance") << T("Финансовый университет") << "trendingUp";
        QTest::newRow("law") << T("Юридический факультет") << "gavel";
        // Keywords are looked for anywhere in the name, not at word starts: "управления" contains
        // "прав", so a management faculty gets the law icon. This row holds that behaviour in
        // place.
        QTest::newRow("прав inside a longer word") << T("Факультет управления") << "gavel";
        QTest::newRow("computer science") << T("Факультет компьютерных наук") << "computer";
        QTest::newRow("information technology") << T("Факультет информационных технологий") << "computer";
        QTest::newRow("applied maths abbreviation") << T("ФПМИ") << "computer";
        QTest::newRow("cybernetics") << T("Институт кибернетики") << "computer";
        QTest::newRow("medicine") << T("Медицинский институт") << "localHospital";
        QTest::newRow("pharmacy") << T("Фармацевтический факультет") << "localHospital";
        QTest::newRow("foreign languages") << T("Факультет иностранных языков") << "translate";
        QTest::newRow("romance languages") << T("Факультет романо-германских языков") << "translate";
        QTest::newRow("psychology") << T("Факультет психологии") << "psychology";
        QTest::newRow("pedagogy") << T("Педагогический институт") << "psychology";
        QTest::newRow("arts") << T("Институт искусств") << "palette";
        QTest::newRow("fine arts") << T("Художественно-графический факультет") << "palette";
        QTest::newRow("military") << T("Военный учебный центр") << "shield";
        // This name begins with the same letters "физ" as the physics faculty above but expects
        // another icon, so a keyword cut down to those letters would mix the two up.
        QTest::newRow("physical culture") << T("Факультет физкультуры") << "fitnessCenter";
        QTest::newRow("sport") << T("Институт спорта") << "fitnessCenter";
        // The name holds keywords of both economics and law. The order of the rules decides, so
        // moving a rule can change the icon of mixed names such as this one and the next.
        QTest::newRow("an earlier rule wins") << T("Экономико-правовой факультет") << "trendingUp";
        QTest::newRow("mathematics before law") << T("Факультет прикладной математики и права") << "calculate";
        QTest::newRow("no keyword") << T("Подготовительное отделение") << "school";
        // A null name falls through to the same default icon as a name without a keyword, so
        // callers get a usable icon name either way.
        QTest::newRow("empty") << QString() << "school";
    }
    void facultyIcons() {
        QFETCH(QString, name);
        QFETCH(QString, icon);
        QCOMPARE(facultyIconName(name), icon);
    }
};

// The class with Q_OBJECT is defined in this source file, so its generated moc code has to be
// included here, after the class.
QTEST_MAIN(TstSelectionList)
#include "tst_selection_list.moc"
