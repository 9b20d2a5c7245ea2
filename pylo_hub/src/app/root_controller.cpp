#include "app/root_controller.h"

#include <cmath>

#include "app/app_log.h"
#include "app/crash_handler.h"
#include "app/crash_log.h"
#include "data/repositories/device_profile_provider.h"
#include "utils/detach.h"

namespace pylo::hub {

RootController::RootController(Parts parts, QObject *parent)
    : QObject(parent), m_parts(std::move(parts)),
      m_titleBar(std::make_unique<TitleBarController>(m_parts.window)) {}

RootController::~RootController() {
    // The holders this view made end with it; the process-wide ones belong to the locator.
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
    m_parts.authBloc->add(CheckSessionRequested{});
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
        qCWarning(rootLog).noquote() << "The first screen's start-up work failed" << core::textFormOf(std::current_exception());
    }
}

void RootController::viewFailed(const QString &typeName, const QString &text) {
    const QString trimmed = text.trimmed();
    const QString shown =
        m_parts.crashHandler ? m_parts.crashHandler->handleViewError(typeName, trimmed) : maskSecrets(trimmed);
    qCWarning(rootLog).noquote() << "A view could not be built:" << shown;
    if (shown == m_viewError)
        return;
    m_viewError = shown.isEmpty() ? QStringLiteral("null") : shown;
    emit viewErrorChanged();
}

} // namespace pylo::hub
