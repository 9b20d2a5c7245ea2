// The custom themes holder over a real user database and the real interface preferences holder:
// listing, applying and taking back, deleting, saving new and edited themes, what each tells the
// look, what it records, and how every failure ends as words in the state.
#include <QSignalSpy>
#include <QtTest>

#include "presentation/theme/utils/manifest_preview.h"
#include "raw_sqlite.h"
#include "themes_test_support.h"

using namespace pylo::hub;
using namespace pylo::core;
using pylo::test::await;
using pylo::test::RawSqlite;
using themes_test::manifestText;
using themes_test::UserThemes;

namespace {
// Decodes the literal as UTF-8, so the Cyrillic names compare equal to the text that the cubit and
// the stored manifests give back.
QString T(const char *s) { return QString::fromUtf8(s); }
// Gives the parsed form of the JSON that manifestText writes, so a test can hand a manifest to
// saveTheme or to an event without storing it first.
CustomThemeManifest manifestNamed(const QString &name, bool dark = false) {
    return CustomThemeManifest::fromText(manifestText(name, dark).toStdString());
}
} // namespace

// The tests build their own UserThemes, so no rows, state or recorded events pass from one to the
// next. The cubit's operations are awaited to their end, but what they tell the look is read
// through activeName(), and settle() has to run before that for the theme bloc to have handled its
// events.
class TstCustomThemesCubit : public QObject {
    Q_OBJECT

private slots:
    void listsEveryStoredThemeWithItsCount() {
        UserThemes u;
        auto cubit = u.cubit();
        await(cubit->loadThemes());
        // With no rows the subtitle is an invitation to create a scheme, not a count of zero.
        QCOMPARE(cubit->subtitle(), T("Создайте свою цветовую схему"));
        u.insert(manifestText(T("Океан")));
        // The fixture stores the text as it is. saveTheme could not make such a row, since it
        // takes a manifest that has already been parsed.
        u.insert(QStringLiteral("не json"));
        await(cubit->loadThemes());
        QCOMPARE(cubit->themeCount(), 2);
        QCOMPARE(cubit->subtitle(), T("2 темы"));
        const CustomThemesModel *rows = cubit->themesModel();
        QCOMPARE(rows->rowCount(), 2);
        QCOMPARE(rows->index(0).data(CustomThemesModel::ReadableRole).toBool(), true);
        QCOMPARE(rows->index(0).data(CustomThemesModel::PreviewRole).value<ManifestPreview>().name, T("Океан"));
        // A damaged row is listed, marked as unreadable.
        QCOMPARE(rows->index(1).data(CustomThemesModel::ReadableRole).toBool(), false);
        // An unreadable row is not a failed load: the damage is marked on the row and no message
        // is set.
        QVERIFY(!cubit->state().errorMessage);
    }

    // The list's rows are the themes, not the states: applying a theme, reloading, editing and
    // taking it back change rows in place; only a theme added or deleted adds or removes a row.
    void rowsOutliveTheStates() {
        UserThemes u;
        const qint64 ocean = u.insert(manifestText(T("Океан")));
        const qint64 night = u.insert(manifestText(T("Ночь"), true));
        auto cubit = u.cubit();
        await(cubit->loadThemes());
        CustomThemesModel *rows = cubit->themesModel();
        QCOMPARE(rows->rowCount(), 2);
        // Persistent indexes move with their rows and become invalid when the row is removed or
        // the model is reset, so they tell rows changed in place from rows taken out and put back.
        const QPersistentModelIndex oceanRow(rows->index(0));
        const QPersistentModelIndex nightRow(rows->index(1));
        // The spies start after the first load, so the two rows it brought in are not counted
        // below.
        QSignalSpy resets(rows, &QAbstractItemModel::modelReset);
        QSignalSpy inserted(rows, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(rows, &QAbstractItemModel::rowsRemoved);
        QSignalSpy changed(rows, &QAbstractItemModel::dataChanged);

        await(cubit->applyTheme(cubit->state().themes[1]));
        QCOMPARE(nightRow.data(CustomThemesModel::ActiveRole).toBool(), true);
        // Nothing was active before, so one row changes and one signal is due: the row of "Ночь"
        // turns active.
        QCOMPARE(changed.size(), 1);
        await(cubit->loadThemes());
        // The reload finds the same rows with the same values, so it must not announce a change
        // and the count stays at 1.
        QCOMPARE(changed.size(), 1);
        // With an id, saveTheme rewrites that stored row instead of adding one, so the same
        // persistent index shows the new name.
        await(cubit->saveTheme(pylo::core::CustomThemeManifest::fromText(manifestText(T("Ночь 2"), true).toStdString()),
                               night));
        QCOMPARE(nightRow.data(CustomThemesModel::PreviewRole).value<ManifestPreview>().name, T("Ночь 2"));
        await(cubit->unapplyTheme());
        QCOMPARE(nightRow.data(CustomThemesModel::ActiveRole).toBool(), false);
        QCOMPARE(inserted.size(), 0);
        QCOMPARE(removed.size(), 0);

        const qint64 added = u.insert(manifestText(T("Лес")));
        await(cubit->loadThemes());
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(rows->index(2).data(CustomThemesModel::ThemeIdRole).toLongLong(), added);
        // The removed row stood first, so the night row moves from 1 to 0 and three rows become
        // two.
        await(cubit->deleteTheme(ocean));
        QCOMPARE(removed.size(), 1);
        QVERIFY(!oceanRow.isValid());
        QCOMPARE(nightRow.row(), 0);
        QCOMPARE(rows->rowCount(), 2);
        QCOMPARE(resets.size(), 0);
    }

    // The Russian plural goes by the last digits: 1 takes "тема", 2 to 4 take "темы", and the rest
    // take "тем", with 11 to 14 belonging to the rest whatever their last digit.
    void countWords_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("word");
        for (int n : {1, 21, 101})
            QTest::addRow("%d", n) << n << T("тема");
        for (int n : {2, 3, 4, 22, 34})
            QTest::addRow("%d", n) << n << T("темы");
        // The hundreds do not matter but the teens do: 111 ends in 11 and takes "тем", while 101
        // above ends in 01 and takes "тема".
        for (int n : {0, 5, 11, 12, 14, 19, 111, 112})
            QTest::addRow("%d", n) << n << T("тем");
    }
    void countWords() {
        QFETCH(int, count);
        QFETCH(QString, word);
        QCOMPARE(CustomThemesCubit::themeCountWord(count), word);
    }

    // Applying one theme and then another leaves exactly the second active and in force;
    // tapping it again takes it back.
    void applyAnotherThenTakeBack() {
        UserThemes u;
        const qint64 a = u.insert(manifestText(T("Первая")));
        const qint64 b = u.insert(manifestText(T("Вторая"), true));
        auto cubit = u.cubit();
        await(cubit->loadThemes());
        await(cubit->applyTheme(cubit->state().themes[0]));
        themes_test::UserThemes::settle();
        QCOMPARE(u.activeName(), T("Первая"));
        // The first theme is not taken back by the test; applying the second has to clear the
        // first one's flag by itself.
        await(cubit->applyTheme(cubit->state().themes[1]));
        themes_test::UserThemes::settle();
        QCOMPARE(u.activeName(), T("Вторая"));
        QCOMPARE(cubit->state().themes[0].isActive, false);
        QCOMPARE(cubit->state().themes[1].isActive, true);
        // back() is the record of the latest apply, so the properties below must be those of the
        // second, dark theme.
        QCOMPARE(u.analytics->events.back().name, QStringLiteral("theme_applied"));
        QCOMPARE(u.analytics->events.back().props["theme_id"].get<qint64>(), b);
        QCOMPARE(u.analytics->events.back().props["preset_name"].get<std::string>(), std::string("Вторая"));
        QCOMPARE(u.analytics->events.back().props["is_dark_mode"].get<bool>(), true);

        // toggleTheme is called with an id and not awaited, hence the polling on the next line.
        // The theme is active, so the toggle takes it back.
        cubit->toggleTheme(b);
        QTRY_VERIFY(!cubit->state().themes[1].isActive);
        themes_test::UserThemes::settle();
        QCOMPARE(u.activeName(), QString());
        Q_UNUSED(a)
    }

    // A stored payload that does not read changes nothing: not marked active, the look as it was.
    void applyingAnUnreadableThemeChangesNothing_data() {
        // The payloads fail at different depths: at the JSON syntax, at the top-level shape, at a
        // missing key and at the value of a key.
        QTest::addColumn<QString>("payload");
        QTest::newRow("not JSON") << "{не json";
        QTest::newRow("a list") << "[1,2]";
        // Starts from a complete manifest and takes out one key, so the missing flag is the sole
        // reason for the refusal.
        QTest::newRow("no dark flag") << [] {
            Json m = themes_test::manifestJson(QStringLiteral("x"));
            m.erase("_is_dark");
            return QString::fromStdString(m.dump());
        }();
        QTest::newRow("a colour that is no colour") << [] {
            Json m = themes_test::manifestJson(QStringLiteral("x"));
            m["_accent_color"] = "#синий";
            return QString::fromStdString(m.dump());
        }();
    }
    void applyingAnUnreadableThemeChangesNothing() {
        QFETCH(QString, payload);
        UserThemes u;
        u.insert(manifestText(T("Рабочая")), true);
        // The row is stored as active, but the look learns of it through this event. Without a
        // theme in force first, the test could not show that the failed apply left it alone.
        u.themeBloc->add(LoadActiveCustomThemeEvent{});
        QTRY_COMPARE(u.activeName(), T("Рабочая"));
        const QString before = u.activeName();
        const qint64 broken = u.insert(payload);
        auto cubit = u.cubit();
        await(cubit->loadThemes());
        await(cubit->applyTheme(cubit->state().themes[1]));
        themes_test::UserThemes::settle();
        QCOMPARE(cubit->state().errorMessage.value_or(QString()), CustomThemesCubit::kUnreadable);
        // Read from the database and not from the cubit's state: had the flag moved to the broken
        // row, the shown theme and the stored one would disagree at the next load.
        const QList<CustomTheme> rows = u.rows();
        QCOMPARE(rows[0].isActive, true);
        QCOMPARE(rows[1].id, broken);
        QCOMPARE(rows[1].isActive, false);
        QCOMPARE(u.activeName(), before);
    }

    void unapplyWithNothingActiveStillClearsTheLook() {
        UserThemes u;
        // The manifest goes straight to the theme bloc with no row behind it, so unapplyTheme
        // finds nothing active in the database and must clear the look all the same.
        u.themeBloc->add(
            SetCustomThemeManifestEvent{std::make_shared<const CustomThemeManifest>(manifestNamed(T("Чужая")))});
        themes_test::UserThemes::settle();
        QCOMPARE(u.activeName(), T("Чужая"));
        auto cubit = u.cubit();
        await(cubit->unapplyTheme());
        themes_test::UserThemes::settle();
        QCOMPARE(u.activeName(), QString());
    }

    void deleting_data() {
        QTest::addColumn<bool>("deleteActive");
        QTest::newRow("the active theme") << true;
        QTest::newRow("an inactive theme") << false;
    }
    void deleting() {
        QFETCH(bool, deleteActive);
        UserThemes u;
        const qint64 active = u.insert(manifestText(T("Активная")));
        const qint64 other = u.insert(manifestText(T("Другая")));
        auto cubit = u.cubit();
        await(cubit->loadThemes());
        await(cubit->applyTheme(cubit->state().themes[0]));
        themes_test::UserThemes::settle();
        // One theme remains in both cases; the difference is the look, which is cleared with the
        // active theme and untouched when the other one goes.
        await(cubit->deleteTheme(deleteActive ? active : other));
        themes_test::UserThemes::settle();
        QCOMPARE(cubit->themeCount(), 1);
        QCOMPARE(u.rows().size(), 1);
        QCOMPARE(u.activeName(), deleteActive ? QString() : T("Активная"));
    }

    // The row goes before the look: a delete of the active theme that the database refuses leaves
    // it stored, still active and still shown, and says so; the same delete allowed clears both.
    void aRefusedDeleteOfTheActiveThemeKeepsItShown() {
        UserThemes u;
        const qint64 active = u.insert(manifestText(T("Активная")));
        auto cubit = u.cubit();
        await(cubit->loadThemes());
        await(cubit->applyTheme(cubit->state().themes[0]));
        themes_test::UserThemes::settle();
        QCOMPARE(u.activeName(), T("Активная"));
        RawSqlite raw(u.storage->db()->filePath());
        // The trigger aborts deletes inside SQLite but lets updates through. If the active flag
        // were cleared before the delete, that change would stay behind, and the isActive check
        // below would catch it.
        raw.exec(QStringLiteral("CREATE TRIGGER refuse_delete BEFORE DELETE ON custom_themes "
                                "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        await(cubit->deleteTheme(active));
        themes_test::UserThemes::settle();
        QCOMPARE(cubit->errorText(), CustomThemesCubit::kDeleteFailed);
        QCOMPARE(u.rows().size(), 1);
        QVERIFY(u.rows()[0].isActive);
        QCOMPARE(u.activeName(), T("Активная"));

        // With the trigger gone the same call on the same cubit must succeed, so the earlier
        // refusal left nothing behind that blocks a second try.
        raw.exec(QStringLiteral("DROP TRIGGER refuse_delete"));
        await(cubit->deleteTheme(active));
        themes_test::UserThemes::settle();
        QCOMPARE(u.rows().size(), 0);
        QCOMPARE(u.activeName(), QString());
        QCOMPARE(cubit->themeCount(), 0);
    }

    void savingNewAndEdited() {
        UserThemes u;
        auto cubit = u.cubit();
        CustomThemeManifest fresh = manifestNamed(T("Новая"), true);
        fresh.backgroundImage = QString();
        // Without an id saveTheme adds a row and answers true. Saving is not applying, so the new
        // row is inactive.
        QVERIFY(await(cubit->saveTheme(fresh)));
        QCOMPARE(u.rows().size(), 1);
        QCOMPARE(u.rows()[0].isActive, false);
        // The stored payload is the manifest's own JSON, character for character.
        QCOMPARE(u.rows()[0].jsonPayload, QString::fromStdString(fresh.toJson().dump()));
        const auto &created = u.analytics->events.back();
        QCOMPARE(created.name, QStringLiteral("theme_created"));
        QCOMPARE(created.props["name"].get<std::string>(), std::string("Новая"));
        QCOMPARE(created.props["is_dark"].get<bool>(), true);
        QCOMPARE(created.props["has_bg_image"].get<bool>(), false);

        // An edit of an inactive theme changes only its payload.
        const qint64 id = u.rows()[0].id;
        QVERIFY(await(cubit->saveTheme(manifestNamed(T("Правка")), id)));
        themes_test::UserThemes::settle();
        QCOMPARE(u.rows()[0].isActive, false);
        QVERIFY(u.rows()[0].jsonPayload.contains(T("Правка")));
        QCOMPARE(u.activeName(), QString());

        // An edit of the active theme shows at once.
        await(cubit->applyTheme(cubit->state().themes[0]));
        // The apply above took themes[0] although this test never calls loadThemes, so saveTheme
        // has to refresh the list in the state itself.
        QVERIFY(await(cubit->saveTheme(manifestNamed(T("Снова")), id)));
        themes_test::UserThemes::settle();
        QCOMPARE(u.activeName(), T("Снова"));
        QCOMPARE(u.rows()[0].isActive, true);

        // A theme that is gone stores nothing and says so.
        QVERIFY(!await(cubit->saveTheme(manifestNamed(T("Призрак")), id + 100)));
        // An id with no row must not fall back to adding one: the count stays at 1.
        QCOMPARE(u.rows().size(), 1);
        QCOMPARE(cubit->state().errorMessage.value_or(QString()), CustomThemesCubit::kSaveMissing);
    }

    // Nobody signed in: the list stays empty and every operation only sets the message.
    void withoutADatabase() {
        UserThemes u(false);
        auto cubit = u.cubit();
        await(cubit->loadThemes());
        QCOMPARE(cubit->themeCount(), 0);
        QCOMPARE(cubit->errorText(), CustomThemesCubit::kNoDatabase);
        QVERIFY(!await(cubit->saveTheme(manifestNamed(T("Новая")))));
        QCOMPARE(cubit->errorText(), CustomThemesCubit::kNoDatabase);
        // The list is empty without a database, so the theme to apply is made by hand.
        await(cubit->applyTheme(CustomTheme{1, manifestText(T("x")), false}));
        QCOMPARE(cubit->errorText(), CustomThemesCubit::kNoDatabase);
        await(cubit->deleteTheme(1));
        QCOMPARE(cubit->errorText(), CustomThemesCubit::kNoDatabase);
        themes_test::UserThemes::settle();
        QCOMPARE(u.activeName(), QString());
    }

    // A failing analytics repository never stops an operation.
    void recordingFailuresAreSwallowed() {
        UserThemes u;
        u.analytics->failing = true;
        auto cubit = u.cubit();
        // The save still answers true while the recording throws, and the theme it stored can be
        // applied on the next line.
        QVERIFY(await(cubit->saveTheme(manifestNamed(T("Новая")))));
        await(cubit->applyTheme(cubit->state().themes[0]));
        themes_test::UserThemes::settle();
        QCOMPARE(u.activeName(), T("Новая"));
        QVERIFY(!cubit->state().errorMessage);
    }
};

// Nothing here needs a window system, so the test runs on a QCoreApplication.
QTEST_GUILESS_MAIN(TstCustomThemesCubit)
#include "tst_custom_themes_cubit.moc"
