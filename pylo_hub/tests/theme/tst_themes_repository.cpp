// The themes service's client and repository against the stand-in over HTTPS: what each call
// sends (path, query, the user's token and where it may go), how refusals and odd answers of the
// service become the failures the user reads, and the stand-in's own catalog, likes and uploads.
#include <QtTest>

#include <algorithm>

#include "error/app_exception.h"
#include "themes_test_support.h"

using namespace pylo::hub;
using namespace pylo::core;
using namespace pylo::standin;
using pylo::test::await;
using themes_test::Client;

namespace {
// The failure messages and themes are Cyrillic, so their literals must be decoded as UTF-8 before
// they are compared.
QString T(const char *s) { return QString::fromUtf8(s); }
const QString kProductDomainHere = QStringLiteral("127.0.0.1");
const QString kOtherDomain = QStringLiteral("pylo.example");

// Every field of a page in one line, so that a table row states all the repository made of it.
QString pageText(const CatalogThemePage &p) {
    // An absent optional field is written as a dash and an empty category as two quotes, so that
    // "missing" and "empty" can't pass for one another in a comparison.
    QStringList themes;
    // arg() fills the lowest-numbered markers left, so the calls must stay in the order of the
    // markers: the id takes %1, the five texts together take %2 to %6, and the rest follow one by
    // one. The flags print as 1 or 0.
    for (const CatalogTheme &t : p.themes)
        themes << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9 %10 %11")
                      .arg(t.id)
                      .arg(t.authorId.value_or(QStringLiteral("-")), t.authorName, t.title,
                           t.hasThemeData() ? QString::fromStdString(t.themeData.dump()) : QStringLiteral("-"),
                           t.category.isEmpty() ? QStringLiteral("\"\"") : t.category)
                      .arg(t.isDefault)
                      .arg(t.isHidden)
                      .arg(t.createdAt.value_or(QStringLiteral("-")))
                      .arg(t.likesCount)
                      .arg(t.downloadsCount);
    // The themes' text goes in last. Put in earlier, a percent sign followed by a digit in a title
    // would be taken for a marker by the next arg().
    return QStringLiteral("total %1, page %2, limit %3: [%4]").arg(p.total).arg(p.page).arg(p.limit).arg(themes.join(u"; "));
}
} // namespace

// Most tests send a call through the whole client and then look at one of its two ends: the
// request the server received, or the result the repository made of a scripted answer.
// theStandinService() scripts nothing and lets the installed service answer.
class TstThemesRepository : public QObject {
    Q_OBJECT

    pylo::test::TestCerts m_certs = pylo::test::TestCerts::fromEnvironment();
    // The service is installed into this server, so cleanup() lets go of the service first and the
    // server after it.
    std::unique_ptr<StandinServer> m_server;
    std::shared_ptr<ThemesService> m_themes;

    // Returns the newest request to a path, because a test may have sent others before it. If
    // there was none, the result is an empty request, whose path then fails the caller's
    // comparison.
    ReceivedRequest lastTo(const QString &path) const {
        // Kept in a local so that both iterators below belong to the same list; two calls of
        // received() could give two different ones.
        const QList<ReceivedRequest> all = m_server->received();
        const auto last =
            std::find_if(all.crbegin(), all.crend(), [&](const ReceivedRequest &request) { return request.path == path; });
        return last == all.crend() ? ReceivedRequest{} : *last;
    }

private slots:
    void initTestCase() { QVERIFY(m_certs.isValid()); }
    void init() {
        // A new server for each data row, so neither the requests nor the scripted answers of one
        // row can reach the next.
        m_server = pylo::test::startStandin(m_certs);
        m_themes = ThemesService::install(*m_server, ThemesService::defaultCatalogFile());
    }
    void cleanup() {
        m_themes.reset();
        m_server.reset();
    }

    // Path, query order and the token: the list never carries it; the rest carry it only when
    // the service is an HTTPS host under the product domain and a token exists.
    void whatEachCallSends_data() {
        // The query column is an exact string, so it fixes the order of the parameters as well as
        // their values. It is written in decoded form, with the Cyrillic readable.
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("domain");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("carriesToken");
        const QString list = QStringLiteral("/api/themes/all");
        // The user is signed in and the domain matches, so this row shows that the list leaves the
        // token out by its own rule and not for want of one.
        QTest::newRow("list, signed in") << "list" << kProductDomainHere << true << list << "page=2&limit=20" << false;
        QTest::newRow("list with search and category") << "listFiltered" << kProductDomainHere << true << list
                                                       << T("page=1&limit=20&search=мор&category=Тёмные") << false;
        // An empty string and an absent value must lead to the same query; an empty search must
        // not be sent as a filter.
        QTest::newRow("list, empty search and category not sent")
            << "listEmpty" << kProductDomainHere << true << list << "page=1&limit=20" << false;
        QTest::newRow("install under the product domain") << "install" << kProductDomainHere << true << "/api/themes/install"
                                                          << "id=3" << true;
        QTest::newRow("like under the product domain") << "like" << kProductDomainHere << true << "/api/themes/like"
                                                       << "id=3" << true;
        QTest::newRow("upload under the product domain")
            << "upload" << kProductDomainHere << true << "/api/themes/upload-image"
            << "" << true;
        // Differs from the row under the product domain in the configured domain alone, so the
        // missing token can have no other cause.
        QTest::newRow("install, another host") << "install" << kOtherDomain << true << "/api/themes/install"
                                               << "id=3" << false;
        QTest::newRow("like, another host") << "like" << kOtherDomain << true << "/api/themes/like"
                                            << "id=3" << false;
        QTest::newRow("upload, another host") << "upload" << kOtherDomain << true << "/api/themes/upload-image"
                                              << "" << false;
        // The domain would allow a token here, but there is none to send. The call still goes out,
        // just without the header.
        QTest::newRow("install, nobody signed in") << "install" << kProductDomainHere << false << "/api/themes/install"
                                                   << "id=3" << false;
    }
    void whatEachCallSends() {
        QFETCH(QString, call);
        QFETCH(QString, domain);
        QFETCH(bool, signedIn);
        QFETCH(QString, path);
        QFETCH(QString, query);
        QFETCH(bool, carriesToken);
        // The token is an optional: without a value the client has nobody signed in.
        Client c(m_certs, m_server->baseUrl(), domain,
                 signedIn ? std::optional<QString>(QStringLiteral("user-token")) : std::nullopt);
        // The results are not looked at, since this test is about what was sent. getAllThemes()
        // takes category, limit, page, search, in that order, while the query starts with page and
        // limit and puts search before category.
        if (call == QLatin1String("list"))
            await(c.repository->getAllThemes(std::nullopt, 20, 2, std::nullopt));
        else if (call == QLatin1String("listFiltered"))
            await(c.repository->getAllThemes(T("Тёмные"), 20, 1, T("мор")));
        else if (call == QLatin1String("listEmpty"))
            await(c.repository->getAllThemes(QString(), 20, 1, QString()));
        else if (call == QLatin1String("install"))
            await(c.repository->installTheme(3));
        else if (call == QLatin1String("like"))
            await(c.repository->likeTheme(3));
        else
            await(c.repository->uploadImage(QStringLiteral("a.png"), QByteArray("\x89PNG\r\n\x1a\n-----", 13)));
        // The path is compared first: if no request arrived, the test stops here instead of
        // reporting a puzzling difference in the query.
        const ReceivedRequest r = lastTo(path);
        QCOMPARE(r.path, path);
        QStringList pairs;
        for (const auto &[k, v] : r.query)
            pairs << k + QLatin1Char('=') + v;
        QCOMPARE(pairs.join(QLatin1Char('&')), query);
        // QCOMPARE leaves the function on a mismatch, so the header is dereferenced below only
        // once it is known to be there.
        QCOMPARE(r.header("authorization").has_value(), carriesToken);
        if (carriesToken)
            QCOMPARE(*r.header("authorization"), QByteArray("Bearer user-token"));
    }

    void tokenOnlyOverHttpsUnderTheDomain_data() {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("domain");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("the domain itself") << "https://pylo.example"
                                           << "pylo.example" << true;
        // The port plays no part in the decision, and the domain's upper-case letters must not
        // matter, because host names are not case-sensitive.
        QTest::newRow("a subdomain") << "https://themes.pylo.example:8443"
                                     << "Pylo.Example" << true;
        QTest::newRow("plain http") << "http://themes.pylo.example"
                                    << "pylo.example" << false;
        // This host ends with the letters of the domain but has no dot before them. A bare "ends
        // with" test would let it have the token.
        QTest::newRow("a look-alike host") << "https://evilpylo.example"
                                           << "pylo.example" << false;
        // The domain stands at the front here, so a "contains" test would be wrong as well: what
        // counts is the end of the host name.
        QTest::newRow("the domain inside another") << "https://pylo.example.evil.test"
                                                   << "pylo.example" << false;
        // Any host name ends with an empty string, so an empty domain needs its own refusal;
        // without it the token would go to whatever host is configured.
        QTest::newRow("no domain configured") << "https://themes.pylo.example"
                                              << "" << false;
    }
    void tokenOnlyOverHttpsUnderTheDomain() {
        QFETCH(QString, base);
        QFETCH(QString, domain);
        QFETCH(bool, allowed);
        // The rule depends on nothing but its two arguments, so it is called on the class without
        // a client.
        QCOMPARE(ThemesApiServiceImpl::mayCarryToken(QUrl(base), domain), allowed);
    }

    // The service's refusals, as the user reads them.
    void refusals_data() {
        // failureStatus shows which refusals keep their status for the caller. The rows with -1
        // give a message but no status code.
        QTest::addColumn<QString>("call");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("failureStatus"); // -1: none
        // An object without an error text, so the message in these rows can come from nothing but
        // the status.
        const QByteArray none = "{}";
        QTest::newRow("list 401") << "list" << 401 << none << T("Не авторизован для доступа к микросервису тем") << 401;
        QTest::newRow("install 401") << "install" << 401 << none << T("Не авторизован для доступа к микросервису тем")
                                     << 401;
        // 403 has a text of its own, apart from 401: the user is known but may not do this.
        QTest::newRow("like 403") << "like" << 403 << none << T("Недостаточно прав для выполнения действия") << 403;
        QTest::newRow("install 404") << "install" << 404 << none << T("Тема не найдена") << 404;
        // 429 takes another path than its neighbours: the message gets the operation's prefix and
        // the exception's name, and the failure carries no status.
        QTest::newRow("like 429 counts as too many")
            << "like" << 429 << none
            << T("Ошибка оценки темы: RateLimitException: Слишком много запросов к микросервису тем") << -1;
        // 503 for the list and 500 for the upload lead to the same "temporarily unavailable" text,
        // but each failure keeps its own status.
        QTest::newRow("list 503") << "list" << 503 << none << T("Микросервис тем временно недоступен. Попробуйте позже.")
                                  << 503;
        // 418 has no text of its own, so the service's "error" field is shown as it came. The next
        // row has no such field and falls back to a sentence with the code, 400.
        QTest::newRow("list 418 with the service's error")
            << "list" << 418 << QByteArray(R"({"error":"Каталог закрыт"})") << T("Каталог закрыт") << -1;
        QTest::newRow("install 400 without an error text")
            << "install" << 400 << none << T("Сервер ответил кодом 400") << -1;
        // The upload has its own wording for 401, which speaks of the picture; the list and the
        // install share theirs.
        QTest::newRow("upload 401") << "upload" << 401 << none << T("Не авторизован для загрузки изображения") << 401;
        QTest::newRow("upload 500") << "upload" << 500 << none << T("Микросервис тем временно недоступен. Попробуйте позже.")
                                    << 500;
        // For an install, 404 means that the theme wasn't found. An upload names no theme, so 404
        // is treated like any other code and the service's own text is used.
        QTest::newRow("upload 404 is not singled out")
            << "upload" << 404 << QByteArray(R"({"error":"Нет такого пути"})") << T("Нет такого пути") << -1;
        QTest::newRow("upload 400 of a file that is no picture")
            << "upload" << 400 << QByteArray(R"({"error":"Файл не является изображением"})")
            << T("Файл не является изображением") << -1;
    }
    void refusals() {
        QFETCH(QString, call);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        QFETCH(int, failureStatus);
        // The path and the method have to match the call exactly, because the scripted answer
        // belongs to that pair. The upload is the one POST among them.
        const QString path = call == QLatin1String("list")      ? QStringLiteral("/api/themes/all")
                             : call == QLatin1String("install") ? QStringLiteral("/api/themes/install")
                             : call == QLatin1String("like")    ? QStringLiteral("/api/themes/like")
                                                                : QStringLiteral("/api/themes/upload-image");
        m_server->script(call == QLatin1String("upload") ? "POST" : "GET", path,
                         ScriptedAnswer::json(status, Json::parse(body.toStdString())));
        Client c(m_certs, m_server->baseUrl(), kProductDomainHere);
        // The calls return results with different success types, so the failure is taken out in
        // each branch and checked once at the end.
        std::optional<Failure> failure;
        if (call == QLatin1String("list")) {
            const auto r = await(c.repository->getAllThemes(std::nullopt, 20, 1, std::nullopt));
            QVERIFY(r.isLeft());
            failure = r.leftValue();
        } else if (call == QLatin1String("install")) {
            const auto r = await(c.repository->installTheme(1));
            QVERIFY(r.isLeft());
            failure = r.leftValue();
        } else if (call == QLatin1String("like")) {
            const auto r = await(c.repository->likeTheme(1));
            QVERIFY(r.isLeft());
            failure = r.leftValue();
        } else {
            // The file content doesn't matter here, since the scripted answer stands in for the
            // service's own check of the picture.
            const auto r = await(c.repository->uploadImage(QStringLiteral("a.png"), QByteArray("x")));
            QVERIFY(r.isLeft());
            failure = r.leftValue();
        }
        QCOMPARE(failure->message(), message);
        // -1 stands for "no status", so that a table of plain ints can express an absent value.
        QCOMPARE(failure->statusCode().value_or(-1), failureStatus);
    }

    // Without an answer at all the user hears about the connection, not about the service.
    void noAnswerIsAConnectionFailure() {
        Client c(m_certs, repo_test::deadAddress(), kProductDomainHere);
        const auto r = await(c.repository->getAllThemes(std::nullopt, 20, 1, std::nullopt));
        QVERIFY(r.isLeft());
        // Only the start is compared: it names the operation and the lost connection, and whatever
        // follows is not part of the promise.
        QVERIFY2(r.leftValue().message().startsWith(T("Ошибка получения списка тем: отсутствует подключение")),
                 qPrintable(r.leftValue().message()));
    }

    void listAnswers_data() {
        // For a page that reads, expected is the exact output of pageText(); for one that doesn't,
        // it is the start of the failure message.
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("expected"); // the page's text form, or the failure's message
        // Absent fields are no error: the list is empty, the total 0, the page 1 and the limit 20.
        QTest::newRow("an empty object: the defaults") << QByteArray("{}") << true << "total 0, page 1, limit 20: []";
        // A list in place of the object is accepted, but it brings no counters, so the total stays
        // 0 with one theme present. The id 4.9 is cut to 4, and the absent author id, theme data
        // and date show as dashes.
        QTest::newRow("a bare list is the page's themes")
            << QByteArray(R"([{"id":4.9,"author_name":"А","title":"Т","category":""}])") << true
            << T("total 0, page 1, limit 20: [4 - А Т - \"\" 0 0 - 0 0]");
        // The flags come as the numbers 1 and 0, and the theme data as an object that must come
        // through unchanged.
        QTest::newRow("every field of a theme")
            << QByteArray(
                   R"({"total":41,"page":3,"limit":20,"data":[{"id":7,"author_id":"u9","author_name":"А","title":"Т","theme_data":{"a":1},"category":"Тёмные","is_default":1,"is_hidden":0,"created_at":"2024-09-02","likes_count":5,"downloads_count":12}]})")
            << true << T(R"(total 41, page 3, limit 20: [7 u9 А Т {"a":1} Тёмные 1 0 2024-09-02 5 12])");
        // The first theme is complete, yet it isn't kept: a page is read whole or not at all, so a
        // gap in the list can't go unnoticed.
        QTest::newRow("one theme without a title fails the page")
            << QByteArray(
                   R"({"data":[{"id":1,"author_name":"А","title":"Т","category":"x"},{"id":2,"author_name":"Б","category":"x"}]})")
            << false << T("Ошибка получения списка тем");
        // The text "5" is not converted to a number, although an absent counter is accepted as 0.
        QTest::newRow("a counter given as text fails the page")
            << QByteArray(R"({"data":[{"id":1,"author_name":"А","title":"Т","category":"x","likes_count":"5"}]})") << false
            << T("Ошибка получения списка тем");
        // An absent "data" gives an empty page, but one of the wrong type is a failure.
        QTest::newRow("data that is no list")
            << QByteArray(R"({"data":{"id":1}})") << false << T("Ошибка получения списка тем");
    }
    void listAnswers() {
        QFETCH(QByteArray, body);
        QFETCH(bool, ok);
        QFETCH(QString, expected);
        // The script must be in place before the call; otherwise the installed service would
        // answer from its catalog.
        m_server->script("GET", QStringLiteral("/api/themes/all"),
                         ScriptedAnswer::json(200, Json::parse(body.toStdString())));
        Client c(m_certs, m_server->baseUrl(), kProductDomainHere);
        const auto r = await(c.repository->getAllThemes(std::nullopt, 20, 1, std::nullopt));
        QCOMPARE(r.isRight(), ok);
        if (ok)
            QCOMPARE(pageText(r.rightValue()), expected);
        else
            QVERIFY2(r.leftValue().message().startsWith(expected), qPrintable(r.leftValue().message()));
    }

    // Only the JSON value true is success; a like without "liked" is not liked.
    void answersOfInstallLikeAndUpload_data() {
        // The success value has to be strict, because a loose reading would take the text "true"
        // or the number 1 as an install that went through.
        QTest::addColumn<QString>("call");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected"); // "ok", "true"/"false" for likes, a URL, or the failure
        QTest::newRow("install true") << "install" << QByteArray(R"({"success":true})") << "ok";
        QTest::newRow("install as text") << "install" << QByteArray(R"({"success":"true"})")
                                         << T("Не удалось установить тему");
        QTest::newRow("install as 1") << "install" << QByteArray(R"({"success":1})") << T("Не удалось установить тему");
        QTest::newRow("like liked") << "like" << QByteArray(R"({"success":true,"liked":true})") << "true";
        // An absent "liked" reads as false and the call still succeeds. It is "success" alone that
        // decides between a result and a failure.
        QTest::newRow("like without liked") << "like" << QByteArray(R"({"success":true})") << "false";
        // "success" is checked before "liked", so the true beside it has no effect.
        QTest::newRow("like refused") << "like" << QByteArray(R"({"success":false,"liked":true})")
                                      << T("Не удалось поставить лайк");
        QTest::newRow("upload with url") << "upload" << QByteArray(R"({"success":true,"url":"/u/a.png"})") << "/u/a.png";
        // A missing address and a missing success end in the same message, since in both cases
        // there is no picture to use.
        QTest::newRow("upload without url")
            << "upload" << QByteArray(R"({"success":true})") << T("Не удалось получить URL изображения");
        QTest::newRow("upload not a success")
            << "upload" << QByteArray(R"({"success":false,"url":"/u/a.png"})") << T("Не удалось получить URL изображения");
    }
    void answersOfInstallLikeAndUpload() {
        QFETCH(QString, call);
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        const Json answer = Json::parse(body.toStdString());
        Client c(m_certs, m_server->baseUrl(), kProductDomainHere);
        // Brings the three result types down to one text, so that a single column can hold a
        // success, a like's state, an address or a failure.
        QString got;
        if (call == QLatin1String("install")) {
            m_server->script("GET", QStringLiteral("/api/themes/install"), ScriptedAnswer::json(200, answer));
            const auto r = await(c.repository->installTheme(1));
            got = r.isRight() ? QStringLiteral("ok") : r.leftValue().message();
        } else if (call == QLatin1String("like")) {
            m_server->script("GET", QStringLiteral("/api/themes/like"), ScriptedAnswer::json(200, answer));
            const auto r = await(c.repository->likeTheme(1));
            got =
                r.isRight() ? (r.rightValue() ? QStringLiteral("true") : QStringLiteral("false")) : r.leftValue().message();
        } else {
            m_server->script("POST", QStringLiteral("/api/themes/upload-image"), ScriptedAnswer::json(200, answer));
            const auto r = await(c.repository->uploadImage(QStringLiteral("a.png"), QByteArray("x")));
            // The address is passed on just as the service gave it, "/u/a.png" in the table,
            // without the host being added.
            got = r.isRight() ? r.rightValue() : r.leftValue().message();
        }
        QCOMPARE(got, expected);
    }

    // The stand-in's service: likes toggle per user, installs count, an upload is a multipart
    // "image" field whose picture is served back, and a file that is no picture is refused.
    void theStandinService() {
        Client c(m_certs, m_server->baseUrl(), kProductDomainHere);
        // The same user likes the same theme twice: the first call turns the like on, the second
        // turns it off. The two lines therefore depend on their order.
        QCOMPARE(await(c.repository->likeTheme(1)).rightValue(), true);
        QCOMPARE(await(c.repository->likeTheme(1)).rightValue(), false);
        QVERIFY(await(c.repository->installTheme(2)).isRight());
        const auto page = await(c.repository->getAllThemes(std::nullopt, 20, 1, std::nullopt));
        QVERIFY(page.isRight());
        // total counts the whole catalog while the page holds 20, so a client that put the page's
        // size here would fail once the catalog is larger. The cast gives both sides the same
        // type.
        QCOMPARE(page.rightValue().total, qint64(m_themes->catalog().size()));
        QCOMPARE(page.rightValue().themes.size(), 20);

        const QByteArray png = QByteArray::fromBase64(
            "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==");
        // The Cyrillic file name is part of the test: the upload must also work with a name
        // outside ASCII.
        const auto uploaded = await(c.repository->uploadImage(QStringLiteral("фон.png"), png));
        QVERIFY(uploaded.isRight());
        // The service answers with an address relative to itself, and the repository hands it on
        // without making it absolute.
        QVERIFY(!uploaded.rightValue().startsWith(QLatin1String("http")));
        // Other calls came before the upload, so the request is looked up by its path.
        const ReceivedRequest upload = lastTo(QStringLiteral("/api/themes/upload-image"));
        QVERIFY(upload.header("content-type")->startsWith("multipart/form-data; boundary="));
        QVERIFY(upload.body.contains("name=\"image\""));
        // The picture's bytes must appear in the body unchanged, as multipart carries them raw and
        // not in an encoded form.
        QVERIFY(upload.body.contains(png));

        const auto refused = await(c.repository->uploadImage(QStringLiteral("notes.txt"), QByteArray("просто текст")));
        QVERIFY(refused.isLeft());
        QCOMPARE(refused.leftValue().message(), T("Файл не является изображением"));
    }
};

// No window is needed, but the network calls do need an event loop, which the QCoreApplication
// made here provides.
QTEST_GUILESS_MAIN(TstThemesRepository)
#include "tst_themes_repository.moc"
