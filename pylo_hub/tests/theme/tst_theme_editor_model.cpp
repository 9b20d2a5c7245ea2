// The theme editor's model over a real user database and the stand-in's themes service: opening
// a new, an existing, a vanished and a damaged theme; saving (refused while one runs, kept open
// with words when nothing was stored, a blank name refused); uploading a picture from disk.
#include <QSignalSpy>
#include <QtTest>

#include "presentation/theme/view/theme_editor_model.h"
#include "themes_test_support.h"

using namespace pylo::hub;
using namespace pylo::core;
using namespace pylo::standin;
using pylo::test::await;
using themes_test::UserThemes;

namespace {
QString T(const char *s) { return QString::fromUtf8(s); }
} // namespace

// Qt Test calls init and cleanup around each row, not just each function, so every row has its own
// server and request counts start from zero.
class TstThemeEditorModel : public QObject {
    Q_OBJECT

    pylo::test::TestCerts m_certs = pylo::test::TestCerts::fromEnvironment();
    std::unique_ptr<StandinServer> m_server;
    std::shared_ptr<ThemesService> m_service;
    std::unique_ptr<themes_test::Client> m_client;

    // Without an id the editor opens for a new theme. The model works on the database and cubit of
    // u, so a test declares u first and the model is destroyed before it.
    std::unique_ptr<ThemeEditorModel> editor(UserThemes &u, std::optional<qint64> id) {
        return themes_test::openEditor(u, id, u.cubit(), m_client->repository, m_server->baseUrl());
    }

private slots:
    // A failure here stops the whole class, so missing certificates give one clear error instead
    // of one in each test.
    void initTestCase() { QVERIFY(m_certs.isValid()); }
    void init() {
        // The order matters: the service is installed on a running server, and the client needs
        // that server's base address.
        m_server = pylo::test::startStandin(m_certs);
        m_service = ThemesService::install(*m_server, ThemesService::defaultCatalogFile());
        m_client = std::make_unique<themes_test::Client>(m_certs, m_server->baseUrl(), QStringLiteral("127.0.0.1"));
    }
    void cleanup() {
        // Taken down in reverse, so the client is gone before the server it talks to.
        m_client.reset();
        m_service.reset();
        m_server.reset();
    }

    void opening_data() {
        QTest::addColumn<QString>("row"); // "none" (a new theme), "stored", "gone", "damaged"
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("dark");
        // A new theme comes with a name already filled in, so it can be saved without typing.
        QTest::newRow("a new theme") << "none" << T("Новая тема") << false;
        QTest::newRow("a stored theme") << "stored" << T("Ночь") << true;
        // Gone and damaged themes end alike: an empty name, light mode and default colours, but
        // still an edit, not a new theme.
        QTest::newRow("a theme that is gone") << "gone" << QString() << false;
        QTest::newRow("a damaged theme") << "damaged" << QString() << false;
    }
    void opening() {
        QFETCH(QString, row);
        QFETCH(QString, name);
        QFETCH(bool, dark);
        UserThemes u;
        std::optional<qint64> id;
        // The damaged row is valid JSON whose name is a number. It is inserted as raw text, so it
        // fails when the editor reads it and not on the way in. Id 99 is absent because nothing
        // was inserted in that row.
        if (row == QLatin1String("stored"))
            id = u.insert(themes_test::manifestText(T("Ночь"), true, 0xFF4C9AFF));
        else if (row == QLatin1String("gone"))
            id = 99;
        else if (row == QLatin1String("damaged"))
            id = u.insert(QStringLiteral("{\"_name\":1}"));
        auto model = editor(u, id);
        // Loading is over by the time the editor is handed back, so the fields can be read at
        // once.
        QVERIFY(!model->loading());
        QCOMPARE(model->name(), name);
        QCOMPARE(model->description(), QString());
        QCOMPARE(model->isDark(), dark);
        // Follows the id that was asked for, not whether a theme was found under it.
        QCOMPARE(model->isEdit(), id.has_value());
        if (row == QLatin1String("stored"))
            QCOMPARE(model->colorOf(QStringLiteral("_accent_color")), QColor::fromRgba(0xFF4C9AFF));
        else
            QCOMPARE(model->colorOf(QStringLiteral("_accent_color")), QColor::fromRgba(0xFF0056C6));
        // The opening is reported first, and also when the theme could not be loaded.
        QCOMPARE(u.analytics->events.front().name, QStringLiteral("theme_editor_opened"));
        QCOMPARE(u.analytics->events.front().props["is_edit"].get<bool>(), id.has_value());
    }

    // A double click stores one theme: the second save is refused while the first runs.
    void oneSaveAtATime() {
        UserThemes u;
        auto model = editor(u, std::nullopt);
        model->setName(T("  Океан "));
        QSignalSpy saved(model.get(), &ThemeEditorModel::saved);
        model->save();
        // save() returns while the work is still running; this state is what the second call runs
        // into.
        QVERIFY(model->saving());
        model->save();
        QTRY_COMPARE(saved.size(), 1);
        // The first signal says nothing about a second save that may still be on its way, so the
        // rows are counted after things have settled.
        themes_test::UserThemes::settle();
        QCOMPARE(u.rows().size(), 1);
        // The name is stored without the spaces typed around it.
        QCOMPARE(CustomThemeManifest::fromText(u.rows()[0].jsonPayload.toStdString()).name, T("Океан"));
        QVERIFY(!model->saving());
    }

    void aBlankNameIsNotSaved() {
        UserThemes u;
        auto model = editor(u, std::nullopt);
        model->setName(QStringLiteral("   "));
        // The result is false and no row appears: the manifest's placeholder for a blank name must
        // not let such a theme through.
        QVERIFY(!await(model->saveNow()));
        QCOMPARE(model->nameError(), T("Введите название"));
        QCOMPARE(u.rows().size(), 0);
        // Typing a usable name clears the error at once, without another attempt to save.
        model->setName(T("Имя"));
        QCOMPARE(model->nameError(), QString());
    }

    // A save that stored nothing keeps the editor open and says why.
    void aSaveThatStoredNothing_data() {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("message");
        // There is a database, but no row 5 was ever inserted, so the update finds nothing to
        // change.
        QTest::newRow("the theme was deleted meanwhile") << true << CustomThemesCubit::kSaveMissing;
        QTest::newRow("nobody signed in") << false << CustomThemesCubit::kNoDatabase;
    }
    void aSaveThatStoredNothing() {
        QFETCH(bool, signedIn);
        QFETCH(QString, message);
        UserThemes u(signedIn);
        // Both rows open id 5; whether anyone is signed in decides which message comes back.
        auto model = editor(u, qint64(5));
        // The theme could not be loaded, so its name is empty. Without a name the save would be
        // refused for that and never reach the database.
        model->setName(T("Имя"));
        QSignalSpy saved(model.get(), &ThemeEditorModel::saved);
        QSignalSpy failed(model.get(), &ThemeEditorModel::saveFailed);
        QVERIFY(!await(model->saveNow()));
        QCOMPARE(saved.size(), 0);
        QCOMPARE(failed.size(), 1);
        QCOMPARE(failed[0][0].toString(), message);
    }

    void uploads_data() {
        QTest::addColumn<QString>("file");    // "png", "webp", "text", "missing", "remote", "device", "large"
        QTest::addColumn<QString>("message"); // empty: nothing said
        QTest::addColumn<bool>("imageSet");
        QTest::newRow("a picture") << "png" << T("Изображение загружено") << true;
        QTest::newRow("a WebP picture") << "webp" << T("Изображение загружено") << true;
        // The file is called notes.png, so the verdict has to come from its content and not from
        // its extension.
        QTest::newRow("a file that is no picture") << "text" << T("Файл не является изображением") << false;
        QTest::newRow("a file that cannot be read") << "missing" << T("Ошибка загрузки изображения") << false;
        // An address that is not a local file is passed over silently: no message, no request, no
        // image.
        QTest::newRow("no file on disk") << "remote" << QString() << false;
        // Neither is read whole: a device never ends, and the size on disk may change meanwhile.
        QTest::newRow("a device that never ends") << "device" << T("Ошибка загрузки изображения") << false;
        QTest::newRow("a picture past the limit") << "large" << T("Ошибка загрузки изображения") << false;
    }
    void uploads() {
        QFETCH(QString, file);
        QFETCH(QString, message);
        QFETCH(bool, imageSet);
        UserThemes u;
        auto model = editor(u, std::nullopt);
        QUrl url;
        if (file == QLatin1String("png"))
            url = QUrl::fromLocalFile(themes_test::writePng(u.dir.filePath(QStringLiteral("фон.png"))));
        else if (file == QLatin1String("webp")) {
            QImage picture(32, 18, QImage::Format_RGB32);
            picture.fill(QColor(0x2e, 0x7d, 0x32));
            const QString path = u.dir.filePath(QStringLiteral("фон.webp"));
            // Writing WebP depends on Qt's image format plugin; where it is not installed, the row
            // fails here and not later with a misleading message.
            QVERIFY(picture.save(path, "webp"));
            url = QUrl::fromLocalFile(path);
        } else if (file == QLatin1String("text")) {
            QFile f(u.dir.filePath(QStringLiteral("notes.png")));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("это не картинка");
            // Closing flushes the text to disk before the model opens the same file.
            f.close();
            url = QUrl::fromLocalFile(f.fileName());
        } else if (file == QLatin1String("missing"))
            url = QUrl::fromLocalFile(u.dir.filePath(QStringLiteral("нет.png")));
        else if (file == QLatin1String("device"))
            url = QUrl::fromLocalFile(QStringLiteral("/dev/zero"));
        else if (file == QLatin1String("large")) {
            const QString path = themes_test::writePng(u.dir.filePath(QStringLiteral("большой.png")));
            QFile f(path);
            // ReadWrite keeps the picture in place. WriteOnly would empty the file first, and the
            // row would then test a file of zeros instead of a large picture.
            QVERIFY(f.open(QIODevice::ReadWrite));
            // 64 * 1024 * 1024 is 67108864 bytes. The start is still a real PNG, so the size is
            // what gets it refused.
            QVERIFY(f.resize(64LL * 1024 * 1024)); // sparse: the picture, then zeros
            url = QUrl::fromLocalFile(path);
        } else
            url = QUrl(QStringLiteral("https://example.invalid/a.png"));
        QSignalSpy said(model.get(), &ThemeEditorModel::message);
        // For the endless device, coming back from this wait at all is part of what is tested.
        await(model->upload(url));
        QVERIFY(!model->uploading());
        // No signal counts as an empty message, which is how the "remote" row expects silence.
        QCOMPARE(said.isEmpty() ? QString() : said[0][0].toString(), message);
        QCOMPARE(!model->backgroundImage().isEmpty(), imageSet);
        if (imageSet) {
            // The service answered a path; it is stored under the service's own address.
            QVERIFY2(model->backgroundImage().startsWith(m_server->baseUrl().toString() + QStringLiteral("/uploads/")),
                     qPrintable(model->backgroundImage()));
            // Exactly one request, so the picture was not sent twice.
            QCOMPARE(m_server->count("POST", QStringLiteral("/api/themes/upload-image")), 1);
        } else {
            // Refused files are stopped on this side; the service never hears of them.
            QCOMPARE(m_server->count("POST", QStringLiteral("/api/themes/upload-image")), 0);
        }
    }
};

// QImage and QColor work without a GUI application, so this suite needs no display either.
QTEST_GUILESS_MAIN(TstThemeEditorModel)
#include "tst_theme_editor_model.moc"
