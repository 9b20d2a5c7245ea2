// The store and developer repositories over the real API client against the stand-in over
// HTTPS: what each operation sends, what it answers offline (nothing sent), ids that are no
// add-on's refused before any request, lists without "addons", and the withdrawn file operations.
#include <QtTest>

#include <functional>

#include "store_test_support.h"

using namespace pylo::hub;
using namespace pylo::core;
using namespace pylo::standin;
using pylo::test::await;

namespace {

// Decodes UTF-8 literals. The messages and names compared below are Cyrillic and one id is written
// in Arabic digits, which Latin-1 could not carry.
QString T(const char *s) { return QString::fromUtf8(s); }

// Any operation of either repository, its answer reduced to failure-or-not.
using Op = std::function<QCoro::Task<Result<Unit>>(store_test::Backend &)>;

// Lets operations that return a list stand in the same table as those that return nothing: a
// failure is passed on as it is, and a value is thrown away. The task is taken by value, so the
// coroutine owns it until it has been awaited. Inside this template T is the type parameter and
// hides the function of the same name.
template <typename T> QCoro::Task<Result<Unit>> dropValue(QCoro::Task<Result<T>> call) {
    const Result<T> r = co_await std::move(call);
    if (r.isLeft())
        co_return Left(r.leftValue());
    co_return Right(unit);
}

// Turns an operation's name from a data row into a call. Nothing runs until the result is called
// with a backend, so a test can first switch the network or script an answer. The lambdas copy the
// id and do not depend on the caller's string. The default "12" is also the id in the submit path
// that the failure test scripts.
Op op(const QString &name, const QString &id = QStringLiteral("12")) {
    if (name == QLatin1String("getStoreAddons"))
        return [](store_test::Backend &b) { return dropValue(b.store->getStoreAddons(QString())); };
    if (name == QLatin1String("getInstalledAddons"))
        return [](store_test::Backend &b) { return dropValue(b.store->getInstalledAddons()); };
    if (name == QLatin1String("installAddon"))
        return [id](store_test::Backend &b) { return b.store->installAddon(id); };
    if (name == QLatin1String("uninstallAddon"))
        return [id](store_test::Backend &b) { return b.store->uninstallAddon(id); };
    // Always switches off, which is why the expected bodies carry "is_active":false.
    if (name == QLatin1String("toggleAddon"))
        return [id](store_test::Backend &b) { return b.store->toggleAddon(id, false); };
    if (name == QLatin1String("getMyAddons"))
        return [](store_test::Backend &b) { return dropValue(b.dev->getMyAddons()); };
    if (name == QLatin1String("saveAddon"))
        return [id](store_test::Backend &b) {
            // Everything but the id is fixed. The two empty strings at the end are the description
            // and the external address, in that order, and both appear as "" in the expected
            // bodies.
            return b.dev->saveAddon(id, T("Таймер"), T("timer"), T("1.0"), QString(), QString());
        };
    if (name == QLatin1String("submitAddon"))
        return [id](store_test::Backend &b) { return b.dev->submitAddon(id); };
    if (name == QLatin1String("getFiles"))
        return [id](store_test::Backend &b) { return dropValue(b.dev->getFiles(id)); };
    if (name == QLatin1String("saveFile"))
        return [id](store_test::Backend &b) { return b.dev->saveFile(id, T("index.js"), T("// код")); };
    // A misspelt name in a data row ends the whole run here, with the name in the message, instead
    // of passing as some other operation.
    qFatal("no operation %s", qPrintable(name));
}

} // namespace

// Most tests are tables of operation names that op() turns into calls, with await() running the
// task to its result. An outcome is judged by the result itself, by net->asked, which counts how
// often the connection was asked about, and by what the server received. Together these tell a
// call refused on the spot from one stopped by the missing network and from one the server
// answered.
class TstStoreRepositories : public QObject {
    Q_OBJECT

    pylo::test::TestCerts m_certs = pylo::test::TestCerts::fromEnvironment();
    std::unique_ptr<store_test::Backend> m_b;

private slots:
    void initTestCase() { QVERIFY(m_certs.isValid()); }
    // A fresh backend for each data row keeps the counts exact: a test may ask for one request or
    // none without clearing anything first.
    void init() { m_b = std::make_unique<store_test::Backend>(m_certs); }
    void cleanup() { m_b.reset(); }

    // Each operation has its own wording, so a message taken from a neighbouring operation fails
    // its row. The file operations are not listed because they answer the same with and without a
    // network.
    void offlineNamesTheActionAndSendsNothing_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("message");
        QTest::newRow("catalogue") << "getStoreAddons" << T("Нет подключения к интернету для загрузки магазина");
        QTest::newRow("installed") << "getInstalledAddons"
                                   << T("Нет подключения к интернету для загрузки установленных расширений");
        QTest::newRow("install") << "installAddon" << T("Нет подключения к интернету для установки расширения");
        QTest::newRow("uninstall") << "uninstallAddon" << T("Нет подключения к интернету для удаления расширения");
        QTest::newRow("toggle") << "toggleAddon" << T("Нет подключения к интернету для активации/деактивации расширения");
        QTest::newRow("my add-ons") << "getMyAddons" << T("Нет подключения к интернету для загрузки ваших расширений");
        QTest::newRow("save") << "saveAddon" << T("Нет подключения к интернету для сохранения манифеста");
        QTest::newRow("submit") << "submitAddon" << T("Нет подключения к интернету для отправки на модерацию");
    }
    void offlineNamesTheActionAndSendsNothing() {
        QFETCH(QString, operation);
        QFETCH(QString, message);
        m_b->net->online = false;
        const Result<Unit> r = await(op(operation)(*m_b));
        QVERIFY(r.isLeft());
        // Compares the kind of failure along with its text: a ServerFailure with the same words
        // would not do.
        QCOMPARE(r.leftValue(), NetworkFailure(message));
        // The connection is asked about once, and that answer alone stops the call before anything
        // is sent.
        QCOMPARE(m_b->net->asked, 1);
        QCOMPARE(m_b->server->received().size(), 0);
    }

    void requestsCarryTheIdAsNumber_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("body");
        QTest::newRow("install") << "installAddon"
                                 << "12" << QByteArray("POST") << "/api/addons/install"
                                 << R"({"addon_id":12})";
        QTest::newRow("uninstall") << "uninstallAddon"
                                   << "7" << QByteArray("POST") << "/api/addons/uninstall"
                                   << R"({"addon_id":7})";
        QTest::newRow("toggle") << "toggleAddon"
                                << "5" << QByteArray("POST") << "/api/addons/toggle"
                                << R"({"addon_id":5,"is_active":false})";
        // Here the id travels in the path and the body stays empty, unlike the rows above, which
        // send it as "addon_id".
        QTest::newRow("submit") << "submitAddon"
                                << "13" << QByteArray("POST") << "/api/addons/dev/13/submit"
                                << "";
        // With a valid id the manifest is an edit, and the id goes as the number 12. The row after
        // it has an empty id and expects null, which means a new add-on.
        QTest::newRow("save edits") << "saveAddon"
                                    << "12" << QByteArray("POST") << "/api/addons/dev/save"
                                    << T(R"({"id":12,"name":"Таймер","slug":"timer","version":"1.0","description":"",)"
                                         R"("external_url":"","permissions":["schedule","storage"]})");
        QTest::newRow("save new") << "saveAddon"
                                  << "" << QByteArray("POST") << "/api/addons/dev/save"
                                  << T(R"({"id":null,"name":"Таймер","slug":"timer","version":"1.0","description":"",)"
                                       R"("external_url":"","permissions":["schedule","storage"]})");
        // A text that names no add-on saves the manifest as a new one.
        for (const char *notANumber : {"abc", "0", " 12", "12.0"})
            QTest::addRow("save under %s", notANumber)
                << "saveAddon" << T(notANumber) << QByteArray("POST") << "/api/addons/dev/save"
                << T(R"({"id":null,"name":"Таймер","slug":"timer","version":"1.0","description":"",)"
                     R"("external_url":"","permissions":["schedule","storage"]})");
        // This is 2 to the power of 53 plus 1, the first whole number a double cannot hold. Had
        // the id passed through a double on its way, it would arrive as 9007199254740992.
        QTest::newRow("long id") << "installAddon"
                                 << "9007199254740993" << QByteArray("POST") << "/api/addons/install"
                                 << R"({"addon_id":9007199254740993})";
    }
    void requestsCarryTheIdAsNumber() {
        QFETCH(QString, operation);
        QFETCH(QString, id);
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QString, body);
        const Result<Unit> r = await(op(operation, id)(*m_b));
        // The failure's text is read only when there is one, since a successful result has no left
        // value to print.
        QVERIFY2(r.isRight(), qPrintable(r.isLeft() ? r.leftValue().toString() : QString()));
        const auto sent = m_b->addonRequests();
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].method, method);
        QCOMPARE(sent[0].path, path);
        // An empty body is compared as it is, because empty text is not valid JSON and could not
        // be parsed. Other bodies are parsed and written out again, so spacing does not matter but
        // the order of the keys and the types do.
        QCOMPARE(
            QString::fromUtf8(sent[0].body.isEmpty() ? QByteArray() : QByteArray::fromStdString(sent[0].jsonBody().dump())),
            body);
        // Only the presence of the header is asked for, not its value.
        QVERIFY(sent[0].header("authorization").has_value());
    }

    // An id that is not a positive decimal number would be sent as add-on 0: it is refused before
    // anything is asked or sent.
    void idsThatAreNoAddonsAreRefused_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("id");
        // saveAddon is left out on purpose: for it, a text that is no id means a new manifest and
        // not an error.
        const char *ops[] = {"installAddon", "uninstallAddon", "toggleAddon", "submitAddon"};
        // Each text breaks the rule in its own way: letters, zero, signs, a space on either side,
        // an exponent, a fraction, a number of twenty digits that no 64-bit integer can hold, and
        // digits that are decimal in Unicode but not ASCII. A lenient parser would take several of
        // them, for example " 12" or "+7" as 12 and 7.
        const char *ids[] = {"abc", "0", "-5", " 12", "12 ", "1e3", "12.0", "+7", "99999999999999999999", "١٢"};
        // Four operations with ten texts and the empty one make 44 rows, each named after its
        // operation and id.
        for (const char *o : ops) {
            for (const char *i : ids)
                QTest::addRow("%s %s", o, i) << QString::fromLatin1(o) << T(i);
            QTest::addRow("%s empty", o) << QString::fromLatin1(o) << QString();
        }
    }
    void idsThatAreNoAddonsAreRefused() {
        QFETCH(QString, operation);
        QFETCH(QString, id);
        const Result<Unit> r = await(op(operation, id)(*m_b));
        QVERIFY(r.isLeft());
        // The kind is ServerFailure although no server was involved, and it carries no status
        // code.
        QCOMPARE(r.leftValue(), ServerFailure(T("Некорректный идентификатор расширения")));
        QCOMPARE(m_b->server->received().size(), 0);
    }

    void listsAreReadInTheServersOrder() {
        // With no search given, the whole catalogue comes back.
        const auto catalogue = await(m_b->store->getStoreAddons(std::nullopt));
        QVERIFY(catalogue.isRight());
        QStringList ids;
        for (const Addon &a : catalogue.rightValue())
            ids << a.id;
        // The ids are strings on this side, although requests send them as numbers.
        QCOMPARE(ids, (QStringList{"5", "7", "9"}));
        QCOMPARE(catalogue.rightValue()[1].name, T("Заметки к парам"));
        QCOMPARE(catalogue.rightValue()[1].downloads, 128);

        const auto mine = await(m_b->dev->getMyAddons());
        QVERIFY(mine.isRight());
        QCOMPARE(mine.rightValue().size(), 4);
        // An add-on without a status keeps nullopt and is not given an empty text. The add-on
        // before it shows that a status that is present is passed on in the server's own word.
        QCOMPARE(mine.rightValue()[3].status, std::nullopt);
        QCOMPARE(mine.rightValue()[2].status, std::optional<QString>(T("rejected")));
    }

    void searchIsSentOnlyWhenGiven_data() {
        QTest::addColumn<std::optional<QString>>("search");
        QTest::addColumn<std::optional<QString>>("sent");
        QTest::newRow("none") << std::optional<QString>() << std::optional<QString>();
        // An empty search counts as none and leaves the parameter out, while two spaces in the
        // next row are sent as typed: the text is not trimmed.
        QTest::newRow("empty") << std::optional<QString>(QString()) << std::optional<QString>();
        QTest::newRow("spaces unchanged") << std::optional<QString>(T("  ")) << std::optional<QString>(T("  "));
        QTest::newRow("word") << std::optional<QString>(T("таймер")) << std::optional<QString>(T("таймер"));
    }
    void searchIsSentOnlyWhenGiven() {
        QFETCH(std::optional<QString>, search);
        QFETCH(std::optional<QString>, sent);
        QVERIFY(await(m_b->store->getStoreAddons(search)).isRight());
        const auto requests = m_b->addonRequests();
        QCOMPARE(requests.size(), 1);
        // nullopt stands for a parameter that is absent from the request, so an empty "search="
        // would fail the first two rows.
        QCOMPARE(requests[0].queryValue(QStringLiteral("search")), sent);
        // The page size and the offset go with each request, with or without a search.
        QCOMPARE(requests[0].queryValue(QStringLiteral("limit")), std::optional<QString>(QStringLiteral("50")));
        QCOMPARE(requests[0].queryValue(QStringLiteral("offset")), std::optional<QString>(QStringLiteral("0")));
    }

    void answersWithoutAddonsAreEmptyLists_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("path");
        QTest::newRow("catalogue") << "getStoreAddons"
                                   << "/api/addons";
        QTest::newRow("installed") << "getInstalledAddons"
                                   << "/api/addons/my";
        QTest::newRow("my add-ons") << "getMyAddons"
                                    << "/api/addons/dev/list";
    }
    void answersWithoutAddonsAreEmptyLists() {
        QFETCH(QString, operation);
        QFETCH(QString, path);
        // A valid answer with status 200 that merely lacks the "addons" key. It must read as an
        // empty list and not as a failure.
        m_b->server->script("GET", path, ScriptedAnswer::json(200, Json{{"total", 0}}));
        // Starts as a failure, so the check below can pass only if one of the branches has put a
        // real answer in its place.
        Result<QList<Addon>> r = Left(NetworkFailure(QString()));
        // Calls the repositories directly because op() drops the value, and here the list itself
        // has to be looked at.
        if (operation == QLatin1String("getStoreAddons"))
            r = await(m_b->store->getStoreAddons(std::nullopt));
        else if (operation == QLatin1String("getInstalledAddons"))
            r = await(m_b->store->getInstalledAddons());
        else
            r = await(m_b->dev->getMyAddons());
        QVERIFY(r.isRight());
        QVERIFY(r.rightValue().isEmpty());
    }

    void failuresCarryTheServersText_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("path");
        QTest::newRow("install") << "installAddon"
                                 << "/api/addons/install";
        QTest::newRow("toggle") << "toggleAddon"
                                << "/api/addons/toggle";
        QTest::newRow("my add-ons") << "getMyAddons"
                                    << "/api/addons/dev/list";
        QTest::newRow("save") << "saveAddon"
                              << "/api/addons/dev/save";
        // The 12 is the default id of op(). The two have to stay the same, or the scripted answer
        // would wait on a path nobody asks for.
        QTest::newRow("submit") << "submitAddon"
                                << "/api/addons/dev/12/submit";
    }
    void failuresCarryTheServersText() {
        QFETCH(QString, operation);
        QFETCH(QString, path);
        // Reading the list is the one GET in this table, and the scripted answer has to match the
        // method as well as the path.
        const QByteArray method = operation == QLatin1String("getMyAddons") ? "GET" : "POST";
        m_b->server->script(method, path, ScriptedAnswer::json(409, Json{{"error", "Slug уже занят"}}));
        const Result<Unit> refused = await(op(operation)(*m_b));
        QVERIFY(refused.isLeft());
        // Both parts must come through: the server's own text for the user and the status 409.
        QCOMPARE(refused.leftValue(), ServerFailure(T("Slug уже занят"), 409));
    }

    void fileOperationsAreWithdrawnEvenOffline_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<bool>("online");
        QTest::newRow("files online") << "getFiles" << true;
        QTest::newRow("files offline") << "getFiles" << false;
        QTest::newRow("save file online") << "saveFile" << true;
        QTest::newRow("save file offline") << "saveFile" << false;
    }
    void fileOperationsAreWithdrawnEvenOffline() {
        QFETCH(QString, operation);
        QFETCH(bool, online);
        m_b->net->online = online;
        const Result<Unit> r = await(op(operation)(*m_b));
        QVERIFY(r.isLeft());
        QCOMPARE(r.leftValue(), ServerFailure(T("Управление файлами дополнений больше не поддерживается по API.")));
        // Not even the connection is asked about. Offline, the user therefore gets the same
        // message as online, and not one about a missing network that would suggest trying again
        // later.
        QCOMPARE(m_b->net->asked, 0);
        QCOMPARE(m_b->server->received().size(), 0);
    }
};

// Runs on a QCoreApplication without any window system, which is enough here since no page is
// loaded. The moc file after it holds the meta-object code of the class above.
QTEST_GUILESS_MAIN(TstStoreRepositories)
#include "tst_store_repositories.moc"
