#pragma once

#include <QFile>

#include "data/datasources/remote/themes_api_service.h"
#include "data/models/remote_theme_model.h"
#include "data/repositories/themes_repository_impl.h"
#include "repo_test_support.h"
#include "themes_service.h"

// Shared by the themes suites: the real themes client and repository against the stand-in's
// themes service over HTTPS, and manifests to store or serve.
namespace themes_test {

using pylo::core::Json;

// A manifest's JSON object, named and marked dark or light; every colour readable.
inline Json manifestJson(const QString &name, bool dark = false, quint32 accent = 0xFF0056C6) {
    const auto hex = [](quint32 c) { return QStringLiteral("#%1").arg(c, 8, 16, QLatin1Char('0')).toUpper().toStdString(); };
    Json m = Json::object();
    m["_name"] = name.toStdString();
    m["_description"] = nullptr;
    m["_is_dark"] = dark;
    m["_background_color_mask"] = true;
    m["_background_color"] = hex(dark ? 0xFF101014 : 0xFFFAFAFF);
    m["_background_image"] = nullptr;
    m["_accent_color"] = hex(accent);
    m["_default"] = hex(dark ? 0xFFEEEEEE : 0xFF111111);
    m["_caption"] = hex(0xFF777777);
    m["_link"] = hex(accent);
    m["_box1_background"] = hex(dark ? 0xFF1A1A20 : 0xFFF2F2F2);
    m["_box2_background"] = hex(dark ? 0xFF24242C : 0xFFE8E8E8);
    m["_color_lecture"] = hex(0xFF4CAF50);
    m["_color_lab"] = hex(0xFF2196F3);
    m["_color_practice"] = hex(0xFFFF9800);
    m["_color_exam"] = hex(0xFFF44336);
    m["_color_test"] = hex(0xFF9C27B0);
    m["_color_consult"] = hex(0xFF00BCD4);
    m["_color_kusr"] = hex(0xFF8BC34A);
    m["_color_other"] = hex(0xFF9E9E9E);
    return m;
}

inline QString manifestText(const QString &name, bool dark = false, quint32 accent = 0xFF0056C6) {
    return QString::fromStdString(manifestJson(name, dark, accent).dump());
}

// A catalog theme as the service keeps it.
inline Json catalogTheme(qint64 id, const QString &title, const QString &category, Json data) {
    Json t = Json::object();
    t["id"] = id;
    t["author_id"] = "u1";
    t["author_name"] = "Автор";
    t["title"] = title.toStdString();
    t["theme_data"] = std::move(data);
    t["category"] = category.toStdString();
    t["likes_count"] = 5;
    t["downloads_count"] = 10;
    return t;
}

// A theme of the catalog as the repository gives it, read from the service's JSON form.
inline pylo::hub::CatalogTheme readCatalogTheme(const Json &theme) {
    return pylo::hub::RemoteThemeModelMapper::toDomain(pylo::hub::RemoteThemeModel::fromJson(theme));
}

// `count` valid themes, ids from 1, in two categories.
inline Json catalogOf(int count) {
    Json all = Json::array();
    for (int i = 1; i <= count; ++i)
        all.push_back(catalogTheme(i, QStringLiteral("Тема %1").arg(i),
                                   i % 2 ? QStringLiteral("Светлые") : QStringLiteral("Тёмные"),
                                   manifestJson(QStringLiteral("Тема %1").arg(i), i % 2 == 0)));
    return all;
}

// The client and repository of a themes service at `base`, signed in with `token`.
struct Client {
    std::shared_ptr<pylo::core::PyloApiClientImpl> api;
    std::shared_ptr<pylo::hub::ThemesApiServiceImpl> service;
    std::shared_ptr<pylo::hub::ThemesRepositoryImpl> repository;

    Client(const pylo::test::TestCerts &certs, const QUrl &base, const QString &productDomain,
           std::optional<QString> token = QStringLiteral("user-token")) {
        api = repo_test::makeClient(certs, base);
        if (token)
            pylo::test::await(api->setTokens(*token, QStringLiteral("refresh")));
        else
            pylo::test::await(api->clearTokens());
        service = std::make_shared<pylo::hub::ThemesApiServiceImpl>(api, base, productDomain, certs.ca());
        repository = std::make_shared<pylo::hub::ThemesRepositoryImpl>(service);
    }
};

// A small PNG picture on disk.
inline QString writePng(const QString &path) {
    static const QByteArray png = QByteArray::fromBase64(
        "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==");
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(png);
    return path;
}

} // namespace themes_test

#include <QTemporaryDir>

#include "auth_test_support.h"
#include "data/datasources/local/app_database.h"
#include "data/datasources/local/custom_themes_dao.h"
#include "data/datasources/local/local_storage_impl.h"
#include "di/service_locator.h"
#include "platform/preferences_store.h"
#include "presentation/theme/bloc/custom_themes_cubit.h"
#include "presentation/theme/bloc/theme_bloc.h"

namespace themes_test {

// A signed-in user's real database on disk, the real interface preferences holder over a real
// preferences file, and a recording analytics repository registered for look-ups.
struct UserThemes {
    QTemporaryDir dir;
    std::shared_ptr<pylo::core::SettingsPreferencesStore> preferences;
    std::shared_ptr<pylo::hub::LocalStorageImpl> storage;
    std::shared_ptr<auth_test::RecordingAnalytics> analytics = std::make_shared<auth_test::RecordingAnalytics>();
    std::shared_ptr<pylo::hub::ThemeBloc> themeBloc;

    explicit UserThemes(bool signedIn = true) {
        preferences = std::make_shared<pylo::core::SettingsPreferencesStore>(dir.filePath(QStringLiteral("prefs.json")));
        storage = std::make_shared<pylo::hub::LocalStorageImpl>(dir.filePath(QStringLiteral("users")));
        if (signedIn)
            storage->initDatabase(QStringLiteral("7"));
        themeBloc = pylo::hub::ThemeBloc::create(preferences, storage, analytics);
        pylo::core::getIt().registerSingleton<pylo::hub::AnalyticsRepository>(analytics);
        settle();
    }
    ~UserThemes() {
        themeBloc->close();
        pylo::test::await(storage->closeDatabase());
        pylo::core::getIt().reset();
    }
    pylo::hub::CustomThemesDao &dao() { return storage->db()->customThemesDao(); }
    qint64 insert(const QString &payload, bool active = false) {
        return pylo::test::await(dao().insertTheme(pylo::hub::CustomThemesCompanion{std::nullopt, payload, active}));
    }
    QList<pylo::hub::CustomTheme> rows() { return pylo::test::await(dao().getAllThemes()); }
    std::shared_ptr<pylo::hub::CustomThemesCubit> cubit() {
        return std::make_shared<pylo::hub::CustomThemesCubit>(storage, themeBloc);
    }
    // Lets queued events (the holders' handlers) run.
    static void settle() { pylo::test::drainEvents(20); }
    QString activeName() const {
        const auto &m = themeBloc->state().customThemeManifest;
        return m ? m->name : QString();
    }
};

} // namespace themes_test

#include "utils/shared_result.h"

namespace themes_test {

// A themes repository whose answers the test gives by hand, in any order: each call waits on a
// result of its own, recorded with what was asked.
class HeldThemesRepository final : public pylo::hub::ThemesRepository {
public:
    struct PageCall {
        std::optional<QString> category;
        int page = 0;
        std::optional<QString> search;
        pylo::core::SharedResult<pylo::core::Result<pylo::hub::CatalogThemePage>> answer;
    };
    std::vector<PageCall> pages;
    std::vector<std::pair<qint64, pylo::core::SharedResult<pylo::core::Result<bool>>>> likes;
    std::vector<qint64> installs;
    std::optional<pylo::core::Failure> installFailure;

    QCoro::Task<pylo::core::Result<pylo::hub::CatalogThemePage>> getAllThemes(std::optional<QString> category, int, int page,
                                                                              std::optional<QString> search) override {
        pages.push_back({category, page, search, {}});
        const auto answer = pages.back().answer;
        co_return co_await answer;
    }
    QCoro::Task<pylo::core::Result<pylo::core::Unit>> installTheme(qint64 id) override {
        installs.push_back(id);
        if (installFailure)
            co_return pylo::core::Left(*installFailure);
        co_return pylo::core::Right(pylo::core::unit);
    }
    QCoro::Task<pylo::core::Result<bool>> likeTheme(qint64 id) override {
        likes.push_back({id, {}});
        const auto answer = likes.back().second;
        co_return co_await answer;
    }
    QCoro::Task<pylo::core::Result<QString>> uploadImage(QString, QByteArray) override {
        co_return pylo::core::Left(pylo::core::ServerFailure(QStringLiteral("не используется")));
    }

    // A page of `count` themes with ids from `firstId`.
    static pylo::core::Result<pylo::hub::CatalogThemePage> page(int count, int firstId = 1) {
        pylo::hub::CatalogThemePage r;
        for (int i = 0; i < count; ++i)
            r.themes.append(readCatalogTheme(catalogTheme(firstId + i, QStringLiteral("Тема %1").arg(firstId + i),
                                                          QStringLiteral("Светлые"),
                                                          manifestJson(QStringLiteral("Тема %1").arg(firstId + i)))));
        return pylo::core::Right(r);
    }
};

} // namespace themes_test

#include "presentation/theme/view/theme_editor_model.h"

namespace themes_test {

// The stand-in over HTTPS with its themes service from the fixture catalog.
struct ThemesStandin {
    std::unique_ptr<pylo::standin::StandinServer> server;
    std::shared_ptr<pylo::standin::ThemesService> service;
    explicit ThemesStandin(const pylo::test::TestCerts &certs)
        : server(pylo::test::startStandin(certs)),
          service(pylo::standin::ThemesService::install(*server, pylo::standin::ThemesService::defaultCatalogFile())) {}
};

// The theme editor's model of `id` (none: a new theme) over the user's database, opened.
inline std::unique_ptr<pylo::hub::ThemeEditorModel> openEditor(UserThemes &u, std::optional<qint64> id,
                                                               std::shared_ptr<pylo::hub::CustomThemesCubit> cubit,
                                                               std::shared_ptr<pylo::hub::ThemesRepository> repository,
                                                               QUrl themesBase) {
    pylo::hub::ThemeEditorModel::Dependencies d;
    d.customThemes = std::move(cubit);
    d.themesRepository = std::move(repository);
    d.storage = u.storage;
    d.themesBase = std::move(themesBase);
    auto model = std::make_unique<pylo::hub::ThemeEditorModel>(std::move(d), id);
    pylo::test::await(model->load());
    return model;
}

} // namespace themes_test
