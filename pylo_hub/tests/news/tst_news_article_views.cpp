// The article page and the article sheet over a loaded article, a failure and the spinner: which
// lines show, what the buttons do, and pictures of both in light and dark.
#include <QAccessible>
#include <QSignalSpy>
#include <QtTest>

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "data/models/news_models.h"
#include "page_test_support.h"
#include "presentation/news/view/article_rich_text.h"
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

// A body with links inside its text: two in a paragraph (one partly bold, one relative), one in
// a heading, and a long one that wraps at a narrow width.
const QString kLinkedBody =
    QStringLiteral("<p>Подробности на <a href=\"https://pylo.example/a\">сайте <b>университета</b></a> и в "
                   "<a href=\"/news/2\">разделе новостей</a>.</p>"
                   "<h2>Итоги со <a href=\"https://pylo.example/h\">ссылкой</a></h2>"
                   "<p>Смотрите <a href=\"https://pylo.example/long\">полное расписание занятий всех факультетов и кафедр "
                   "университета</a> заранее.</p>");
// What relative addresses of the body resolve against, as the sheet's are.
const QString kLinkedBase = QStringLiteral("http://127.0.0.1:9/api/");

// The links inside block `row`'s text, in reading order.
QList<QQuickItem *> inlineLinksAt(const ViewHarness &h, int row) {
    return ViewHarness::itemsNamed(blockTextAt(h, row), QStringLiteral("articleInlineLink"));
}

// The places a link is pressed at: its own box and one for each further line it wraps onto.
QList<QQuickItem *> linkBoxes(QQuickItem *link) {
    QList<QQuickItem *> boxes{link};
    for (QQuickItem *piece : ViewHarness::itemsNamed(link, QStringLiteral("articleInlineLinkPiece")))
        if (ViewHarness::isShown(piece))
            boxes << piece;
    return boxes;
}

// The address the text view draws as a link at `point` of it; empty where it draws none.
QString drawnLinkAt(QQuickItem *text, QPointF point) {
    QString link;
    QMetaObject::invokeMethod(text, "linkAt", Q_RETURN_ARG(QString, link), Q_ARG(qreal, point.x()), Q_ARG(qreal, point.y()));
    return link;
}

// Every box of `link` lies inside its text view, over drawn text of that link (its middle and
// both ends, just inside them).
void verifyOverItsText(QQuickItem *text, QQuickItem *link, const QString &href) {
    for (QQuickItem *box : linkBoxes(link)) {
        const QRectF r = text->mapRectFromItem(box, QRectF(0, 0, box->width(), box->height()));
        QVERIFY2(r.width() > 4 && r.height() > 4, qPrintable(box->objectName()));
        QVERIFY2(QRectF(0, 0, text->width(), text->height()).adjusted(-0.5, -0.5, 0.5, 0.5).contains(r), qPrintable(href));
        for (const QPointF &at : {r.center(), QPointF(r.left() + 2, r.center().y()), QPointF(r.right() - 2, r.center().y())})
            QCOMPARE(drawnLinkAt(text, at), href);
    }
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

    // What the document of a text block holds as links: the pieces of one link in other styles
    // are one link, links side by side are each their own, a line break inside a link reads as
    // a space, and the address is the one the pass wrote, entities read.
    void linkRuns_data() {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("hrefs");
        QTest::newRow("styled inside") << QStringLiteral("<p>См. <a href=\"https://a.example/x\">сайт <b>вуза</b></a>.</p>")
                                       << QStringList{QStringLiteral("сайт вуза")}
                                       << QStringList{QStringLiteral("https://a.example/x")};
        QTest::newRow("side by side")
            << QStringLiteral("<p>Здесь <a href=\"https://a.example/1\">один</a><a href=\"https://a.example/2\">два</a></p>")
            << QStringList{QStringLiteral("один"), QStringLiteral("два")}
            << QStringList{QStringLiteral("https://a.example/1"), QStringLiteral("https://a.example/2")};
        QTest::newRow("same address twice")
            << QStringLiteral("<p><a href=\"https://a.example/1\">раз</a> и <a href=\"https://a.example/1\">два</a></p>")
            << QStringList{QStringLiteral("раз"), QStringLiteral("два")}
            << QStringList{QStringLiteral("https://a.example/1"), QStringLiteral("https://a.example/1")};
        QTest::newRow("line break inside")
            << QStringLiteral("<p>Текст <a href=\"https://a.example/b\">раз<br>два</a></p>")
            << QStringList{QStringLiteral("раз два")} << QStringList{QStringLiteral("https://a.example/b")};
        QTest::newRow("query with entities")
            << QStringLiteral("<p>Текст <a href=\"https://a.example/?a=1&amp;b=%22x%22\">запрос</a></p>")
            << QStringList{QStringLiteral("запрос")} << QStringList{QStringLiteral("https://a.example/?a=1&b=%22x%22")};
        QTest::newRow("markup-like text") << QStringLiteral(
                                                 "<p>Текст <a href=\"https://a.example/t\">&lt;b&gt;не тег</a></p>")
                                          << QStringList{QStringLiteral("<b>не тег")}
                                          << QStringList{QStringLiteral("https://a.example/t")};
        QTest::newRow("icon inside") << QStringLiteral(
                                            "<p>Текст <a href=\"https://a.example/i\"><span data-n=\"star\">★</span> "
                                            "звезда</a></p>")
                                     << QStringList{QStringLiteral("звезда")}
                                     << QStringList{QStringLiteral("https://a.example/i")};
        QTest::newRow("script address dropped")
            << QStringLiteral("<p>Текст <a href=\"javascript:alert(1)\">нет</a></p>") << QStringList{} << QStringList{};
    }
    void linkRuns() {
        QFETCH(QString, content);
        QFETCH(QStringList, texts);
        QFETCH(QStringList, hrefs);
        NewsDetail d = article(false, false, false);
        d.content = content;
        NewsArticleModel model(d, kAssetHost, QTimeZone::utc());
        QTextDocument document;
        const auto runs =
            pylo::hub::article_rich_text::fill(document, model.inlineText(0, QColor(Qt::black), 16), QColor(Qt::blue));
        QStringList gotTexts, gotHrefs;
        for (const auto &run : runs) {
            gotTexts << run.text;
            gotHrefs << run.href;
            // The run covers the link's own characters of the document, drawn in the link's look.
            QTextCursor at(&document);
            at.setPosition(run.start + 1);
            QVERIFY(at.charFormat().isAnchor());
            QCOMPARE(at.charFormat().foreground().color(), QColor(Qt::blue));
            QVERIFY(at.charFormat().fontUnderline());
        }
        QCOMPARE(gotTexts, texts);
        QCOMPARE(gotHrefs, hrefs);
        // The only pictures the document names are the picture cache's own inline icons.
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextCharFormat format = it.fragment().charFormat();
                if (format.isImageFormat())
                    QVERIFY2(format.toImageFormat().name().startsWith(QLatin1String("image://")),
                             qPrintable(format.toImageFormat().name()));
            }
        }
        QCOMPARE(model.blocks()->data(model.blocks()->index(0), pylo::hub::ArticleBlockModel::HasLinksRole).toBool(),
                 !hrefs.isEmpty());
    }

    // A link inside a paragraph or a heading is a link of its own, after the text it stands in:
    // read by the link role and its text, lying over its drawn text, reached by Tab in reading
    // order with the focus mark around it, and opened through the opener by Return, Space, a
    // click, a press held long and its assistive press; the text around it stays one paragraph.
    void inlineLinks_areLinksOverTheirText_data() {
        QTest::addColumn<bool>("sheet");
        QTest::newRow("page") << false;
        QTest::newRow("sheet") << true;
    }
    void inlineLinks_areLinksOverTheirText() {
        QFETCH(bool, sheet);
        NewsDetail d = article(false, false, false);
        d.content = kLinkedBody;
        NewsArticleModel model(d, kAssetHost, QTimeZone::utc(), nullptr, QUrl(kLinkedBase));
        ViewHarness h;
        QVERIFY(h.load(sheet ? QStringLiteral("NewsModal") : QStringLiteral("NewsDetailPage"),
                       sheet ? sheetProperties(&model) : pageProperties(&model), QSize(480, 900)));
        QVERIFY(h.waitForFrame());
        auto browser = page_test::recordUrls(h.engine());

        const QList<std::tuple<int, QAccessible::Role, QString, QStringList, QStringList>> expected{
            {0,
             QAccessible::Paragraph,
             QStringLiteral("Подробности на сайте университета и в разделе новостей."),
             {QStringLiteral("сайте университета"), QStringLiteral("разделе новостей")},
             {QStringLiteral("https://pylo.example/a"), QStringLiteral("http://127.0.0.1:9/news/2")}},
            {1,
             QAccessible::Heading,
             QStringLiteral("Итоги со ссылкой"),
             {QStringLiteral("ссылкой")},
             {QStringLiteral("https://pylo.example/h")}},
        };
        QList<QQuickItem *> order;
        QStringList orderHrefs;
        for (const auto &[row, role, name, linkNames, hrefs] : expected) {
            QQuickItem *text = blockTextAt(h, row);
            QVERIFY2(text, qPrintable(QString::number(row)));
            QAccessibleInterface *block = QAccessible::queryAccessibleInterface(text);
            QVERIFY(block);
            QCOMPARE(block->role(), role);
            QCOMPARE(block->text(QAccessible::Name), name);
            // The text is drawn, and the text view takes neither Tab nor a press's focus.
            QCOMPARE(text->property("length").toInt(), name.size());
            QVERIFY(!text->activeFocusOnTab());
            const QList<QQuickItem *> links = inlineLinksAt(h, row);
            QCOMPARE(links.size(), linkNames.size());
            // Each link follows the text it stands in, in the order of the text.
            QCOMPARE(block->childCount(), links.size());
            for (int i = 0; i < links.size(); ++i) {
                QAccessibleInterface *link = block->child(i);
                QVERIFY(link);
                QCOMPARE(link->object(), links[i]);
                QCOMPARE(link->role(), QAccessible::Link);
                QCOMPARE(link->text(QAccessible::Name), linkNames[i]);
                QVERIFY(link->actionInterface());
                verifyOverItsText(text, links[i], hrefs[i]);
                // What an assistive tool is told of its place is over the link's text too.
                QCOMPARE(drawnLinkAt(text, text->mapFromGlobal(QPointF(link->rect().center()))), hrefs[i]);
                order << links[i];
                orderHrefs << hrefs[i];
            }
        }

        // Tab goes from link to link in reading order, each marked while it has the keyboard.
        order.first()->forceActiveFocus(Qt::TabFocusReason);
        QVERIFY(h.waitForFrame());
        for (int i = 0; i < order.size(); ++i) {
            if (i > 0)
                h.pressKey(Qt::Key_Tab);
            QCOMPARE(h.window()->activeFocusItem(), order[i]);
            const QList<QQuickItem *> marks = ViewHarness::itemsNamed(order[i], QStringLiteral("focusMark"));
            QVERIFY(!marks.isEmpty() && ViewHarness::isShown(marks.first()));
        }

        // Every way of pressing a link opens its address through the opener, once each.
        QList<QUrl> wanted;
        order[0]->forceActiveFocus(Qt::TabFocusReason);
        h.pressKey(Qt::Key_Return);
        wanted << QUrl(orderHrefs[0]);
        QCOMPARE(browser->opened, wanted);
        order[1]->forceActiveFocus(Qt::TabFocusReason);
        h.pressKey(Qt::Key_Space);
        wanted << QUrl(orderHrefs[1]);
        QCOMPARE(browser->opened, wanted);
        h.click(order[2]);
        wanted << QUrl(orderHrefs[2]);
        QCOMPARE(browser->opened, wanted);
        // Held longer than Qt's long-press threshold, by the events' own clock.
        const QPoint centre = order[0]->mapToScene(QPointF(order[0]->width() / 2, order[0]->height() / 2)).toPoint();
        QTest::mousePress(h.window(), Qt::LeftButton, Qt::NoModifier, centre);
        QTest::mouseRelease(h.window(), Qt::LeftButton, Qt::NoModifier, centre, 1200);
        QVERIFY(h.waitForFrame());
        wanted << QUrl(orderHrefs[0]);
        QCOMPARE(browser->opened, wanted);
        QQuickItem *heading = blockTextAt(h, 1);
        QAccessible::queryAccessibleInterface(heading)->child(0)->actionInterface()->doAction(
            QAccessibleActionInterface::pressAction());
        wanted << QUrl(orderHrefs[2]);
        QCOMPARE(browser->opened, wanted);
        // The text around a link opens nothing.
        QQuickItem *paragraph = blockTextAt(h, 0);
        QTest::mouseClick(h.window(), Qt::LeftButton, Qt::NoModifier,
                          paragraph->mapToScene(QPointF(4, order[0]->y() + order[0]->height() / 2)).toPoint());
        QVERIFY(h.waitForFrame());
        QCOMPARE(browser->opened, wanted);
    }

    // A link that wraps is pressed wherever its text is drawn, on each of its lines, and follows
    // its text when a new width rewraps it.
    void inlineLinks_followTheirTextWhenItWraps() {
        NewsDetail d = article(false, false, false);
        d.content = kLinkedBody;
        NewsArticleModel model(d, kAssetHost, QTimeZone::utc(), nullptr, QUrl(kLinkedBase));
        ViewHarness h;
        QVERIFY(h.load(QStringLiteral("NewsDetailPage"), pageProperties(&model), QSize(480, 900)));
        QVERIFY(h.waitForFrame());
        auto browser = page_test::recordUrls(h.engine());
        const QString href = QStringLiteral("https://pylo.example/long");
        const auto wrappedLink = [&] {
            const QList<QQuickItem *> links = inlineLinksAt(h, 2);
            return links.size() == 1 ? links.first() : nullptr;
        };
        QVERIFY(wrappedLink());
        const qsizetype wideLines = linkBoxes(wrappedLink()).size();

        h.view()->setWidth(240);
        QVERIFY(h.waitForFrame());
        QQuickItem *link = wrappedLink();
        QVERIFY(link);
        const QList<QQuickItem *> narrow = linkBoxes(link);
        QVERIFY2(narrow.size() >= 3 && narrow.size() > wideLines, qPrintable(QString::number(narrow.size())));
        verifyOverItsText(blockTextAt(h, 2), link, href);
        // Its focus mark is around its text on every line.
        link->forceActiveFocus(Qt::TabFocusReason);
        QVERIFY(h.waitForFrame());
        for (QQuickItem *box : narrow) {
            QQuickItem *mark = nullptr;
            for (QQuickItem *child : box->childItems())
                mark = child->objectName() == QLatin1String("focusMark") ? child : mark;
            QVERIFY(mark && ViewHarness::isShown(mark));
        }
        h.saveScreenshot(QStringLiteral("inline_link_wrapped"));
        h.click(narrow.last());
        QCOMPARE(browser->opened, QList<QUrl>{QUrl(href)});

        h.view()->setWidth(480);
        QVERIFY(h.waitForFrame());
        QCOMPARE(linkBoxes(wrappedLink()).size(), wideLines);
        verifyOverItsText(blockTextAt(h, 2), wrappedLink(), href);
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
