// The article page and the article sheet over a loaded article, a failure and the spinner: which
// lines show, what the buttons do, and pictures of both in light and dark.
#include <QAccessible>
#include <QSignalSpy>
#include <QtTest>

#include <QNetworkAccessManager>
#include <QNetworkReply>

#include "data/models/news_models.h"
#include "page_test_support.h"
#include "presentation/news/view/news_article_model.h"
#include "standin_server.h"
#include "theme/app_theme.h"
#include "view_harness.h"

using pylo::core::AppTheme;
using pylo::core::Brightness;
using pylo::core::ThemePreset;
using pylo::hub::NewsArticleModel;
using pylo::hub::NewsDetail;
using pylo::test::ViewHarness;

namespace {

// The views' pictures do not load here; the inline icons themselves are covered by the body
// rules' suite.
const QString kAssetHost = QStringLiteral("http://127.0.0.1:9");

NewsDetail article(bool withAuthor, bool withDate, bool withContent) {
    NewsDetail d;
    d.id = QStringLiteral("n1");
    d.title = QStringLiteral("Олимпиада по программированию <b>2024</b>");
    if (withAuthor)
        d.authorName = QStringLiteral("Пресс-служба");
    if (withDate)
        d.publishedAt = QDateTime(QDate(2024, 3, 5), QTime(11, 30), QTimeZone::utc()).toSecsSinceEpoch();
    if (withContent)
        d.content = QStringLiteral(
            "<p>Команда заняла <b>первое</b> место.</p>"
            "<ul><li>Первый пункт</li><li>Второй пункт</li></ul><p><a href=\"javascript:alert(1)\">ссылка</a></p>");
    return d;
}

QVariantMap pageProperties(QObject *articleModel, const QString &error = QString()) {
    return {{QStringLiteral("newsId"), QStringLiteral("n1")},
            {QStringLiteral("article"), QVariant::fromValue(articleModel)},
            {QStringLiteral("errorMessage"), error}};
}

QVariantMap sheetProperties(QObject *articleModel, const QString &error = QString()) {
    return {{QStringLiteral("newsId"), QStringLiteral("n1")},
            {QStringLiteral("article"), QVariant::fromValue(articleModel)},
            {QStringLiteral("errorMessage"), error}};
}

QString textOf(const ViewHarness &h, const char *name) {
    QQuickItem *item = h.find(QString::fromLatin1(name));
    return item ? item->property("text").toString() : QStringLiteral("<missing>");
}

// Block `row` of the body's list: its item, and its text item when it is a text block.
QQuickItem *blockAt(const ViewHarness &h, int row) { return h.find(QStringLiteral("articleBlock_%1").arg(row)); }

QQuickItem *blockTextAt(const ViewHarness &h, int row) {
    QQuickItem *block = blockAt(h, row);
    return block ? block->findChild<QQuickItem *>(QStringLiteral("articleBlockText")) : nullptr;
}

QString accessibleRoleOf(QQuickItem *item) {
    QAccessibleInterface *accessible = item ? QAccessible::queryAccessibleInterface(item) : nullptr;
    return accessible ? QString::number(int(accessible->role())) : QString();
}

bool shown(const ViewHarness &h, const char *name) {
    QQuickItem *item = h.find(QString::fromLatin1(name));
    return item && ViewHarness::isShown(item);
}

} // namespace

class TstNewsArticleViews : public QObject {
    Q_OBJECT

private slots:
    void loadedArticle_data() {
        QTest::addColumn<bool>("sheet");
        QTest::addColumn<bool>("withAuthor");
        QTest::addColumn<bool>("withDate");
        QTest::addColumn<QString>("dateLine");
        QTest::addColumn<QString>("authorLine");
        QTest::newRow("page") << false << true << true << QStringLiteral("5 марта 2024, 14:30")
                              << QStringLiteral("Автор: Пресс-служба");
        QTest::newRow("sheet") << true << true << true << QStringLiteral("05.03.2024") << QStringLiteral("Пресс-служба");
        QTest::newRow("page without author or date") << false << false << false << QString() << QString();
        QTest::newRow("sheet without author or date") << true << false << false << QString() << QString();
    }

    // Titles and authors are plain text; the date form is the view's own; a missing author or
    // date leaves no line.
    void loadedArticle() {
        QFETCH(bool, sheet);
        QFETCH(bool, withAuthor);
        QFETCH(bool, withDate);
        QFETCH(QString, dateLine);
        QFETCH(QString, authorLine);
        NewsArticleModel model(article(withAuthor, withDate, true), kAssetHost, QTimeZone("Europe/Moscow"));
        ViewHarness h;
        QVERIFY(h.load(sheet ? QStringLiteral("NewsModal") : QStringLiteral("NewsDetailPage"),
                       sheet ? sheetProperties(&model) : pageProperties(&model)));
        QVERIFY(shown(h, "articleBody"));
        QVERIFY(!shown(h, "articleLoading"));
        QCOMPARE(textOf(h, "articleTitle"), model.title());
        QCOMPARE(h.find(QStringLiteral("articleTitle"))->property("textFormat").toInt(), int(Qt::PlainText));
        QCOMPARE(shown(h, "articleDate"), !dateLine.isEmpty());
        if (!dateLine.isEmpty())
            QCOMPARE(textOf(h, "articleDate"), dateLine);
        QCOMPARE(shown(h, "articleAuthor"), !authorLine.isEmpty());
        if (!authorLine.isEmpty())
            QCOMPARE(textOf(h, "articleAuthor"), authorLine);
        // The body is its blocks, each in the inline markup the model wrote, read by its role.
        const QList<std::pair<QString, QAccessible::Role>> blocks{
            {QStringLiteral("Команда заняла <b>первое</b> место."), QAccessible::Paragraph},
            {QStringLiteral("Первый пункт"), QAccessible::ListItem},
            {QStringLiteral("Второй пункт"), QAccessible::ListItem},
            {QStringLiteral("ссылка"), QAccessible::Paragraph}};
        for (int row = 0; row < blocks.size(); ++row) {
            QQuickItem *text = blockTextAt(h, row);
            QVERIFY2(text, qPrintable(QString::number(row)));
            QCOMPARE(text->property("text").toString(), blocks[row].first);
            QCOMPARE(text->property("textFormat").toInt(), int(Qt::RichText) + 3); // Text.StyledText
            QCOMPARE(accessibleRoleOf(text), QString::number(int(blocks[row].second)));
        }
        QVERIFY(!blockAt(h, int(blocks.size())));
    }

    // The asset host's inline icons are drawn in the text colour of the theme, at the text's
    // size; a picture from elsewhere keeps its own colours. Both come through the picture cache
    // from the host, and neither prints a warning.
    void inlinePictures_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("sheet");
        QTest::newRow("page light") << false << false;
        QTest::newRow("page dark") << true << false;
        QTest::newRow("sheet dark") << true << true;
    }
    void inlinePictures() {
        QFETCH(bool, dark);
        QFETCH(bool, sheet);
        pylo::standin::StandinServer::Options o;
        o.tls = false;
        o.fixturesDir.clear();
        pylo::standin::StandinServer host(o);
        QVERIFY(host.listen());
        const auto png = [](QColor color) {
            QImage image(32, 32, QImage::Format_ARGB32);
            image.fill(color);
            return pylo::standin::ScriptedAnswer::text(200, pylo::test::pngBytes(image), "image/png");
        };
        host.script("GET", QStringLiteral("/app/assets/star.png"), png(QColor(200, 30, 30)), -1);
        host.script("GET", QStringLiteral("/pics/green.png"), png(QColor(0, 200, 0)), -1);
        NewsDetail d = article(false, false, false);
        d.content = QStringLiteral("<p><span class=\"i\" data-n=\"star\">★</span></p><p><img src=\"%1/pics/green.png\"></p>")
                        .arg(host.baseUrl().toString());
        NewsArticleModel model(d, host.baseUrl().toString(), QTimeZone::utc());
        ViewHarness h;
        h.theme().setTheme(
            AppTheme::buildThemeData(dark ? Brightness::dark : Brightness::light, ThemePreset::classicBlue, false));
        QVERIFY(h.load(sheet ? QStringLiteral("NewsModal") : QStringLiteral("NewsDetailPage"),
                       sheet ? sheetProperties(&model) : pageProperties(&model), QSize(420, 700)));
        QTRY_COMPARE(host.count("GET", QStringLiteral("/app/assets/star.png")), 1);
        QTRY_COMPARE(host.count("GET", QStringLiteral("/pics/green.png")), 1);
        const QColor ink = h.theme().colors().onSurface;
        QQuickItem *content = h.find(QStringLiteral("articleBody"));
        const auto count = [&](QColor wanted) {
            const QImage frame = h.window()->grabWindow();
            const QRectF area = content->mapRectToScene(content->boundingRect());
            int n = 0;
            for (int y = int(area.top()); y < int(area.bottom()) && y < frame.height(); ++y)
                for (int x = int(area.left()); x < int(area.right()) && x < frame.width(); ++x)
                    n += frame.pixelColor(x, y).rgb() == wanted.rgb();
            return n;
        };
        // The icon is 1.2 em high: over a hundred pixels of pure ink, far more than any glyph has.
        QTRY_VERIFY2(count(ink) > 150, qPrintable(QString::number(count(ink))));
        QCOMPARE(count(QColor(200, 30, 30)), 0);
        QTRY_VERIFY(count(QColor(0, 200, 0)) > 500);
        h.saveScreenshot(QStringLiteral("inline_pictures_") +
                         QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_'));
    }

    void emptyContent_showsTheMissingContentParagraph() {
        NewsArticleModel model(article(true, true, false), kAssetHost, QTimeZone::utc());
        ViewHarness h;
        QVERIFY(h.load(QStringLiteral("NewsDetailPage"), pageProperties(&model)));
        QVERIFY(blockTextAt(h, 0));
        QCOMPARE(blockTextAt(h, 0)->property("text").toString(), QStringLiteral("Содержимое статьи отсутствует."));
        QVERIFY(!blockAt(h, 1));
    }

    // A link of the body leaves for the browser only when it is a web address.
    void unsafeLink_opensNothing() {
        NewsArticleModel model(article(true, true, true), kAssetHost, QTimeZone::utc());
        ViewHarness h;
        QVERIFY(h.load(QStringLiteral("NewsDetailPage"), pageProperties(&model)));
        auto browser = page_test::recordUrls(h.engine());
        QQuickItem *body = h.find(QStringLiteral("articleBody"));
        QVERIFY(body && body->inherits("QQuickFlickable"));
        const auto open = [&](const char *link) {
            QVariant answer;
            QMetaObject::invokeMethod(body, "openLink", Q_RETURN_ARG(QVariant, answer),
                                      Q_ARG(QVariant, QString::fromLatin1(link)));
            return answer.toBool();
        };
        QVERIFY(!open("javascript:alert(1)"));
        QVERIFY(!open("file:///etc/passwd"));
        QVERIFY(open("https://pylo.example/news/5"));
        QCOMPARE(browser->opened, QList<QUrl>{QUrl(QStringLiteral("https://pylo.example/news/5"))});
    }

    // The body reads like a page: each block by its role and text in reading order, a link as a
    // link whose assistive press opens it as a click does, a picture named by its alt text.
    void blocksReadLikeAPage() {
        NewsDetail d = article(false, false, false);
        d.content =
            QStringLiteral("<h2>Итоги</h2><p>Первый <i>абзац</i>.</p><blockquote>Цитата</blockquote><ol><li>Один</li></ol>"
                           "<p><a href=\"https://pylo.example/results\">Результаты</a></p>"
                           "<p><img src=\"http://127.0.0.1:9/p.png\" alt=\"Награждение\" width=\"40\" height=\"30\"></p>");
        NewsArticleModel model(d, kAssetHost, QTimeZone::utc());
        ViewHarness h;
        QVERIFY(h.load(QStringLiteral("NewsDetailPage"), pageProperties(&model), QSize(480, 900)));
        auto browser = page_test::recordUrls(h.engine());
        const QList<std::tuple<QString, QAccessible::Role, QString>> expected{
            {QStringLiteral("articleBlockText"), QAccessible::Heading, QStringLiteral("Итоги")},
            {QStringLiteral("articleBlockText"), QAccessible::Paragraph, QStringLiteral("Первый абзац.")},
            {QStringLiteral("articleBlockText"), QAccessible::Paragraph, QStringLiteral("Цитата")},
            {QStringLiteral("articleBlockText"), QAccessible::ListItem, QStringLiteral("1. Один")},
            {QStringLiteral("articleLink"), QAccessible::Link, QStringLiteral("Результаты")},
            {QStringLiteral("articlePicture"), QAccessible::Graphic, QStringLiteral("Награждение")}};
        for (int row = 0; row < expected.size(); ++row) {
            const auto &[name, role, text] = expected[row];
            QQuickItem *block = blockAt(h, row);
            QVERIFY2(block, qPrintable(QString::number(row)));
            QQuickItem *item = block->findChild<QQuickItem *>(name);
            QVERIFY2(item, qPrintable(name));
            QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(item);
            QVERIFY(accessible);
            QCOMPARE(accessible->role(), role);
            QCOMPARE(accessible->text(QAccessible::Name), text);
        }
        QQuickItem *link = blockAt(h, 4)->findChild<QQuickItem *>(QStringLiteral("articleLink"));
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(link);
        QVERIFY(accessible->actionInterface());
        accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(browser->opened, QList<QUrl>{QUrl(QStringLiteral("https://pylo.example/results"))});
        h.click(link);
        QCOMPARE(browser->opened.size(), 2);
    }

    // Articles of the stand-in's hostile set, fetched over HTTP and opened in both views: the
    // one whose markup names this computer's files in backgrounds, styles, a style sheet link,
    // an import and a cut-off picture, and the one of 4 MB of unclosed markers and style sheets.
    // Their text is shown and nothing of the files is anywhere in the body.
    void hostileArticles_showTheirText_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("sheet");
        QTest::addColumn<QStringList>("readable");
        const QStringList localFiles{QStringLiteral("Текст, который видно."), QStringLiteral("Ячейка таблицы"),
                                     QStringLiteral("Шапка таблицы"),         QStringLiteral("Абзац с фоном"),
                                     QStringLiteral("Блок с фоном"),          QStringLiteral("Ссылка-скрипт"),
                                     QStringLiteral("Конец статьи.")};
        QTest::newRow("local files, page") << QStringLiteral("h9") << false << localFiles;
        QTest::newRow("local files, sheet") << QStringLiteral("h9") << true << localFiles;
        QTest::newRow("unclosed tags, page")
            << QStringLiteral("h10") << false << QStringList{QStringLiteral("Читаемый текст статьи.")};
    }
    void hostileArticles_showTheirText() {
        QFETCH(QString, id);
        QFETCH(bool, sheet);
        QFETCH(QStringList, readable);
        pylo::standin::StandinServer::Options o;
        o.tls = false;
        o.fixtureSets = {QStringLiteral("hostile")};
        pylo::standin::StandinServer server(o);
        QVERIFY2(server.listen(), qPrintable(server.errorString()));
        QNetworkAccessManager network;
        std::unique_ptr<QNetworkReply> reply(network.get(
            QNetworkRequest(server.baseUrl().resolved(QUrl(QStringLiteral("/api/collections/site_news/records/") + id)))));
        QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), 20000);
        QCOMPARE(reply->error(), QNetworkReply::NoError);
        const QByteArray bytes = reply->readAll();
        const pylo::core::Json record = pylo::core::Json::parse(bytes.toStdString());
        const pylo::hub::ServerAddresses addresses{server.baseUrl().toString(), server.baseUrl().toString(),
                                                   server.baseUrl().toString()};
        const NewsDetail detail =
            pylo::hub::NewsDetailModelMapper::toDomain(pylo::hub::NewsDetailModel::fromJson(record, addresses));
        const QString host = server.baseUrl().toString();
        NewsArticleModel model(detail, host, QTimeZone::utc(), nullptr,
                               sheet ? QUrl(host + QStringLiteral("/api/")) : QUrl());
        ViewHarness h;
        QVERIFY(h.load(sheet ? QStringLiteral("NewsModal") : QStringLiteral("NewsDetailPage"),
                       sheet ? sheetProperties(&model) : pageProperties(&model), QSize(480, 4000)));
        QVERIFY(h.waitForFrame());
        QStringList shownTexts;
        QString everything;
        for (int row = 0; QQuickItem *block = blockAt(h, row); ++row) {
            for (QQuickItem *item : block->findChildren<QQuickItem *>()) {
                for (const char *property : {"text", "source"})
                    everything += item->property(property).toString() + u'\n';
                QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(item);
                if (accessible && !accessible->text(QAccessible::Name).isEmpty())
                    shownTexts << accessible->text(QAccessible::Name);
            }
        }
        for (const QString &text : readable)
            QVERIFY2(shownTexts.contains(text), qPrintable(shownTexts.join(u'|')));
        for (const char *bad : {"file:", "data:", "qrc:", "javascript:", "/dev/zero", "environ", "@import"})
            QVERIFY2(!everything.contains(QLatin1String(bad), Qt::CaseInsensitive), bad);
        QVERIFY(model.blocks()->rowCount() < 20);
    }

    void failure_data() {
        QTest::addColumn<bool>("sheet");
        QTest::newRow("page offers a retry") << false;
        QTest::newRow("sheet only shows the message") << true;
    }

    void failure() {
        QFETCH(bool, sheet);
        const QString message = QStringLiteral("Нет подключения к интернету");
        ViewHarness h;
        QVERIFY(h.load(sheet ? QStringLiteral("NewsModal") : QStringLiteral("NewsDetailPage"),
                       sheet ? sheetProperties(nullptr, message) : pageProperties(nullptr, message)));
        QVERIFY(shown(h, "articleErrorMessage"));
        QCOMPARE(textOf(h, "articleErrorMessage"), message);
        QVERIFY(!shown(h, "articleLoading"));
        QCOMPARE(shown(h, "articleRetry"), !sheet);
        // The error-outline icon 16 px above the message; the retry 24 px below it.
        QQuickItem *icon = h.find(QStringLiteral("articleErrorIcon"));
        QQuickItem *text = h.find(QStringLiteral("articleErrorMessage"));
        QCOMPARE(icon->property("name").toString(), QStringLiteral("errorOutline"));
        const auto top = [](QQuickItem *item) { return item->mapToScene(QPointF(0, 0)).y(); };
        QCOMPARE(top(text) - (top(icon) + icon->height()), 16.0);
        if (!sheet) {
            QQuickItem *retryButton = h.find(QStringLiteral("articleRetry"));
            QCOMPARE(top(retryButton) - (top(text) + text->height()), 24.0);
        }
        if (!sheet) {
            QSignalSpy retry(h.view(), SIGNAL(retryRequested()));
            h.click(h.find(QStringLiteral("articleRetry")));
            QCOMPARE(retry.count(), 1);
        }
        h.saveScreenshot(sheet ? QStringLiteral("sheet_error") : QStringLiteral("page_error"));
    }

    void loading_showsTheSpinner() {
        ViewHarness h;
        QVERIFY(h.load(QStringLiteral("NewsModal"), sheetProperties(nullptr)));
        QVERIFY(shown(h, "articleLoading"));
        QVERIFY(!shown(h, "articleErrorMessage"));
    }

    void closeButton_closesTheSheet() {
        NewsArticleModel model(article(true, true, true), kAssetHost, QTimeZone::utc());
        ViewHarness h;
        QVERIFY(h.load(QStringLiteral("NewsModal"), sheetProperties(&model)));
        QQuickItem *close = h.find(QStringLiteral("sheetClose"));
        QVERIFY(close);
        QSignalSpy closed(h.view(), SIGNAL(closeRequested()));
        h.click(close);
        QCOMPARE(closed.count(), 1);
    }

    void pictures_data() {
        QTest::addColumn<bool>("sheet");
        QTest::addColumn<Brightness>("brightness");
        QTest::newRow("page_light") << false << Brightness::light;
        QTest::newRow("page_dark") << false << Brightness::dark;
        QTest::newRow("sheet_light") << true << Brightness::light;
        QTest::newRow("sheet_dark") << true << Brightness::dark;
    }

    void pictures() {
        QFETCH(bool, sheet);
        QFETCH(Brightness, brightness);
        NewsArticleModel model(article(true, true, true), kAssetHost, QTimeZone("Europe/Moscow"));
        ViewHarness h;
        h.theme().setTheme(AppTheme::buildThemeData(brightness, ThemePreset::classicBlue, false));
        QVERIFY(h.load(sheet ? QStringLiteral("NewsModal") : QStringLiteral("NewsDetailPage"),
                       sheet ? sheetProperties(&model) : pageProperties(&model), QSize(480, 720)));
        QVERIFY(h.waitForFrame());
        h.saveScreenshot(QString::fromLatin1(QTest::currentDataTag()));
    }
};

PYLO_VIEW_TEST_MAIN(TstNewsArticleViews)
#include "tst_news_article_views.moc"
