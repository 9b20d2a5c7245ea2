// The article page and the article sheet over a loaded article, a failure and the spinner: which
// lines show, what the buttons do, and pictures of both in light and dark.
#include <QSignalSpy>
#include <QtTest>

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
        const QString body = textOf(h, "articleContent");
        QCOMPARE(body, model.html());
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
        QQuickItem *content = h.find(QStringLiteral("articleContent"));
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
        QCOMPARE(textOf(h, "articleContent"), QStringLiteral("<p>Содержимое статьи отсутствует.</p>"));
    }

    // A link of the body leaves for the browser only when it is a web address.
    void unsafeLink_opensNothing() {
        NewsArticleModel model(article(true, true, true), kAssetHost, QTimeZone::utc());
        ViewHarness h;
        QVERIFY(h.load(QStringLiteral("NewsDetailPage"), pageProperties(&model)));
        auto browser = page_test::recordUrls(h.engine());
        QQuickItem *body = h.find(QStringLiteral("articleContent"));
        while (body && !body->inherits("QQuickFlickable"))
            body = body->parentItem();
        QVERIFY(body);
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
