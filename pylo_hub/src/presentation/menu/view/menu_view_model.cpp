/*
 * Turns the authentication holder's current user into the menu's card and rows, and row taps into
 * navigation. Nothing about the user is stored here: every getter reads the holder again, and its
 * state change is passed on as `changed` so the page does the same. Signing out takes two steps, a
 * tap that only asks and a confirmation that acts.
 */
#include "presentation/menu/view/menu_view_model.h"

#include <QVariantMap>

#include "core/analytics/analytics_events.h"
#include "core/analytics/usage_recording.h"
#include "presentation/auth/bloc/auth_bloc.h"
#include "presentation/shell/view/shell_navigation.h"
#include "presentation/widgets/web_address.h"

namespace pylo::hub {

QList<MenuViewModel::Row> MenuViewModel::rowsFor(const std::optional<User> &user) {
    QList<Row> rows{
        {QStringLiteral("workmode"), QStringLiteral("Выбрать режим"), QStringLiteral("school"), QStringLiteral("/workmode")},
        {QStringLiteral("devices"), QStringLiteral("Устройства"), QStringLiteral("devices"), QStringLiteral("/devices")},
        {QStringLiteral("notifications"), QStringLiteral("Уведомления"), QStringLiteral("bell"),
         QStringLiteral("/notifications_settings")},
        {QStringLiteral("appearance"), QStringLiteral("Оформление"), QStringLiteral("palette"),
         QStringLiteral("/appearance")},
        {QStringLiteral("report"), QStringLiteral("Сообщить о проблеме"), QStringLiteral("warning"),
         QStringLiteral("/report")},
    };
    if (user && user->isAdmin)
        rows.append(
            {QStringLiteral("admin"), QStringLiteral("Админ панель"), QStringLiteral("shield"), QStringLiteral("/admin")});
    rows.append({QStringLiteral("timetravel"), QStringLiteral("Time Travel"), QStringLiteral("clock"),
                 QStringLiteral("/timetravel")});
    rows.append({QStringLiteral("about"), QStringLiteral("О приложении"), QStringLiteral("info"), QStringLiteral("/about")});
    // The location is empty because tapRow recognises this row by its id and pushes nothing for
    // it.
    rows.append({kLogoutItem, QStringLiteral("Выйти из аккаунта"), QStringLiteral("logout"), QString(), true});
    return rows;
}

QUrl MenuViewModel::avatarUrlFor(const std::optional<User> &user, const QUrl &webBaseUrl) {
    // No user, no avatar and an avatar of blanks all end as the empty string.
    const QString avatar = user ? user->avatar.value_or(QString()).trimmed() : QString();
    if (avatar.isEmpty())
        return {};
    QUrl url(avatar);
    // An address without a scheme counts as relative: media/a.png is completed from the site's
    // address, and one starting with two slashes takes only the site's scheme.
    if (url.isRelative())
        url = webBaseUrl.resolved(url);
    // Checked after resolving, so completed and absolute addresses pass the same test; a file:
    // address yields an empty URL.
    return isWebAddress(url) ? url : QUrl();
}

MenuViewModel::MenuViewModel(std::shared_ptr<AuthBloc> authBloc, std::shared_ptr<AnalyticsRepository> analytics,
                             std::shared_ptr<ShellNavigation> navigation, QUrl webBaseUrl, QObject *parent)
    : QObject(parent), m_authBloc(std::move(authBloc)), m_analytics(std::move(analytics)),
      m_navigation(std::move(navigation)), m_webBaseUrl(std::move(webBaseUrl)) {
    // Without a holder no change is ever signalled, and the getters give their signed-out values.
    if (m_authBloc)
        connect(m_authBloc.get(), &core::StateHolderBase::stateChanged, this, &MenuViewModel::changed);
}

bool MenuViewModel::isSignedIn() const { return m_authBloc && m_authBloc->authenticated(); }

QString MenuViewModel::displayName() const { return m_authBloc ? m_authBloc->userDisplayName() : QString(); }

QString MenuViewModel::userHandle() const {
    const auto user = m_authBloc ? m_authBloc->user() : std::nullopt;
    return user ? QLatin1Char('@') + user->username : QString();
}

QUrl MenuViewModel::avatarUrl() const { return avatarUrlFor(m_authBloc ? m_authBloc->user() : std::nullopt, m_webBaseUrl); }

QVariantList MenuViewModel::rows() const {
    QVariantList out;
    // The location stays out of the map: the page hands back only an itemId, and tapRow looks the
    // location up.
    for (const Row &row : rowsFor(m_authBloc ? m_authBloc->user() : std::nullopt))
        out.append(QVariantMap{{QStringLiteral("itemId"), row.itemId},
                               {QStringLiteral("title"), row.title},
                               {QStringLiteral("icon"), row.icon},
                               {QStringLiteral("destructive"), row.destructive}});
    return out;
}

void MenuViewModel::tapRow(const QString &itemId) {
    // Built anew from the current user, so the id of a row that user no longer has, such as
    // "admin" after the right is withdrawn, is neither recorded nor followed.
    const auto rows = rowsFor(m_authBloc ? m_authBloc->user() : std::nullopt);
    const auto row = std::find_if(rows.begin(), rows.end(), [&](const Row &r) { return r.itemId == itemId; });
    if (row == rows.end())
        return;
    core::Json props = core::Json::object();
    props[analytics::prop::itemId] = itemId.toStdString();
    // Recorded ahead of the branch below, so a tap on the sign-out row counts even if the question
    // is then declined.
    recordUsage(m_analytics, analytics::event::menuItemTap, std::move(props));
    if (row->itemId == kLogoutItem)
        emit logoutConfirmationRequested();
    else if (m_navigation)
        m_navigation->push(row->location);
}

void MenuViewModel::confirmLogout() {
    if (m_authBloc)
        m_authBloc->logout();
}

} // namespace pylo::hub
