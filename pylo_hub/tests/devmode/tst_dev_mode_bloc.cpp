// The developer cabinet's holder and page model over the real developer repository, which
// talks HTTPS to the stand-in: the open, save and submission roads with their messages, the
// failures that keep the last list (and the manifest a save could not store), the withdrawn
// file view, the body for each state, the back handling of the file view, and the manifest
// editor's checks.
#include <QtTest>

#include "presentation/devmode/bloc/dev_mode_bloc.h"
#include "presentation/devmode/view/dev_mode_page_model.h"
#include "store_test_support.h"

using namespace pylo::hub;
using namespace pylo::core;
using namespace pylo::standin;
using pylo::test::spinUntil;

namespace {
// The texts here are Cyrillic, so they are decoded explicitly as UTF-8; read as Latin-1, each
// letter would turn into two wrong characters and no comparison would hold.
QString T(const char *s) { return QString::fromUtf8(s); }
const QString kWithdrawn = T("Управление файлами дополнений больше не поддерживается по API.");
} // namespace

// Qt Test runs init() and cleanup() around each test function and each data row, so a row starts
// with its own backend, holder and model and sees nothing of the row before it.
class TstDevModeBloc : public QObject {
    Q_OBJECT

    pylo::test::TestCerts m_certs = pylo::test::TestCerts::fromEnvironment();
    // Owns the server, the network switch and the repository that the holder is built on, so it is
    // created first and released last.
    std::unique_ptr<store_test::Backend> m_b;
    std::shared_ptr<DevModeBloc> m_bloc;
    std::unique_ptr<DevModePageModel> m_model;
    // The state names in the order they were announced since the last clear(). Tests compare the
    // whole list, so a state announced twice or left out fails them too.
    QStringList m_kinds;

    // Looks only at the state that is current while it spins; the states passed on the way are in
    // m_kinds.
    bool settledOn(const char *typeName) {
        return spinUntil([this, typeName] { return m_bloc->stateName() == QLatin1String(typeName); });
    }
    bool open() {
        m_bloc->loadAddons();
        return settledOn("DevAddonsLoaded");
    }
    // Picks the saves out of all recorded requests by path, in the order received, so the reload
    // of the list that follows a save is not counted.
    QList<ReceivedRequest> saves() const {
        QList<ReceivedRequest> out;
        for (const auto &r : m_b->server->received())
            if (r.path == QLatin1String("/api/addons/dev/save"))
                out.append(r);
        return out;
    }

private slots:
    // A failure here makes Qt Test leave out all the test functions, so missing certificates show
    // up as one clear failure and not as a row of failed connections.
    void initTestCase() { QVERIFY(m_certs.isValid()); }
    void init() {
        m_b = std::make_unique<store_test::Backend>(m_certs);
        m_bloc = std::make_shared<DevModeBloc>(m_b->dev);
        m_model = std::make_unique<DevModePageModel>();
        // The model gets a plain pointer and no share in the holder, which is why cleanup() has to
        // drop the model first.
        m_model->setBloc(m_bloc.get());
        // The same test object serves all functions and rows, so names left by the previous one
        // must go.
        m_kinds.clear();
        // Connected after the holder is built, so DevModeInitial is not in the list and the first
        // entry is the first change. The name is read back from the holder at the moment of the
        // signal.
        connect(m_bloc.get(), &StateHolderBase::stateChanged, this, [this] { m_kinds << m_bloc->stateName(); });
    }
    void cleanup() {
        // Every request ends before the holder goes: a success adds the reload of the list.
        QVERIFY(spinUntil([this] { return m_bloc->stateKind() != DevModeBloc::StateKind::Loading; }));
        // The reverse of init(): the model goes before the holder it points to, the holder is
        // closed before it is released, and the backend with the repository goes last.
        m_model.reset();
        m_bloc->close();
        m_bloc.reset();
        m_b.reset();
    }

    void opensOnTheAuthorsAddons() {
        QCOMPARE(m_bloc->stateName(), QStringLiteral("DevModeInitial"));
        // Nothing has been asked for yet, but the initial state already maps to the spinner, so
        // the page does not flash an empty list before loading begins.
        QCOMPARE(m_model->bodyKind(), DevModePageModel::BodyKind::Loading);
        QVERIFY(open());
        QCOMPARE(m_kinds, (QStringList{"DevModeLoading", "DevAddonsLoaded"}));
        const QVariantList tiles = m_bloc->tiles();
        QCOMPARE(tiles.size(), 4);
        QCOMPARE(tiles[0].toMap()[QStringLiteral("slugLine")].toString(), T("Slug: timer • v1.0"));
        // The last add-on has an empty slug. The line is still built from the same pattern, which
        // leaves two spaces between the colon and the dot.
        QCOMPARE(tiles[3].toMap()[QStringLiteral("slugLine")].toString(), T("Slug:  • v1.0"));
        QCOMPARE(m_model->bodyKind(), DevModePageModel::BodyKind::List);
        QCOMPARE(m_model->title(), T("Кабинет разработчика"));
    }

    void statusChipsAndSubmission_data() {
        QTest::addColumn<std::optional<QString>>("status");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("colour");
        QTest::addColumn<bool>("canSubmit");
        using S = std::optional<QString>;
        // Approved and pending are the two statuses that block a submission; the colours are
        // written as #AARRGGBB.
        QTest::newRow("approved") << S(T("approved")) << T("Одобрено") << "#FF4CAF50" << false;
        QTest::newRow("pending") << S(T("pending")) << T("На проверке") << "#FFFF9800" << false;
        QTest::newRow("rejected") << S(T("rejected")) << T("Отклонено") << "#FFF44336" << true;
        QTest::newRow("draft") << S(T("draft")) << T("Черновик") << "#FF9E9E9E" << true;
        // A status outside approved, pending and rejected falls back to the draft look and may be
        // submitted; an absent status takes the same road.
        QTest::newRow("unknown") << S(T("archived")) << T("Черновик") << "#FF9E9E9E" << true;
        QTest::newRow("absent") << S() << T("Черновик") << "#FF9E9E9E" << true;
        QTest::newRow("upper case is not approved") << S(T("APPROVED")) << T("Черновик") << "#FF9E9E9E" << true;
    }
    void statusChipsAndSubmission() {
        QFETCH(std::optional<QString>, status);
        QFETCH(QString, text);
        QFETCH(QString, colour);
        QFETCH(bool, canSubmit);
        Addon addon;
        addon.id = QStringLiteral("1");
        addon.status = status;
        // tileOf() is static and works on the add-on alone, so these rows send no request.
        const QVariantMap tile = DevModeBloc::tileOf(addon);
        QCOMPARE(tile[QStringLiteral("statusText")].toString(), text);
        QCOMPARE(tile[QStringLiteral("statusColor")].toString(), colour);
        QCOMPARE(tile[QStringLiteral("canSubmit")].toBool(), canSubmit);
    }

    void actionsReportOnceAndReload_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("message");
        // A success shows two loading phases: the action itself and then the reload of the list,
        // with DevModeActionSuccess between them. A failure ends in DevModeError with no reload
        // after it.
        QTest::newRow("save") << "save" << false
                              << QStringList{"DevModeLoading", "DevModeActionSuccess", "DevModeLoading", "DevAddonsLoaded"}
                              << T("Манифест плагина сохранен");
        QTest::newRow("submit") << "submit" << false
                                << QStringList{"DevModeLoading", "DevModeActionSuccess", "DevModeLoading", "DevAddonsLoaded"}
                                << T("Расширение отправлено на модерацию");
        QTest::newRow("save fails") << "save" << true << QStringList{"DevModeLoading", "DevModeError"}
                                    << T("Slug уже занят");
        QTest::newRow("submit fails") << "submit" << true << QStringList{"DevModeLoading", "DevModeError"}
                                      << T("Slug уже занят");
    }
    void actionsReportOnceAndReload() {
        QFETCH(QString, action);
        QFETCH(bool, fails);
        QFETCH(QStringList, expected);
        QFETCH(QString, message);
        QVERIFY(open());
        // Forgets the names recorded by open(), so the expected list holds only what the action
        // causes.
        m_kinds.clear();
        QSignalSpy notices(m_bloc.get(), &DevModeBloc::notice);
        QSignalSpy unsaved(m_bloc.get(), &DevModeBloc::manifestNotSaved);
        const bool save = action == QLatin1String("save");
        // Only the failing rows script an answer. The submit path carries the id 12 and has to
        // match the id passed to submitAddon() below.
        if (fails)
            m_b->server->script("POST", save ? "/api/addons/dev/save" : "/api/addons/dev/12/submit",
                                ScriptedAnswer::json(409, Json{{"error", "Slug уже занят"}}));
        if (save)
            QVERIFY(m_model->saveManifest(QStringLiteral("12"), T(" Цвет недели "), T("week-colour"), T("1.2"),
                                          T("  Цвет  "), QString()));
        else
            m_bloc->submitAddon(QStringLiteral("12"));
        // In the successful rows DevAddonsLoaded was already current before the action, so the
        // wait relies on the action having moved the holder to DevModeLoading first.
        QVERIFY(settledOn(fails ? "DevModeError" : "DevAddonsLoaded"));
        QCOMPARE(m_kinds, expected);
        QCOMPARE(notices.count(), 1);
        QCOMPARE(notices.at(0).at(0).toString(), message);
        // The second argument of notice marks the message as an error.
        QCOMPARE(notices.at(0).at(1).toBool(), fails);
        // The list stays on screen under the message; a failed save offers its manifest again.
        QCOMPARE(m_model->bodyKind(), DevModePageModel::BodyKind::List);
        QCOMPARE(m_bloc->tiles().size(), 4);
        // Only a failed save hands a manifest back; a failed submission has no typed text to lose.
        QCOMPARE(unsaved.count(), fails && save ? 1 : 0);
        if (fails && save) {
            // The manifest comes back as it was sent, not as it was typed: " Цвет недели " went in
            // with spaces around it and returns without them.
            const QVariantMap manifest = unsaved.at(0).at(0).toMap();
            QCOMPARE(manifest[QStringLiteral("id")].toString(), QStringLiteral("12"));
            QCOMPARE(manifest[QStringLiteral("name")].toString(), T("Цвет недели"));
            QCOMPARE(manifest[QStringLiteral("description")].toString(), T("Цвет"));
        }
    }

    void theManifestGoesOutTrimmed_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("body");
        // An empty id becomes a JSON null, which marks a new add-on. The permissions are not an
        // argument of saveManifest(), yet they are expected in the body.
        QTest::newRow("new add-on: no id") << QString()
                                           << T(R"({"id":null,"name":"Заметки","slug":"notes","version":"1.0",)"
                                                R"("description":"","external_url":"https://cdn.test/n.png",)"
                                                R"("permissions":["schedule","storage"]})");
        // The id is text on the page but a number in the body: "11" goes out as 11, without
        // quotes.
        QTest::newRow("edit: its id") << QStringLiteral("11")
                                      << T(R"({"id":11,"name":"Заметки","slug":"notes","version":"1.0",)"
                                           R"("description":"","external_url":"https://cdn.test/n.png",)"
                                           R"("permissions":["schedule","storage"]})");
    }
    void theManifestGoesOutTrimmed() {
        QFETCH(QString, id);
        QFETCH(QString, body);
        // Tabs and line breaks are trimmed like spaces, and a description of three spaces becomes
        // an empty string, not null.
        QVERIFY(
            m_model->saveManifest(id, T("\tЗаметки "), T(" notes"), T("1.0 "), T("   "), T(" https://cdn.test/n.png\n")));
        // The list was not loaded before the save, so DevAddonsLoaded can only come from the
        // reload after a successful one, and the request is on record by then.
        QVERIFY(settledOn("DevAddonsLoaded"));
        const auto sent = saves();
        QCOMPARE(sent.size(), 1);
        // The bodies are compared as text, so the order of the fields and the type of the id count
        // as well as the values.
        QCOMPARE(QString::fromStdString(sent[0].jsonBody().dump()), body);
    }

    void blankNameOrSlugIsRefusedBeforeSaving_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("slug");
        QTest::addColumn<QString>("nameError");
        QTest::addColumn<QString>("slugError");
        QTest::newRow("both empty") << ""
                                    << "" << T("Укажите название") << T("Укажите slug");
        QTest::newRow("spaces") << "   "
                                << " \t " << T("Укажите название") << T("Укажите slug");
        // An empty error text means the field is accepted; each field is judged on its own, so one
        // may fail while the other passes.
        QTest::newRow("no slug") << T("Таймер") << " " << QString() << T("Укажите slug");
        QTest::newRow("no name") << "\n"
                                 << "timer" << T("Укажите название") << QString();
    }
    void blankNameOrSlugIsRefusedBeforeSaving() {
        QFETCH(QString, name);
        QFETCH(QString, slug);
        QFETCH(QString, nameError);
        QFETCH(QString, slugError);
        QCOMPARE(m_model->nameError(name), nameError);
        QCOMPARE(m_model->slugError(slug), slugError);
        // The refusal is immediate: false comes back, the holder stays in its initial state and
        // the server has received nothing at all, so there is nothing to wait for.
        QVERIFY(!m_model->saveManifest(QString(), name, slug, T("1.0"), QString(), QString()));
        QCOMPARE(m_bloc->stateName(), QStringLiteral("DevModeInitial"));
        QCOMPARE(m_b->server->received().size(), 0);
    }

    void aFailedFirstLoadOffersARetry() {
        m_b->net->online = false;
        m_bloc->loadAddons();
        QVERIFY(settledOn("DevModeError"));
        QCOMPARE(m_bloc->errorMessage(), T("Нет подключения к интернету для загрузки ваших расширений"));
        // The error body with its retry appears only because no list was ever loaded; with an
        // earlier list the same state keeps the list on screen.
        QCOMPARE(m_model->bodyKind(), DevModePageModel::BodyKind::Error);
        m_b->net->online = true;
        QVERIFY(open());
        QCOMPARE(m_model->bodyKind(), DevModePageModel::BodyKind::List);
    }

    // The file view never gets past its spinner: the server no longer serves add-on files.
    // Back (the arrow, or a pop of the route) closes it and reloads the list, not the page.
    void theFileViewIsLeftByBack() {
        RouteEntry entry(RouteEntry::Kind::page, QStringLiteral("/devmode"), QStringLiteral("/devmode"), QString(), {});
        m_model->setRouteEntry(&entry);
        QVERIFY(open());
        QSignalSpy notices(m_bloc.get(), &DevModeBloc::notice);
        QCOMPARE(entry.refusesPop(), false);
        // Opening the file view makes the route refuse a pop at once, before the answer arrives,
        // so back already works while the request is running.
        m_model->openFiles(QStringLiteral("5"), T("Таймер"));
        QCOMPARE(m_model->title(), T("Файлы: Таймер"));
        QCOMPARE(entry.refusesPop(), true);
        QVERIFY(settledOn("DevModeError"));
        QCOMPARE(m_bloc->errorMessage(), kWithdrawn);
        QCOMPARE(notices.count(), 1);
        // The holder is in DevModeError and a list was loaded before, yet the open file view wins
        // and keeps the spinner; the message reaches the user through the notice.
        QCOMPARE(m_model->bodyKind(), DevModePageModel::BodyKind::Loading);
        m_kinds.clear();
        // Plays the router's part: a pop was asked for and the entry refused it, which the model
        // takes as back within the page.
        emit entry.popRefused();
        QCOMPARE(m_model->fileViewOpen(), false);
        QCOMPARE(entry.refusesPop(), false);
        QCOMPARE(m_model->title(), T("Кабинет разработчика"));
        QVERIFY(settledOn("DevAddonsLoaded"));
        QCOMPARE(m_kinds, (QStringList{"DevModeLoading", "DevAddonsLoaded"}));
        // In the list view a back request is the router's.
        QCOMPARE(m_model->handleBack(), false);
        // The entry is a local and dies at the end of this function, while the model lives on
        // until cleanup(), so the model must let go of it here.
        m_model->setRouteEntry(nullptr);
    }

    void bodyForEachState_data() {
        using S = DevModeBloc::StateKind;
        using B = DevModePageModel::BodyKind;
        QTest::addColumn<S>("stateKind");
        QTest::addColumn<bool>("fileView");
        QTest::addColumn<bool>("hasList");
        QTest::addColumn<B>("body");
        struct Row {
            S state;
            bool fileView;
            bool hasList;
            B body;
        };
        // In the file view only Files shows files, and the other states show the spinner. In the
        // list view Initial and Loading give the spinner and Addons the list; Error, Success and
        // Files keep an earlier list if there is one, and without it give the error body for Error
        // and the empty body for the other two.
        const Row rows[] = {
            {S::Initial, false, false, B::Loading}, {S::Loading, false, false, B::Loading},
            {S::Loading, false, true, B::Loading},  {S::Addons, false, false, B::List},
            {S::Addons, false, true, B::List},      {S::Error, false, false, B::Error},
            {S::Error, false, true, B::List},       {S::Success, false, false, B::Empty},
            {S::Success, false, true, B::List},     {S::Files, false, false, B::Empty},
            {S::Files, false, true, B::List},       {S::Files, true, false, B::Files},
            {S::Files, true, true, B::Files},       {S::Loading, true, true, B::Loading},
            {S::Error, true, true, B::Loading},     {S::Success, true, true, B::Loading},
            {S::Addons, true, true, B::Loading},    {S::Initial, true, false, B::Loading},
        };
        // Takes the row names from the enum's own keys, so a failure names the state and not its
        // number.
        const QMetaEnum states = QMetaEnum::fromType<S>();
        for (const Row &r : rows)
            QTest::addRow("%s, %s, %s", states.valueToKey(int(r.state)), r.fileView ? "file view" : "list view",
                          r.hasList ? "a list before" : "no list yet")
                << r.state << r.fileView << r.hasList << r.body;
    }
    void bodyForEachState() {
        QFETCH(DevModeBloc::StateKind, stateKind);
        QFETCH(bool, fileView);
        QFETCH(bool, hasList);
        QFETCH(DevModePageModel::BodyKind, body);
        QCOMPARE(DevModePageModel::bodyKindOf(stateKind, fileView, hasList), body);
    }
};

// No GUI application is needed: the model and the holder are checked through their values, and
// colours are compared as strings.
QTEST_GUILESS_MAIN(TstDevModeBloc)
#include "tst_dev_mode_bloc.moc"
