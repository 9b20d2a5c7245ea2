#include "app/root_controller.h"

#include <cmath>

#include "app/app_log.h"
#include "app/crash_handler.h"
#include "app/crash_log.h"
#include "data/repositories/device_profile_provider.h"
#include "presentation/router/app_router.h"
#include "presentation/router/route_table.h"
#include "presentation/theme/view/system_appearance.h"
#include "presentation/theme/view/theme_provider.h"
#include "utils/detach.h"

namespace pylo::hub {

namespace {
// A view that cannot take its picture (a hidden window never renders) still gets the new look.
constexpr int kThemeDeadlineMs = 500;
} // namespace

RootController::RootController(Parts parts, QObject *parent)
    : QObject(parent), m_parts(std::move(parts)), m_titleBar(std::make_unique<TitleBarController>(m_parts.window)) {
    m_themeDeadline.setSingleShot(true);
    m_themeDeadline.setInterval(kThemeDeadlineMs);
    connect(&m_themeDeadline, &QTimer::timeout, this, &RootController::applyPendingTheme);
}

RootController::~RootController() {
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
    if (m_parts.router)
        connect(m_parts.router.get(), &AppRouter::pageFailed, this,
                [this](const QString &typeName, const QString &text) { showViewError(typeName, text, true); });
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

void RootController::viewFailed(const QString &typeName, const QString &text) { showViewError(typeName, text, false); }

void RootController::showViewError(const QString &typeName, const QString &text, bool fromPage) {
    const QString trimmed = text.trimmed();
    const QString shown =
        m_parts.crashHandler ? m_parts.crashHandler->handleViewError(typeName, trimmed) : maskSecrets(trimmed);
    qCWarning(rootLog).noquote() << "A view could not be built:" << shown;
    const QString next = shown.isEmpty() ? QStringLiteral("null") : shown;
    // The root screen's own failure leaves nothing to go back to.
    const bool fromPageNext = fromPage && (m_viewError.isEmpty() || m_viewErrorFromPage);
    if (next == m_viewError && fromPageNext == m_viewErrorFromPage)
        return;
    m_viewError = next;
    m_viewErrorFromPage = fromPageNext;
    emit viewErrorChanged();
}

void RootController::leaveViewError() {
    if (!canLeaveViewError())
        return;
    m_viewError.clear();
    m_viewErrorFromPage = false;
    emit viewErrorChanged();
    AppRouter &router = *m_parts.router;
    if (!router.canPop() || !router.pop())
        router.go(routes::schedule);
}

} // namespace pylo::hub
