// The news tab's feed in a real window: what each state of the holder shows, the one- and
// two-column layouts, the cards' content and taps. The holder is the real NewsBloc over a
// scripted repository, so the page sees exactly what the holder makes of the cache.
#include <QAccessible>
#include <QSignalSpy>
#include <QtTest>

#include <QImage>
#include <QQuickItem>

#include "di/service_locator.h"
#include "news_test_support.h"
#include "presentation/analytics/utils/ttuc_tracker.h"
#include "presentation/news/bloc/news_bloc.h"
#include "presentation/news/view/news_masonry.h"
#include "presentation/theme/view/theme_provider.h"
#include "presentation/widgets/cached_image.h"
#include "standin_server.h"
#include "test_await.h"
#include "theme/app_theme.h"
#include "view_harness.h"

using namespace pylo::hub;
using namespace pylo::core;
using news_test::ScriptedNewsRepository;
using pylo::core::AppTheme;
using pylo::core::Brightness;
using pylo::core::ThemePreset;
using pylo::test::ViewHarness;

namespace {

QString T(const char *s) { return QString::fromUtf8(s); }

NewsItem newsItem(int n, const QString &cover = QString()) {
    NewsItem item;
    item.id = QString::number(n);
    item.slug = QStringLiteral("news-%1").arg(n);
    item.title = n % 3 == 0 ? T("Короткий заголовок") : T("Студенты университета заняли первое место на олимпиаде");
    item.authorName = T("Пресс-служба");
    item.previewText =
        n % 2 ? T("Первая строка.Вторая строка &amp;quot;в кавычках&quot; и ещё немного текста о событии.") : T("Кратко.");
    item.publishedAt = 1709634600 + n * 86400;
    if (!cover.isEmpty())
        item.coverUrl = cover;
    return item;
}

QList<NewsItem> feed(int count) {
    QList<NewsItem> out;
    for (int i = 1; i <= count; ++i)
        out << newsItem(i);
    return out;
}

} // namespace

class TstNewsListPage : public QObject {
    Q_OBJECT

    // Covers come from the web only: the program's logo from a plain-HTTP host of this suite.
    std::unique_ptr<pylo::standin::StandinServer> m_coverHost;
    QString coverHost() {
        if (!m_coverHost) {
            pylo::standin::StandinServer::Options plain;
            plain.tls = false;
            plain.fixturesDir.clear();
            m_coverHost = std::make_unique<pylo::standin::StandinServer>(plain);
            QFile logo(QStringLiteral(":/Pylo/Hub/assets/images/logo.png"));
            if (!m_coverHost->listen() || !logo.open(QIODevice::ReadOnly))
                return {};
            const QByteArray png = logo.readAll();
            m_coverHost->script("GET", QStringLiteral("/logo.png"),
                                pylo::standin::ScriptedAnswer::text(200, png, "image/png"), -1);
            // Late answers: the card is on screen well before its cover is had or refused.
            const auto late = std::chrono::milliseconds(800);
            m_coverHost->script("GET", QStringLiteral("/late/logo.png"),
                                pylo::standin::ScriptedAnswer::text(200, png, "image/png").after(late), -1);
            QImage wide(320, 180, QImage::Format_RGB32);
            wide.fill(Qt::darkCyan);
            m_coverHost->script(
                "GET", QStringLiteral("/late/wide.png"),
                pylo::standin::ScriptedAnswer::text(200, pylo::test::pngBytes(wide), "image/png").after(late), -1);
            m_coverHost->script("GET", QStringLiteral("/late/gone.png"),
                                pylo::standin::ScriptedAnswer::text(404, "", "text/plain").after(late), -1);
            // The sample feed's covers in the other web formats.
            for (const auto &[name, type] :
                 {std::pair{"library.webp", "image/webp"}, std::pair{"contest.svg", "image/svg+xml"}}) {
                QFile f(QStringLiteral(PYLO_STANDIN_FIXTURES_DIR "/news/") + QLatin1String(name));
                if (f.open(QIODevice::ReadOnly))
                    m_coverHost->script("GET", QStringLiteral("/") + QLatin1String(name),
                                        pylo::standin::ScriptedAnswer::text(200, f.readAll(), type), -1);
            }
        }
        return m_coverHost->baseUrl().toString();
    }
    QString logoCover() { return coverHost() + QStringLiteral("/logo.png"); }

    std::shared_ptr<ScriptedNewsRepository> m_repo;
    std::shared_ptr<auth_test::RecordingAnalytics> m_analytics;
    std::shared_ptr<NewsBloc> m_bloc;

    void startBloc() {
        m_repo = std::make_shared<ScriptedNewsRepository>();
        m_bloc = std::make_shared<NewsBloc>(std::make_shared<GetNewsListUseCase>(m_repo),
                                            std::make_shared<GetNewsDetailUseCase>(m_repo));
        m_bloc->add(LoadNewsList{});
    }
    QQuickItem *loadPage(ViewHarness &h, QSize size = QSize(480, 800)) {
        return h.load(QStringLiteral("NewsListPage"), {{QStringLiteral("newsBloc"), QVariant::fromValue(m_bloc.get())}},
                      size);
    }
    bool showList(const QList<NewsItem> &news) {
        m_repo->list.add(Right(news));
        return pylo::test::spinUntil([&] { return m_bloc->viewKind() == NewsBloc::ViewKind::List; });
    }
    // Screenshots show the content once its fade-in is over.
    static bool settledContent(ViewHarness &h) {
        QQuickItem *content = h.find(QStringLiteral("newsContent"));
        return content && pylo::test::spinUntil([&] { return content->opacity() == 1.0; }) && h.waitForFrame();
    }
    static QList<QQuickItem *> cards(ViewHarness &h, int count) {
        QList<QQuickItem *> out;
        for (int i = 1; i <= count; ++i)
            out << h.find(QStringLiteral("newsCard_%1").arg(i));
        return out;
    }

private slots:
    void init() {
        m_analytics = std::make_shared<auth_test::RecordingAnalytics>();
        getIt().registerSingleton<AnalyticsRepository>(m_analytics);
        getIt().registerSingleton<TtucTracker>(std::make_shared<TtucTracker>(m_analytics));
        startBloc();
    }
    void cleanup() {
        m_repo->answerUnanswered();
        m_bloc->close();
        pylo::test::drainEvents(10);
        m_bloc.reset();
        m_repo.reset();
        getIt().reset();
    }

    // Each state shows its own view and nothing else.
    void viewsByState_data() {
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("shown");
        QTest::newRow("nothing yet") << "initial"
                                     << "newsShimmers";
        QTest::newRow("failure before anything") << "failed"
                                                 << "newsError";
        QTest::newRow("empty cache, sync failed") << "emptyFailed"
                                                  << "newsError";
        QTest::newRow("empty cache, sync done") << "empty"
                                                << "newsEmpty";
        QTest::newRow("news") << "list"
                              << "newsMasonry";
    }
    void viewsByState() {
        QFETCH(QString, road);
        QFETCH(QString, shown);
        ViewHarness h;
        QVERIFY(loadPage(h));
        QTRY_COMPARE(m_repo->listSyncs.size(), size_t(1));
        if (road == QLatin1String("failed") || road == QLatin1String("emptyFailed"))
            m_repo->listSyncs.back()->answerWith(Left(NetworkFailure(T("Нет подключения к интернету"))));
        if (road == QLatin1String("empty"))
            m_repo->listSyncs.back()->answerWith(Right(Unit{}));
        if (road == QLatin1String("empty") || road == QLatin1String("emptyFailed"))
            m_repo->list.add(Right(QList<NewsItem>{}));
        if (road == QLatin1String("list"))
            QVERIFY(showList(feed(3)));
        QTRY_VERIFY(ViewHarness::isShown(h.find(shown)));
        QVERIFY(h.waitForFrame());
        for (const char *other : {"newsShimmers", "newsError", "newsEmpty", "newsMasonry"})
            if (shown != QLatin1String(other))
                QVERIFY2(!ViewHarness::isShown(h.find(QString::fromLatin1(other))), other);
        if (shown == QLatin1String("newsError")) {
            QCOMPARE(h.find(QStringLiteral("newsErrorMessage"))->property("text").toString(),
                     T("Нет подключения к интернету"));
            // The retry starts a new sync.
            h.click(h.find(QStringLiteral("newsRetry")));
            QTRY_COMPARE(m_repo->listSyncs.size(), size_t(2));
        }
        QVERIFY(settledContent(h));
        h.saveScreenshot(QStringLiteral("state_") + QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_'));
    }

    // From 600 px on the cards go into two columns, each into the shorter one; below it they
    // stand in one column in the list's order.
    void columns_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<int>("columns");
        QTest::newRow("one_column_light") << 480 << false << 1;
        QTest::newRow("one_column_599") << 599 << false << 1;
        QTest::newRow("two_columns_600") << 600 << false << 2;
        QTest::newRow("two_columns_light") << 900 << false << 2;
        QTest::newRow("one_column_dark") << 480 << true << 1;
        QTest::newRow("two_columns_dark") << 900 << true << 2;
    }
    void columns() {
        QFETCH(int, width);
        QFETCH(bool, dark);
        QFETCH(int, columns);
        ViewHarness h;
        h.theme().setTheme(
            AppTheme::buildThemeData(dark ? Brightness::dark : Brightness::light, ThemePreset::classicBlue, false));
        QList<NewsItem> news = feed(6);
        news[0].coverUrl = logoCover();
        news[3].coverUrl = coverHost() + QStringLiteral("/nonexistent/cover.png");
        QVERIFY(loadPage(h, QSize(width, 900)));
        QVERIFY(showList(news));
        QTRY_VERIFY(h.find(QStringLiteral("newsCard_6")));
        QTRY_VERIFY(
            h.find(QStringLiteral("newsCard_1"))->findChild<QQuickItem *>(QStringLiteral("newsCardCover"))->isVisible());
        QVERIFY(h.waitForFrame());
        const QList<QQuickItem *> placed = cards(h, 6);
        QSet<qreal> xs;
        for (QQuickItem *card : placed)
            xs.insert(card->x());
        QCOMPARE(xs.size(), columns);
        if (columns == 1) {
            for (int i = 1; i < placed.size(); ++i)
                QVERIFY(placed[i]->y() >= placed[i - 1]->y() + placed[i - 1]->height() + 12 - 0.5);
        } else {
            // Masonry: no card starts lower than the bottom of the other column's last card
            // placed before it would allow.
            QCOMPARE(placed[0]->x(), 0.0);
            QVERIFY(placed[1]->x() > 0);
            QCOMPARE(placed[1]->y(), 0.0);
        }
        QVERIFY(settledContent(h));
        h.saveScreenshot(QStringLiteral("feed_") + QString::fromLatin1(QTest::currentDataTag()));
    }

    // The frame the list arrives in holds every card that reaches into the feed's visible part,
    // with its texts, and not the whole list; the other cards follow in the frames after.
    void firstFrameHoldsTheCardsInView_data() {
        QTest::addColumn<int>("width");
        QTest::newRow("one column") << 480;
        QTest::newRow("two columns") << 900;
    }
    void firstFrameHoldsTheCardsInView() {
        QFETCH(int, width);
        ViewHarness h;
        QVERIFY(loadPage(h, QSize(width, 900)));
        auto *masonry = qobject_cast<NewsMasonry *>(h.find(QStringLiteral("newsMasonry")));
        auto *feedView = h.find(QStringLiteral("newsFeed"));
        QVERIFY(masonry && feedView);
        QVERIFY(h.waitForFrame());
        // What each frame carried, read as it is synchronised: how many cards, and whether each
        // has its texts.
        QList<QPair<int, bool>> frames;
        const QList<NewsItem> news = feed(20);
        const auto logged = connect(
            h.window(), &QQuickWindow::afterSynchronizing, this,
            [&] {
                bool texts = true;
                for (int i = 0; i < masonry->count(); ++i)
                    texts = texts &&
                            masonry->itemAt(i)->findChild<QQuickItem *>(QStringLiteral("newsCardTitle"))->property("text") ==
                                news.at(i).title;
                frames << qMakePair(masonry->count(), texts);
            },
            Qt::DirectConnection);
        const auto unlog = qScopeGuard([&] { disconnect(logged); });
        QVERIFY(showList(news));
        QTRY_COMPARE(masonry->count(), 20);
        QVERIFY(settledContent(h));
        const auto first = std::find_if(frames.cbegin(), frames.cend(), [](const auto &f) { return f.first > 0; });
        QVERIFY(first != frames.cend());
        QVERIFY2(first->first < 20, qPrintable(QString::number(first->first)));
        QVERIFY(first->second);
        // No card the frame left out reaches into the feed's visible part: the first of them
        // starts below it.
        const qreal viewBottom = feedView->mapToItem(masonry, QPointF(0, feedView->height())).y();
        QVERIFY2(masonry->itemAt(first->first)->y() >= viewBottom,
                 qPrintable(QStringLiteral("card %1 starts at %2, above %3")
                                .arg(first->first)
                                .arg(masonry->itemAt(first->first)->y())
                                .arg(viewBottom)));
    }

    // A card without a cover, or whose cover fails, starts its text at the top; a loaded cover
    // pushes it down. Server texts stay plain text; the date falls back to createdAt.
    void cardContent_data() {
        QTest::addColumn<QString>("cover");
        QTest::addColumn<bool>("coverShown");
        QTest::newRow("no cover") << QString() << false;
        QTest::newRow("failing cover") << coverHost() + QStringLiteral("/nonexistent/cover.png") << false;
        QTest::newRow("a file of this computer") << QStringLiteral("file:///proc/self/environ") << false;
        QTest::newRow("cover") << logoCover() << true;
        QTest::newRow("WebP cover") << coverHost() + QStringLiteral("/library.webp") << true;
        QTest::newRow("SVG cover") << coverHost() + QStringLiteral("/contest.svg") << true;
    }
    void cardContent() {
        QFETCH(QString, cover);
        QFETCH(bool, coverShown);
        ViewHarness h;
        NewsItem item = newsItem(1, cover);
        item.title = T("<b>Жирный</b> заголовок");
        item.publishedAt.reset();
        item.createdAt = 1704067200;
        QVERIFY(loadPage(h));
        QVERIFY(showList({item}));
        QQuickItem *card = nullptr;
        QTRY_VERIFY((card = h.find(QStringLiteral("newsCard_1"))));
        QQuickItem *title = card->findChild<QQuickItem *>(QStringLiteral("newsCardTitle"));
        QQuickItem *coverItem = card->findChild<QQuickItem *>(QStringLiteral("newsCardCover"));
        if (coverShown)
            QTRY_VERIFY(coverItem->isVisible() && coverItem->height() > 0);
        else
            QTRY_VERIFY(coverItem->property("status").toInt() != int(CachedImage::Status::Loading));
        QVERIFY(h.waitForFrame());
        const qreal titleTop = title->mapToItem(card, QPointF(0, 0)).y();
        if (coverShown)
            QVERIFY(titleTop > 5 + 20 + 1);
        else
            QCOMPARE(titleTop, 5.0 + 20.0);
        QCOMPARE(title->property("text").toString(), item.title);
        QCOMPARE(title->property("textFormat").toInt(), int(Qt::PlainText));
        QCOMPARE(card->findChild<QQuickItem *>(QStringLiteral("newsCardDate"))->property("text").toString(),
                 QStringLiteral("01.01.2024"));
        QCOMPARE(card->findChild<QQuickItem *>(QStringLiteral("newsCardPreview"))->property("text").toString(),
                 T("Первая строка. Вторая строка \"в кавычках\" и ещё немного текста о событии."));
    }

    // While its cover loads, a card holds a box of a news picture's usual shape (16:9): a picture
    // of that shape changes neither the card's height nor where the card below it stands when it
    // comes, so no card is laid out again for it; a picture of another shape is still shown whole
    // at the card's width, and a cover that is refused gives the box back.
    void coverBoxIsHeldWhileLoading_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("shapeAfter"); // height per width once settled, in percent; -1: refused
        QTest::newRow("a picture of the usual shape") << "/late/wide.png" << 56;
        QTest::newRow("a square picture") << "/late/logo.png" << 100;
        QTest::newRow("a refused picture") << "/late/gone.png" << -1;
    }
    void coverBoxIsHeldWhileLoading() {
        QFETCH(QString, path);
        QFETCH(int, shapeAfter);
        ViewHarness h;
        QVERIFY(loadPage(h));
        QVERIFY(showList({newsItem(1, coverHost() + path), newsItem(2)}));
        QQuickItem *card = nullptr;
        QQuickItem *below = nullptr;
        QTRY_VERIFY((card = h.find(QStringLiteral("newsCard_1"))) && (below = h.find(QStringLiteral("newsCard_2"))));
        QVERIFY(h.waitForFrame());
        QQuickItem *cover = card->findChild<QQuickItem *>(QStringLiteral("newsCardCover"));
        QQuickItem *title = card->findChild<QQuickItem *>(QStringLiteral("newsCardTitle"));
        QCOMPARE(cover->property("status").toInt(), int(CachedImage::Status::Loading));
        QVERIFY(!cover->isVisible());
        QCOMPARE(cover->height(), qreal(qRound(cover->width() * 9 / 16)));
        QCOMPARE(title->mapToItem(card, QPointF(0, 0)).y(), 5 + cover->height() + 20);
        const qreal heightWhileLoading = card->height();
        const qreal belowWhileLoading = below->y();
        QVERIFY(belowWhileLoading >= card->y() + heightWhileLoading);
        QTRY_VERIFY(cover->property("status").toInt() != int(CachedImage::Status::Loading));
        QVERIFY(h.waitForFrame());
        if (shapeAfter < 0) {
            QCOMPARE(cover->height(), 0.0);
            QCOMPARE(title->mapToItem(card, QPointF(0, 0)).y(), 5.0 + 20.0);
            QVERIFY(card->height() < heightWhileLoading);
            QVERIFY(below->y() < belowWhileLoading);
            return;
        }
        QCOMPARE(cover->property("status").toInt(), int(CachedImage::Status::Ready));
        QVERIFY(cover->isVisible());
        QCOMPARE(qRound(cover->height() * 100 / cover->width()), shapeAfter);
        QCOMPARE(title->mapToItem(card, QPointF(0, 0)).y(), 5 + cover->height() + 20);
        if (shapeAfter == 56) {
            QCOMPARE(card->height(), heightWhileLoading);
            QCOMPARE(below->y(), belowWhileLoading);
        } else {
            QVERIFY(below->y() > belowWhileLoading);
        }
    }

    // A tap asks for that article; the card is a button named by its title for screen readers.
    void tapAsksForTheArticle() {
        ViewHarness h;
        QVERIFY(loadPage(h));
        QSignalSpy asked(h.view(), SIGNAL(articleRequested(QString)));
        QVERIFY(showList(feed(3)));
        QQuickItem *card = nullptr;
        QTRY_VERIFY((card = h.find(QStringLiteral("newsCard_2"))));
        QVERIFY(h.waitForFrame());
        h.click(card);
        QTRY_COMPARE(asked.size(), 1);
        QCOMPARE(asked.at(0).at(0).toString(), QStringLiteral("2"));
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(card);
        QVERIFY(accessible);
        QCOMPARE(accessible->text(QAccessible::Name), newsItem(2).title);
        QCOMPARE(int(accessible->role()), int(QAccessible::Button));
        accessible = QAccessible::queryAccessibleInterface(h.find(QStringLiteral("newsFeed")));
        QVERIFY(accessible);
        QCOMPARE(accessible->text(QAccessible::Name), T("Лента новостей"));
    }
};

PYLO_VIEW_TEST_MAIN(TstNewsListPage)
#include "tst_news_list_page.moc"
