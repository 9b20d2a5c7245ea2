#include "app/root_controller.h"

#include <cmath>

#include "app/app_log.h"
#include "app/crash_handler.h"
#include "app/crash_log.h"
#include "app/view_error_watch.h"
#include "data/repositories/device_profile_provider.h"
#include "presentation/router/app_router.h"
#include "presentation/theme/view/system_appearance.h"
#include "presentation/theme/view/theme_provider.h"
#include "utils/detach.h"

namespace pylo::hub {

namespace {
// A view that cannot take its picture (a hidden window never renders) still gets the new look.
constexpr int kThemeDeadlineMs = 500;
} // namespace

RootController::RootController(Dependencies parts, QObject *parent)
    : QObject(parent), m_parts(std::move(parts)), m_titleBar(std::make_unique<TitleBarController>(m_parts.window)) {
    m_themeDeadline.setSingleShot(true);
    m_themeDeadline.setInterval(kThemeDeadlineMs);
    connect(&m_themeDeadline, &QTimer::timeout, this, &RootController::applyPendingTheme);
}

RootController::~RootController() {
    // The router lives on: no page of it may reach this controller once it is gone.
    if (m_parts.router)
        m_parts.router->setPageErrorHandler({});
    // The subgroup registry and the update holder are the run's own (ProcessStateHolders keeps
    // them, and pages share them): this view does not make them, but it lives as long as the run,
    // so its end is theirs too. Closed here, they emit nothing into the views being torn down.
    if (m_registry)
        m_registry->close();
    if (m_updateBloc)
        m_updateBloc->close();
}

void RootController::start() {
    if (m_started)
        return;
    m_started = true;
    m_wasAuthenticated = m_parts.authBloc->authenticated();
    // Listening first: a check that answers at once must still count as a sign-in.
    connect(m_parts.authBloc.get(), &core::StateHolderBase::stateChanged, this, &RootController::onAuthState);
    // The view-error handler of every view below: the router's pages, whose hosts show the error
    // screen in their place, and the views the engine could not make inside a page.
    if (m_parts.router)
        m_parts.router->setPageErrorHandler(
            [this](const QString &typeName, const QString &text) { return reportViewError(typeName, text); });
    if (m_parts.engine) {
        m_viewErrorWatch = std::make_unique<ViewErrorWatch>(
            m_parts.engine, [this](const QString &typeName, const QString &text) { reportViewError(typeName, text); });
        // The screen's own failure is reported by its view, with the error screen in its place.
        m_viewErrorWatch->leaveOut(m_parts.screenUrl);
    }
    if (m_parts.theme && m_parts.themeBloc) {
        const ThemeState &state = m_parts.themeBloc->state();
        m_parts.theme->setTheme(ThemeProvider::assemble(state, m_parts.theme->systemIsDark()));
        m_parts.theme->setFontScale(state.fontScale);
        connect(m_parts.themeBloc.get(), &core::StateHolderBase::stateChanged, this, &RootController::onThemeState);
        // "System" follows the desktop while the program runs: a switch between dark and light
        // changes the look as a new preference would.
        if (SystemAppearance *system = m_parts.theme->systemAppearance())
            connect(system, &SystemAppearance::changed, this, &RootController::onThemeState);
    }
    m_parts.authBloc->add(CheckSessionRequested{});
}

void RootController::onThemeState() {
    const ThemeState &state = m_parts.themeBloc->state();
    m_parts.theme->setFontScale(state.fontScale);
    core::ThemeData next = ThemeProvider::assemble(state, m_parts.theme->systemIsDark());
    if (next == m_parts.theme->theme()) {
        m_pendingTheme.reset();
        m_themeDeadline.stop();
        return;
    }
    const bool waiting = m_pendingTheme.has_value();
    m_pendingTheme = std::move(next);
    if (waiting)
        return;
    m_themeDeadline.start();
    emit themeChanging();
}

void RootController::applyPendingTheme() {
    m_themeDeadline.stop();
    if (!m_pendingTheme)
        return;
    core::ThemeData next = std::move(*m_pendingTheme);
    m_pendingTheme.reset();
    m_parts.theme->setTheme(next);
}

SubgroupRegistryCubit *RootController::subgroupRegistry() {
    if (!m_registry && m_parts.makeSubgroupRegistry)
        m_registry = m_parts.makeSubgroupRegistry();
    return m_registry.get();
}

void RootController::onAuthState() {
    const bool now = m_parts.authBloc->authenticated();
    const bool signedIn = now && !m_wasAuthenticated;
    m_wasAuthenticated = now;
    if (!signedIn)
        return;
    // The user's database is open by now: their registry snapshot and active custom theme apply.
    if (SubgroupRegistryCubit *registry = subgroupRegistry())
        registry->requestLoad();
    if (m_parts.themeBloc)
        m_parts.themeBloc->add(LoadActiveCustomThemeEvent{});
}

void RootController::reportScreenMetrics(double width, double height, double devicePixelRatio) {
    try {
        if (!m_parts.deviceProfiles)
            return;
        const double scale = m_parts.themeBloc ? m_parts.themeBloc->fontScale() : 1.0;
        const bool wide = std::isfinite(width) && DeviceProfileProvider::isWideWidth(width);
        m_parts.deviceProfiles->updateScreenMetrics(wide, devicePixelRatio, height, width, scale);
    } catch (...) {
        // Best effort: the frame is built all the same.
    }
}

void RootController::firstScreenShown() {
    if (m_firstScreenShown)
        return;
    m_firstScreenShown = true;
    try {
        if (m_parts.makeUpdateBloc && !m_updateBloc) {
            m_updateBloc = m_parts.makeUpdateBloc();
            if (m_updateBloc) {
                m_updateBloc->add(CheckForUpdatesRequested{false});
                emit updateBlocChanged();
            }
        }
        if (m_parts.onFirstScreen)
            m_parts.onFirstScreen();
    } catch (...) {
        qCWarning(rootLog).noquote() << "The first screen's start-up work failed"
                                     << core::textFormOf(std::current_exception());
    }
}

void RootController::viewFailed(const QString &typeName, const QString &text) {
    const QString shown = reportViewError(typeName, text);
    const QString next = shown.isEmpty() ? QStringLiteral("null") : shown;
    if (next == m_viewError)
        return;
    m_viewError = next;
    emit viewErrorChanged();
}

QString RootController::reportViewError(const QString &typeName, const QString &text) {
    const QString trimmed = text.trimmed();
    QString shown = m_parts.crashHandler ? m_parts.crashHandler->handleViewError(typeName, trimmed) : maskSecrets(trimmed);
    qCWarning(rootLog).noquote() << "A view could not be built:" << shown;
    return shown;
}

} // namespace pylo::hub
