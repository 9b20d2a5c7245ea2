/*
 * Gives the router a recipe for each page listed here; a recipe turns a navigation into the named
 * properties the page is shown with. Installing only stores lambdas, and their lookups in the
 * locator run when a page is opened, so the locator has to outlive the router's use of them.
 * Ownership follows the page's scope object: view models are its children, and new state holders
 * are leased to it and closed when it is destroyed. Process-wide holders are passed as bare
 * pointers and left open.
 */
#include "di/page_recipes.h"

#include "core/analytics/analytics_repository.h"
#include "core/notifications/notification_service.h"
#include "data/datasources/local/local_storage_contract.h"
#include "data/datasources/remote/admin_api_service.h"
#include "data/datasources/remote/themes_api_service.h"
#include "di/process_state_holders.h"
#include "di/router_shell_navigation.h"
#include "di/service_locator.h"
#include "domain/usecases/get_teacher_info_use_case.h"
#include "network/network_info.h"
#include "platform/log_channels.h"
#include "presentation/admin/bloc/admin_bloc.h"
#include "presentation/admin/view/admin_news_editor_model.h"
#include "presentation/auth/bloc/auth_bloc.h"
#include "presentation/devmode/bloc/dev_mode_bloc.h"
#include "presentation/glass/glass_shader_state.h"
#include "presentation/menu/view/menu_view_model.h"
#include "presentation/news/bloc/news_bloc.h"
#include "presentation/news/view/news_article_controller.h"
#include "presentation/qml/qml_singletons.h"
#include "presentation/report/view/report_view_model.h"
#include "presentation/router/app_router.h"
#include "presentation/router/route_table.h"
#include "presentation/schedule/bloc/schedule_bloc.h"
#include "presentation/schedule/view/schedule_page_model.h"
#include "presentation/schedule/view/teacher_sheet_model.h"
#include "presentation/settings/bloc/notifications_settings_cubit.h"
#include "presentation/settings/bloc/settings_bloc.h"
#include "presentation/settings/view/about_view_model.h"
#include "presentation/settings/view/appearance_view_model.h"
#include "presentation/shader/view/shader_test_view_model.h"
#include "presentation/shell/view/main_frame_controller.h"
#include "presentation/store/bloc/store_bloc.h"
#include "presentation/theme/bloc/custom_themes_cubit.h"
#include "presentation/theme/bloc/theme_bloc.h"
#include "presentation/theme/bloc/themes_catalog_cubit.h"
#include "presentation/theme/view/theme_editor_model.h"
#include "presentation/timetravel/view/time_travel_card_model.h"
#include "presentation/timetravel/view/time_travel_view_model.h"
#include "presentation/widgets/search_focus_registry.h"
#include "presentation/workmode/bloc/work_mode_bloc.h"
#include "utils/app_clock.h"
#include "utils/detach.h"

namespace pylo::hub {

namespace {

// Holds one state holder for a page's scope.
class HolderLease final : public QObject {
public:
    // Being a child of the scope, the lease is deleted by Qt together with it; nobody else has to
    // keep or delete it.
    HolderLease(std::shared_ptr<core::StateHolderBase> holder, QObject *scope)
        : QObject(scope), m_holder(std::move(holder)) {}
    // Closes the holder while this share still keeps it alive; the share is released only
    // afterwards. Others who hold the same object then have a closed holder, not a dangling
    // pointer.
    ~HolderLease() override { m_holder->close(); }

private:
    std::shared_ptr<core::StateHolderBase> m_holder;
};

// Taking the argument as QObject * makes every variant hold that one pointer type, whatever the
// object's class. The variant doesn't own the object, so something else must keep it alive while
// the page shows it.
QVariant objectValue(QObject *object) { return QVariant::fromValue(object); }

// The arguments the route table reads from a navigation to that pattern.
QVariantMap routeArgumentsOf(const QString &pattern, const RouteArguments &navigation) {
    // The first route whose pattern is equal decides; its own function picks the arguments out of
    // the navigation.
    for (const RouteDefinition &route : appRoutes())
        if (route.pattern == pattern)
            return route.argumentsOf(navigation);
    // A pattern missing from the table gives an empty map. Callers then read invalid values, which
    // they treat like arguments that were not passed.
    return {};
}

} // namespace

// Ties a holder's life to a page and returns the bare pointer for the page's properties. The
// holder must not be null, because the lease closes it without a check.
QObject *ownedByScope(std::shared_ptr<core::StateHolderBase> holder, QObject *scope) {
    // A lease without a parent would never be deleted, and its holder never closed, so a missing
    // scope is refused.
    if (!scope)
        throw core::StateError("A page's state holder needs the scope it ends with");
    // Taken before the next line moves the shared pointer away and leaves holder empty.
    QObject *const object = holder.get();
    // The result is not stored because the scope, as the parent, owns the lease.
    new HolderLease(std::move(holder), scope);
    return object;
}

void installPageRecipes(AppRouter &router, core::ServiceLocator &locator, QString webBaseUrl, QString assetBaseUrl) {
    // The lambdas copy this pointer. Capturing the reference by value would try to copy the
    // locator itself.
    core::ServiceLocator *const gh = &locator;
    // A new holder from its factory, owned by the page's scope.
    const auto own = [gh]<typename T>(std::type_identity<T>, QObject *scope) {
        // Meant for types registered as factories. With a singleton, the end of one page would
        // close the object that the locator goes on handing to everyone else. The type_identity
        // argument only carries T, so that the lambda can be called without naming its template
        // parameter.
        return objectValue(ownedByScope(gh->get<T>(), scope));
    };
    // A process-wide holder: the page shows it and never ends it.
    const auto shared = [gh]<typename T>(std::type_identity<T>) { return objectValue(gh->get<T>().get()); };
    using std::type_identity;
    namespace r = route_patterns;

    // A pointer for the lambdas to copy. The recipes are kept by this same router, so it is there
    // whenever one of them runs.
    AppRouter *const routerObject = &router;
    // The frame's and the menu's moves go through this router.
    const auto navigation = [routerObject] { return std::make_shared<RouterShellNavigation>(routerObject); };

    // The main-tab frame's controller owns the schedule and news holders its first two tabs show
    // and closes them when the frame goes.
    router.setPageRecipe(r::shell, [gh, navigation](const RouteArguments &, QObject *scope) {
        // The controller below is created with the scope as its parent; without one nothing would
        // delete it.
        if (!scope)
            throw core::StateError("The main-tab frame needs the scope it ends with");
        MainFrameController::Dependencies dependencies;
        dependencies.authBloc = gh->get<AuthBloc>();
        dependencies.themeBloc = gh->get<ThemeBloc>();
        // Comes from the process-wide holders and not from the ScheduleBloc factory, while the
        // news holder on the next line is a new one for each frame.
        dependencies.scheduleBloc = gh->get<ProcessStateHolders>()->frameSchedule();
        dependencies.newsBloc = gh->get<NewsBloc>();
        dependencies.networkInfo = gh->get<core::NetworkInfo>();
        dependencies.analytics = gh->get<AnalyticsRepository>();
        dependencies.navigation = navigation();
        dependencies.searchRegistry = QmlSingleton<SearchFocusRegistry>::create(nullptr, nullptr);
        // Both bare pointers are taken before dependencies is moved into the controller;
        // afterwards its shared pointers would be empty. The controller's shares keep the two
        // objects alive for the page.
        QObject *const scheduleBloc = dependencies.scheduleBloc.get();
        QObject *const newsBloc = dependencies.newsBloc.get();
        auto *controller = new MainFrameController(std::move(dependencies), scope);
        return QVariantMap{{QStringLiteral("controller"), objectValue(controller)},
                           {QStringLiteral("scheduleBloc"), objectValue(scheduleBloc)},
                           {QStringLiteral("newsBloc"), objectValue(newsBloc)}};
    });
    // The view model is a child of the scope, so the bare pointer in the map is good for as long
    // as the page's scope lives.
    router.setPageRecipe(r::menu, [gh, navigation, webBaseUrl](const RouteArguments &, QObject *scope) {
        auto *viewModel =
            new MenuViewModel(gh->get<AuthBloc>(), gh->get<AnalyticsRepository>(), navigation(), QUrl(webBaseUrl), scope);
        return QVariantMap{{QStringLiteral("viewModel"), objectValue(viewModel)}};
    });
    router.setPageRecipe(r::report, [gh, navigation, webBaseUrl](const RouteArguments &, QObject *scope) {
        // Gets a navigation object and a URL opener of its own for each visit; only the analytics
        // repository is shared.
        auto *viewModel = new ReportViewModel(gh->get<AnalyticsRepository>(), std::make_shared<DesktopUrlOpener>(),
                                              navigation(), QUrl(webBaseUrl), scope);
        return QVariantMap{{QStringLiteral("viewModel"), objectValue(viewModel)}};
    });
    // The tabs' own pages read the frame's holders. The schedule page opens the teacher sheet
    // through an opener of its own, which records each opening and looks the teacher up.
    router.setPageRecipe(r::schedule, [gh, navigation](const RouteArguments &, QObject *scope) {
        if (!scope)
            throw core::StateError("The schedule page needs the scope it ends with");
        auto services = std::make_shared<ScheduleCardServices>();
        services->clock = gh->get<core::AppClock>();
        // If nothing has looked up NotificationService yet, this visit builds it and, with it, the
        // platform's local notifications.
        services->notifications = notificationSinkOver(gh->get<NotificationService>());
        SchedulePageModel::Dependencies dependencies;
        dependencies.services = std::move(services);
        dependencies.themeBloc = gh->get<ThemeBloc>();
        // The one registry of the run, loaded at sign-in: without it teacher-mode cards could only
        // guess subgroups from their names.
        dependencies.registry = gh->get<ProcessStateHolders>()->subgroupRegistry();
        dependencies.navigation = navigation();
        auto *model = new SchedulePageModel(std::move(dependencies), scope);
        // The use case is handed over as an object, but analytics as a function, so the repository
        // is looked up only when the opener calls it.
        auto *opener = new TeacherSheetOpener(
            gh->get<GetTeacherInfoUseCase>(), [gh] { return gh->get<AnalyticsRepository>(); }, scope);
        return QVariantMap{{QStringLiteral("pageModel"), objectValue(model)},
                           {QStringLiteral("teacherSheetOpener"), objectValue(opener)}};
    });
    // The feed opens each tapped article in a sheet over a news holder of its own.
    router.setPageRecipe(r::news, [gh, assetBaseUrl](const RouteArguments &, QObject *scope) {
        // A function and not a holder is passed: NewsBloc is a factory type, so each call gives
        // the opener a new one, apart from the frame's news holder.
        auto *opener = new NewsArticleOpener([gh] { return gh->get<NewsBloc>(); }, assetBaseUrl, scope);
        return QVariantMap{{QStringLiteral("articleOpener"), objectValue(opener)}};
    });

    // Needs no scope, since nothing is created for this page: AuthBloc belongs to the locator and
    // stays open after the page is gone.
    router.setPageRecipe(r::login, [shared, webBaseUrl](const RouteArguments &, QObject *) {
        return QVariantMap{{QStringLiteral("authBloc"), shared(type_identity<AuthBloc>())},
                           {QStringLiteral("webBaseUrl"), webBaseUrl}};
    });
    router.setPageRecipe(r::workMode, [own](const RouteArguments &, QObject *scope) {
        return QVariantMap{{QStringLiteral("workModeBloc"), own(type_identity<WorkModeBloc>(), scope)}};
    });
    // The appearance page sends every change to the one interface-preferences holder.
    router.setPageRecipe(r::appearance, [gh, shared](const RouteArguments &, QObject *scope) {
        // The subgroup holder is asked of ProcessStateHolders, because looking up
        // SubgroupRegistryCubit directly would make a second holder, and the page's changes would
        // go there.
        auto *viewModel = new AppearanceViewModel(gh->get<ThemeBloc>(), gh->get<AuthBloc>(),
                                                  gh->get<ProcessStateHolders>()->subgroupRegistry(), scope);
        return QVariantMap{{QStringLiteral("themeBloc"), shared(type_identity<ThemeBloc>())},
                           {QStringLiteral("viewModel"), objectValue(viewModel)}};
    });
    router.setPageRecipe(r::devices, [own, shared](const RouteArguments &, QObject *scope) {
        // The two properties end differently: the settings holder closes with the page, while
        // AuthBloc must stay open for the rest of the program.
        return QVariantMap{{QStringLiteral("settingsBloc"), own(type_identity<SettingsBloc>(), scope)},
                           {QStringLiteral("authBloc"), shared(type_identity<AuthBloc>())}};
    });
    router.setPageRecipe(r::notificationsSettings, [own](const RouteArguments &, QObject *scope) {
        // The lookup itself starts loading the settings and doesn't wait, so the page can appear
        // before they have arrived.
        return QVariantMap{
            {QStringLiteral("notificationsSettingsCubit"), own(type_identity<NotificationsSettingsCubit>(), scope)}};
    });
    // The About page follows the root view's update holder: its manual check is the one the
    // root view's listener answers with the update dialog.
    router.setPageRecipe(r::about, [gh, webBaseUrl](const RouteArguments &, QObject *scope) {
        auto *viewModel = new AboutViewModel(gh->get<ProcessStateHolders>()->updateBloc(), gh->get<AnalyticsRepository>(),
                                             QUrl(webBaseUrl), scope);
        return QVariantMap{{QStringLiteral("viewModel"), objectValue(viewModel)}};
    });
    // The article page makes its own news holder, which ends with the page; a missing id is the
    // empty text. The page records its opening and reading time.
    router.setPageRecipe(r::newsDetail, [gh, assetBaseUrl](const RouteArguments &arguments, QObject *scope) {
        if (!scope)
            throw core::StateError("The article page needs the scope it ends with");
        // Starts from the arguments in the route table, so the page receives newsId as a property
        // as well as the controller added below.
        QVariantMap properties = routeArgumentsOf(r::newsDetail, arguments);
        NewsArticleController::Options options;
        options.assetHost = assetBaseUrl;
        options.analytics = gh->get<AnalyticsRepository>();
        auto *controller = new NewsArticleController(properties.value(QStringLiteral("newsId")).toString(),
                                                     gh->get<NewsBloc>(), std::move(options), scope);
        properties.insert(QStringLiteral("controller"), objectValue(controller));
        return properties;
    });
    router.setPageRecipe(r::store, [own](const RouteArguments &, QObject *scope) {
        return QVariantMap{{QStringLiteral("storeBloc"), own(type_identity<StoreBloc>(), scope)}};
    });
    router.setPageRecipe(r::admin, [own, gh](const RouteArguments &, QObject *scope) {
        // The content source is the scope's child and only borrows the shared API service; the
        // bloc beside it is leased through own.
        auto *content = new AdminNewsContentSource(gh->get<AdminApiService>(), scope);
        return QVariantMap{{QStringLiteral("adminBloc"), own(type_identity<AdminBloc>(), scope)},
                           {QStringLiteral("newsContent"), objectValue(content)}};
    });
    router.setPageRecipe(r::devMode, [gh, own](const RouteArguments &, QObject *scope) {
        // Works on the application's one clock, the same object the schedule and time travel pages
        // get, next to the computer's own clock.
        auto *card = new TimeTravelCardModel(gh->get<core::AppClock>(), systemComputerClock(), scope);
        return QVariantMap{{QStringLiteral("devModeBloc"), own(type_identity<DevModeBloc>(), scope)},
                           {QStringLiteral("timeTravelCard"), objectValue(card)}};
    });
    router.setPageRecipe(r::timeTravel, [gh](const RouteArguments &, QObject *scope) {
        auto *viewModel = new TimeTravelViewModel(gh->get<core::AppClock>(), systemComputerClock(), scope);
        return QVariantMap{{QStringLiteral("viewModel"), objectValue(viewModel)}};
    });
    // The glass program is loaded once for the run and shared by every visit of the page.
    const auto glassProgram = std::make_shared<std::unique_ptr<GlassShaderState>>();
    // glassProgram is a shared slot around a unique pointer: copies of this lambda all see the
    // same slot, so what one visit fills in, the next one finds.
    router.setPageRecipe(r::shaderTest, [shared, glassProgram](const RouteArguments &, QObject *scope) {
        // Filled at the first visit and not at installation, so a run that never opens this page
        // doesn't create the shader state.
        if (!*glassProgram)
            *glassProgram = std::make_unique<GlassShaderState>();
        auto *viewModel = new ShaderTestViewModel(systemUniformSource(), ShaderTestViewModel::steadyTime(), scope);
        // shaderState belongs to the slot, not to the scope, so it survives the page; only the
        // view model ends with the visit.
        return QVariantMap{{QStringLiteral("viewModel"), objectValue(viewModel)},
                           {QStringLiteral("shaderState"), objectValue(glassProgram->get())},
                           {QStringLiteral("themeBloc"), shared(type_identity<ThemeBloc>())}};
    });
    // Each visit gets a new cubit, and the lookup has already started loading its themes.
    router.setPageRecipe(r::customThemes, [own](const RouteArguments &, QObject *scope) {
        return QVariantMap{{QStringLiteral("customThemesCubit"), own(type_identity<CustomThemesCubit>(), scope)}};
    });
    // The catalogue's cubit brings a CustomThemesCubit of its own, separate from the one the
    // custom themes page shows.
    router.setPageRecipe(r::themesCatalog, [own](const RouteArguments &, QObject *scope) {
        return QVariantMap{{QStringLiteral("themesCatalogCubit"), own(type_identity<ThemesCatalogCubit>(), scope)}};
    });
    // The extra argument is the id of the custom theme to edit; without one a new theme is made.
    router.setPageRecipe(r::themeEditor, [gh](const RouteArguments &arguments, QObject *scope) {
        if (!scope)
            throw core::StateError("The theme editor needs the scope it ends with");
        // An id of 7 gives isEdit true, an optional holding 7 for the model and the property
        // themeId 7. With no id the value is invalid: isEdit is false, the model gets nullopt and
        // the page gets -1.
        const QVariant themeId = routeArgumentsOf(r::themeEditor, arguments).value(QStringLiteral("themeId"));
        const bool isEdit = themeId.isValid();
        ThemeEditorModel::Dependencies dependencies;
        dependencies.customThemes = gh->get<CustomThemesCubit>();
        dependencies.themesRepository = gh->get<ThemesRepository>();
        dependencies.storage = gh->get<LocalStorageContract>();
        dependencies.themesBase = gh->get<ThemesApiService>()->serviceBase();
        // Passes a copy of the shared pointer, so the lease and the model hold the same cubit. It
        // has to come before the next statement, which moves dependencies away.
        QObject *const cubit = ownedByScope(dependencies.customThemes, scope);
        // One branch names std::optional<qint64> in full because the conditional needs a common
        // type with nullopt.
        auto *model = new ThemeEditorModel(std::move(dependencies),
                                           isEdit ? std::optional<qint64>(themeId.toLongLong()) : std::nullopt, scope);
        // A recipe can't await, so the load is started and detached. The page may be shown before
        // the model has finished loading.
        core::detach(model->load(), themeEditorLog());
        return QVariantMap{{QStringLiteral("isEdit"), isEdit},
                           {QStringLiteral("themeId"), isEdit ? themeId.toInt() : -1},
                           {QStringLiteral("customThemesCubit"), objectValue(cubit)},
                           {QStringLiteral("editor"), objectValue(model)}};
    });
}

} // namespace pylo::hub
