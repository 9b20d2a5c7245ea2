// The themes catalog's holder: paging through the stand-in's real service (40 themes take three
// requests), the load-more guards, search and category resets, answers of an earlier filter or
// page dropped, likes that follow the service, and installs that store a theme only when its
// data reads (and only then tell the service).
#include <QtTest>

#include "presentation/theme/bloc/themes_catalog_cubit.h"
#include "themes_test_support.h"

using namespace pylo::hub;
using namespace pylo::core;
using namespace pylo::standin;
using pylo::test::await;
using themes_test::HeldThemesRepository;
using themes_test::UserThemes;

namespace {
// Decodes the Cyrillic literals as UTF-8. Read as Latin-1, each two-byte letter would become two
// wrong characters and no comparison would match.
QString T(const char *s) { return QString::fromUtf8(s); }
} // namespace

class TstThemesCatalogCubit : public QObject {
    Q_OBJECT

    pylo::test::TestCerts m_certs = pylo::test::TestCerts::fromEnvironment();
    // The service is installed into the server, so init() makes the server first and cleanup()
    // lets go of the service first.
    std::unique_ptr<StandinServer> m_server;
    std::shared_ptr<ThemesService> m_service;

    // init() starts a new server before each test function and each data row, so this count begins
    // at zero and needs no resetting.
    int listRequests() const { return m_server->count("GET", QStringLiteral("/api/themes/all")); }

private slots:
    // A failure here makes Qt Test skip the test functions, so missing certificates show up as one
    // clear error.
    void initTestCase() { QVERIFY(m_certs.isValid()); }
    void init() {
        m_server = pylo::test::startStandin(m_certs);
        m_service = ThemesService::install(*m_server, ThemesService::defaultCatalogFile());
    }
    void cleanup() {
        m_service.reset();
        m_server.reset();
    }

    void fortyThemesTakeThreeRequests() {
        // 40 is an exact multiple of the page size of 20. The second page is therefore full too,
        // and only a third, empty answer tells the cubit that nothing is left.
        m_service->setCatalog(themes_test::catalogOf(40));
        UserThemes u;
        themes_test::Client c(m_certs, m_server->baseUrl(), QStringLiteral("127.0.0.1"));
        auto cubit = std::make_shared<ThemesCatalogCubit>(c.repository, u.cubit());
        await(cubit->loadInitial());
        QCOMPARE(cubit->state().themes.size(), 20);
        // A full page of 20 is what keeps hasMore true; a shorter one ends the paging, as the
        // 7-theme page in loadMoreGuards() shows.
        QVERIFY(cubit->state().hasMore);
        await(cubit->loadMore());
        QCOMPARE(cubit->state().page, 2);
        QVERIFY(cubit->state().hasMore);
        await(cubit->loadMore());
        QCOMPARE(cubit->state().themes.size(), 40);
        // The empty third page still counts as loaded: page goes to 3 while the list stays at 40.
        QCOMPARE(cubit->state().page, 3);
        QVERIFY(!cubit->state().hasMore);
        // With hasMore false, a fourth loadMore() must change no field of the state and send
        // nothing, hence the comparison with this copy and the count of 3 requests.
        const ThemesCatalogState end = cubit->state();
        await(cubit->loadMore());
        QCOMPARE(cubit->state(), end);
        QCOMPARE(listRequests(), 3);
        QCOMPARE(cubit->themesModel()->rowCount(), 40);
    }

    // The expected counts all fit in one page of 20, so the list size equals the number of
    // matches. In the "both" row, a request that lost one of the filters would give 11 or 12
    // instead of 5.
    void searchAndCategoryReload_data() {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("category");
        QTest::addColumn<int>("expected");
        QTest::newRow("a search") << T("Тема 1") << QString() << 11; // 1, 10..19
        QTest::newRow("a category") << QString() << T("Тёмные") << 12;
        QTest::newRow("both") << T("Тема 1") << T("Тёмные") << 5;
        QTest::newRow("no match") << T("нет такой") << QString() << 0;
    }
    void searchAndCategoryReload() {
        QFETCH(QString, search);
        QFETCH(QString, category);
        QFETCH(int, expected);
        // 24 themes are more than one page, so the unfiltered list after resetFilters() shows 20
        // and can't be confused with the filtered counts of 11, 12, 5 and 0.
        m_service->setCatalog(themes_test::catalogOf(24));
        UserThemes u;
        themes_test::Client c(m_certs, m_server->baseUrl(), QStringLiteral("127.0.0.1"));
        auto cubit = std::make_shared<ThemesCatalogCubit>(c.repository, u.cubit());
        await(cubit->loadInitial());
        await(cubit->setSearch(search));
        // The second setter has to keep what the first one set: the "both" row reaches 5 only if
        // the category request still carries the search.
        await(cubit->setCategory(category));
        QCOMPARE(cubit->state().themes.size(), expected);
        for (const CatalogTheme &t : cubit->state().themes)
            QVERIFY(category.isEmpty() || t.category == category);
        // The same text again asks for nothing; the empty text gives the whole catalog again.
        const int before = listRequests();
        await(cubit->setSearch(search));
        QCOMPARE(listRequests(), before);
        await(cubit->resetFilters());
        QCOMPARE(cubit->state().themes.size(), 20);
        QCOMPARE(cubit->state().search, QString());
        QCOMPARE(cubit->state().category, QString());
        // The newest request is the one resetFilters() caused. Cleared filters must be left out of
        // the query altogether, not sent as empty values.
        const ReceivedRequest last = m_server->received().back();
        QVERIFY(!last.queryValue(QStringLiteral("search")));
        QVERIFY(!last.queryValue(QStringLiteral("category")));
    }

    // The first row is the control in which a request must go out. Each of the others differs from
    // it in one flag, so a failing row names the guard that broke.
    void loadMoreGuards_data() {
        QTest::addColumn<bool>("isLoading");
        QTest::addColumn<bool>("isLoadingMore");
        QTest::addColumn<bool>("hasMore");
        QTest::addColumn<bool>("asks");
        QTest::newRow("free with more") << false << false << true << true;
        QTest::newRow("first page loading") << true << false << true << false;
        QTest::newRow("a page already loading") << false << true << true << false;
        QTest::newRow("nothing left") << false << false << false << false;
    }
    // The flags are reached through the cubit's own calls and held answers, not set by hand, so
    // the rows stay true to states the cubit can really be in.
    void loadMoreGuards() {
        QFETCH(bool, isLoading);
        QFETCH(bool, isLoadingMore);
        QFETCH(bool, hasMore);
        QFETCH(bool, asks);
        auto repo = std::make_shared<HeldThemesRepository>();
        UserThemes u;
        auto cubit = std::make_shared<ThemesCatalogCubit>(repo, u.cubit());
        cubit->retry();
        // 20 themes make a full page and leave hasMore true; 7 make a short one and turn it off.
        repo->pages[0].answer.complete(HeldThemesRepository::page(hasMore ? 20 : 7));
        // Answers are handled through the event loop. The QTRY_ macros keep it running until the
        // condition holds or the time runs out, where a plain QVERIFY could check too early.
        QTRY_VERIFY(!cubit->state().isLoading);
        // This second first-page request is left unanswered, which keeps isLoading true for the
        // call under test. The requestMore() below does the same for isLoadingMore.
        if (isLoading)
            cubit->retry();
        if (isLoadingMore)
            cubit->requestMore();
        // Taken after the preparing calls, so that the difference counts just the one
        // requestMore() being tested.
        const size_t before = repo->pages.size();
        cubit->requestMore();
        themes_test::UserThemes::settle();
        QCOMPARE(repo->pages.size() - before, size_t(asks ? 1 : 0));
        // Answers what is still held, so that the started calls can end while the cubit and the
        // repository exist.
        for (auto &p : repo->pages)
            p.answer.complete(HeldThemesRepository::page(0));
        themes_test::UserThemes::settle();
    }

    // A failed further page keeps where the list stands; the next one asks for that page again.
    void aFailedPageIsAskedForAgain() {
        auto repo = std::make_shared<HeldThemesRepository>();
        UserThemes u;
        auto cubit = std::make_shared<ThemesCatalogCubit>(repo, u.cubit());
        cubit->retry();
        repo->pages[0].answer.complete(HeldThemesRepository::page(20));
        QTRY_COMPARE(cubit->themeCount(), 20);
        cubit->requestMore();
        // The request is made before requestMore() returns, which is why pages[1] can be read
        // without waiting. Were it put off to the event loop, this index would be out of range.
        QCOMPARE(repo->pages[1].page, 2);
        repo->pages[1].answer.complete(Left(ServerFailure(T("Ошибка получения списка тем"))));
        QTRY_VERIFY(!cubit->state().isLoadingMore);
        // The page number moves on success alone. It stays at 1 after the failure, so the next
        // requestMore() works out page 2 again and no themes are skipped.
        QCOMPARE(cubit->state().page, 1);
        QVERIFY(cubit->state().hasMore);
        QCOMPARE(cubit->errorText(), T("Ошибка получения списка тем"));
        // With 20 themes on hand a failure leaves the list on screen. The full error view is for a
        // failure with nothing to show, as in contentAndCategories().
        QCOMPARE(cubit->contentKind(QString()), ThemesCatalogCubit::ViewKind::List);
        cubit->requestMore();
        QCOMPARE(repo->pages[2].page, 2);
        // The second argument is the id of the first theme, so these three get ids 21 to 23 and
        // follow the 20 already loaded: 20 + 3 = 23.
        repo->pages[2].answer.complete(HeldThemesRepository::page(3, 21));
        QTRY_COMPARE(cubit->themeCount(), 23);
    }

    // Answers of an earlier search, category or first page never reach the list.
    void staleAnswersAreDropped_data() {
        QTest::addColumn<QString>("change");
        QTest::newRow("search changed while page 1 loads") << "search";
        QTest::newRow("category changed while page 1 loads") << "category";
        QTest::newRow("search changed while page 2 loads") << "searchDuringMore";
        QTest::newRow("a newer first page asked for") << "retry";
    }
    void staleAnswersAreDropped() {
        QFETCH(QString, change);
        auto repo = std::make_shared<HeldThemesRepository>();
        UserThemes u;
        auto cubit = std::make_shared<ThemesCatalogCubit>(repo, u.cubit());
        cubit->retry();
        // Index of the request whose answer must be dropped: 0 while page 1 is held, 1 once page 1
        // has been answered and page 2 is the one waiting.
        size_t stale = 0;
        if (change == QLatin1String("searchDuringMore")) {
            repo->pages[0].answer.complete(HeldThemesRepository::page(20));
            QTRY_COMPARE(cubit->themeCount(), 20);
            cubit->requestMore();
            stale = 1;
        }
        // The spaces around the word are there on purpose: submitSearch() trims them, and the last
        // check expects the bare word in the request.
        if (change == QLatin1String("search") || change == QLatin1String("searchDuringMore"))
            cubit->submitSearch(QStringLiteral("  океан "));
        else if (change == QLatin1String("category"))
            cubit->selectCategory(T("Тёмные"));
        else
            cubit->retry();
        // The change has already sent its request, so it is the last entry: index 1 in most rows,
        // 2 when page 2 was under way.
        const size_t fresh = repo->pages.size() - 1;
        // The new request answers first, the old one afterwards.
        repo->pages[fresh].answer.complete(HeldThemesRepository::page(2, 500));
        QTRY_COMPARE(cubit->themeCount(), 2);
        // The sizes and ids tell the answers apart. Accepting this one would give 20 themes, or 22
        // if appended, and a first id of 100 if it replaced the list.
        repo->pages[stale].answer.complete(HeldThemesRepository::page(20, 100));
        // The count is 2 already, so a QTRY_ check would pass before the late answer was handled.
        // Settling first gives a wrong change time to show.
        themes_test::UserThemes::settle();
        QCOMPARE(cubit->themeCount(), 2);
        QCOMPARE(cubit->state().themes[0].id, qint64(500));
        QVERIFY(!cubit->state().isLoading);
        // A dropped page must not leave this flag set, since the guards would then refuse further
        // pages.
        QVERIFY(!cubit->state().isLoadingMore);
        if (change.startsWith(QLatin1String("search")))
            QCOMPARE(repo->pages[fresh].search.value_or(QString()), QStringLiteral("океан"));
    }

    // The count moves with the service's answer, also below zero; the heart shows the wished-for
    // state while the call runs, the answer afterwards, and goes back when the call fails.
    void likes() {
        auto repo = std::make_shared<HeldThemesRepository>();
        UserThemes u;
        auto cubit = std::make_shared<ThemesCatalogCubit>(repo, u.cubit());
        cubit->retry();
        // Takes a copy of the ready-made page to set a like count of 0, the value from which one
        // step down goes below zero.
        auto first = HeldThemesRepository::page(2);
        CatalogThemePage page = first.rightValue();
        page.themes[0].likesCount = 0;
        repo->pages[0].answer.complete(Right(page));
        QTRY_COMPARE(cubit->themeCount(), 2);
        // Reads the heart through the model's role, as a view would, because the wished-for state
        // shows there before the theme's own data changes.
        const auto heart = [&] {
            return cubit->themesModel()->data(cubit->themesModel()->index(0), CatalogThemesModel::LikedRole).toBool();
        };
        cubit->toggleLike(1);
        QVERIFY(heart());
        // The wish was to like, but the answer is false, so the count steps down from 0 to -1. The
        // next answer, true, brings it back to 0.
        repo->likes[0].second.complete(Right(false)); // the service says: not liked (after all)
        QTRY_VERIFY(cubit->state().likesInFlight.isEmpty());
        QVERIFY(!heart());
        QCOMPARE(cubit->state().themes[0].likesCount, qint64(-1));
        cubit->toggleLike(1);
        QVERIFY(heart());
        repo->likes[1].second.complete(Right(true));
        QTRY_COMPARE(cubit->state().themes[0].likesCount, qint64(0));
        QVERIFY(heart());
        QCOMPARE(u.analytics->events.back().name, QStringLiteral("theme_liked"));
        QCOMPARE(u.analytics->events.back().props["action"].get<std::string>(), std::string("like"));
        // This wish is to unlike, and the call fails. The heart returns to liked, the count stays
        // at 0, and no errorMessage is set that would mark the catalog itself as failed.
        cubit->toggleLike(1);
        QVERIFY(!heart());
        repo->likes[2].second.complete(Left(ServerFailure(T("Не удалось поставить лайк"))));
        QTRY_VERIFY(cubit->state().likesInFlight.isEmpty());
        QVERIFY(heart());
        QCOMPARE(cubit->state().themes[0].likesCount, qint64(0));
        QVERIFY(!cubit->state().errorMessage);
    }

    void installs_data() {
        // The steps run in a fixed order: read the data, tell the service, store the row.
        // Unreadable data stops before the service hears of it, while a refusal stops after that
        // but before storing, so "refused" alone is told and not stored.
        QTest::addColumn<QString>("data"); // "object", "text", "none", "noDark", "nullDark", "notJson", "list", "refused"
        QTest::addColumn<bool>("stored");
        QTest::addColumn<bool>("serviceTold");
        QTest::addColumn<QString>("message");
        QTest::newRow("data as an object") << "object" << true << true << T("Тема установлена");
        QTest::newRow("data as JSON text") << "text" << true << true << T("Тема установлена");
        QTest::newRow("no data") << "none" << false << false << T("В теме отсутствуют данные (themeData)");
        QTest::newRow("no dark flag") << "noDark" << false << false << ThemesCatalogCubit::kUnreadableTheme;
        QTest::newRow("dark flag null") << "nullDark" << false << false << ThemesCatalogCubit::kUnreadableTheme;
        QTest::newRow("text that is not JSON") << "notJson" << false << false << ThemesCatalogCubit::kUnreadableTheme;
        QTest::newRow("a list") << "list" << false << false << ThemesCatalogCubit::kUnreadableTheme;
        QTest::newRow("the service refuses") << "refused" << false << true << T("Не удалось установить тему");
    }
    void installs() {
        QFETCH(QString, data);
        QFETCH(bool, stored);
        QFETCH(bool, serviceTold);
        QFETCH(QString, message);
        auto repo = std::make_shared<HeldThemesRepository>();
        UserThemes u;
        auto cubit = std::make_shared<ThemesCatalogCubit>(repo, u.cubit());
        // Starts from a manifest that installs, and each row then spoils or reshapes one thing.
        // "text" holds the same JSON as a string; "list" is valid JSON that is no object.
        Json themeData = themes_test::manifestJson(T("Из каталога"), true);
        if (data == QLatin1String("text"))
            themeData = themeData.dump();
        else if (data == QLatin1String("none"))
            themeData = nullptr;
        else if (data == QLatin1String("noDark"))
            themeData.erase("_is_dark");
        else if (data == QLatin1String("nullDark"))
            themeData["_is_dark"] = nullptr;
        else if (data == QLatin1String("notJson"))
            themeData = "{ это не json";
        else if (data == QLatin1String("list"))
            themeData = Json::array({1, 2});
        else if (data == QLatin1String("refused"))
            repo->installFailure = ServerFailure(T("Не удалось установить тему"));
        CatalogThemePage page;
        page.themes.append(
            themes_test::readCatalogTheme(themes_test::catalogTheme(9, T("Каталожная"), T("Тёмные"), themeData)));
        cubit->retry();
        repo->pages[0].answer.complete(Right(page));
        QTRY_COMPARE(cubit->themeCount(), 1);
        const ThemesCatalogState before = cubit->state();
        // Set up before install() so that the signal can't be missed. Its first argument says
        // whether the theme was stored, the second is the text for the user.
        QSignalSpy finished(cubit.get(), &ThemesCatalogCubit::installFinished);
        cubit->install(9);
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(finished[0][0].toBool(), stored);
        QVERIFY2(finished[0][1].toString().startsWith(message), qPrintable(finished[0][1].toString()));
        // Unreadable data: the user reads Russian only; the reader's own words stay in the log.
        if (message == ThemesCatalogCubit::kUnreadableTheme)
            QCOMPARE(finished[0][1].toString(), message);
        QCOMPARE(repo->installs.size(), size_t(serviceTold ? 1 : 0));
        const QList<CustomTheme> rows = u.rows();
        QCOMPARE(rows.size(), stored ? 1 : 0);
        if (stored) {
            // Installing stores the theme but doesn't switch to it.
            QVERIFY(!rows[0].isActive);
            // The stored name comes from the manifest, not from the catalog title "Каталожная".
            // The check also shows that data sent as text is stored as readable JSON, not as a
            // string quoted twice.
            QCOMPARE(CustomThemeManifest::fromText(rows[0].jsonPayload.toStdString()).name, T("Из каталога"));
            // A successful install reports through the signal alone and leaves the catalog state
            // as it was; a failure also appears in errorText().
            QCOMPARE(cubit->state(), before);
        } else {
            QVERIFY(cubit->errorText().startsWith(message));
        }
    }

    // Nobody signed in: the service counts the install, but no row is stored and the user hears so.
    void installWithoutADatabase() {
        auto repo = std::make_shared<HeldThemesRepository>();
        // With false there is no database to write to, so the storing step fails and its message
        // from CustomThemesCubit reaches the user unchanged.
        UserThemes u(false);
        auto cubit = std::make_shared<ThemesCatalogCubit>(repo, u.cubit());
        cubit->retry();
        repo->pages[0].answer.complete(HeldThemesRepository::page(1));
        QTRY_COMPARE(cubit->themeCount(), 1);
        QSignalSpy finished(cubit.get(), &ThemesCatalogCubit::installFinished);
        cubit->install(1);
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(finished[0][0].toBool(), false);
        QCOMPARE(finished[0][1].toString(), CustomThemesCubit::kNoDatabase);
    }

    // The four views follow from what is known so far: nothing yet, a failure with no themes, an
    // empty answer, and an empty answer with text in the search field. That text is passed in, so
    // it counts before it is submitted.
    void contentAndCategories() {
        auto repo = std::make_shared<HeldThemesRepository>();
        UserThemes u;
        auto cubit = std::make_shared<ThemesCatalogCubit>(repo, u.cubit());
        cubit->retry();
        QCOMPARE(cubit->contentKind(QString()), ThemesCatalogCubit::ViewKind::Skeleton);
        repo->pages[0].answer.complete(Left(ServerFailure(T("Ошибка получения списка тем"))));
        QTRY_COMPARE(cubit->contentKind(QString()), ThemesCatalogCubit::ViewKind::Error);
        cubit->retry();
        repo->pages[1].answer.complete(Right(CatalogThemePage{}));
        QTRY_COMPARE(cubit->contentKind(QString()), ThemesCatalogCubit::ViewKind::Empty);
        QCOMPARE(cubit->contentKind(QStringLiteral("набрано")), ThemesCatalogCubit::ViewKind::EmptyFiltered);

        // Six categories go in and four come out: the empty one is dropped, "Яркие" is kept once,
        // and sorting puts the Latin names before the Cyrillic ones.
        QList<CatalogTheme> themes;
        for (const char *c : {"Яркие", "", "Dark", "Яркие", "Арт", "Zen"})
            themes.append(themes_test::readCatalogTheme(themes_test::catalogTheme(1, T("т"), T(c), Json::object())));
        QCOMPARE(ThemesCatalogCubit::categoriesOf(themes), (QStringList{"Dark", "Zen", T("Арт"), T("Яркие")}));

        // Taking the arguments as scroll offset, visible height and content height, 1800 - 760 -
        // 800 leaves 240, which is near, while an offset of 700 leaves 300, which isn't. Content
        // shorter than the view counts as near, since it could not be scrolled to ask for more.
        QVERIFY(ThemesCatalogCubit::nearEnd(760, 800, 1800));
        QVERIFY(!ThemesCatalogCubit::nearEnd(700, 800, 1800));
        QVERIFY(ThemesCatalogCubit::nearEnd(0, 800, 600));
    }
};

// Runs on a QCoreApplication: there is an event loop for the answers, but no display is needed.
// The .moc include after it is required because a Q_OBJECT class is defined in this .cpp.
QTEST_GUILESS_MAIN(TstThemesCatalogCubit)
#include "tst_themes_catalog_cubit.moc"
