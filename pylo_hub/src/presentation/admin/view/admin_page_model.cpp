/*
 * Serves the admin page around its tabs: the overview's tiles, the choice of what a tab loads on
 * first use, and the short messages shown after an action. Attaching stores the current state and
 * requests the statistics; each refresh then compares the new state with the stored one and emits
 * a snack when a message has changed. The static functions depend on their arguments alone, so
 * other tab models can call loadForTab() with their own state.
 */
#include "presentation/admin/view/admin_page_model.h"

#include <QVariantMap>

namespace pylo::hub {

using namespace admin;

// Works on the difference between two states, so a message that merely stays in the state is not
// shown again on every refresh. An error goes before a success, and a change that only clears the
// messages shows nothing.
std::optional<AdminSnack> AdminPageModel::snackFor(const AdminState &previous, const AdminState &next) {
    if (previous.errorMessage == next.errorMessage && previous.successMessage == next.successMessage)
        return std::nullopt;
    if (next.errorMessage)
        return AdminSnack{*next.errorMessage, true};
    if (next.successMessage)
        return AdminSnack{*next.successMessage, false};
    return std::nullopt;
}

// Answers the load a tab needs, or nothing when its data is present. A loaded but empty news list
// counts as present, so it is not requested again. Index 0 falls to the default, as attached()
// loads the statistics itself; analyticsDays matters for tab 1 only.
std::optional<AdminEvent> AdminPageModel::loadForTab(int index, const AdminState &state, int analyticsDays) {
    switch (index) {
    case 1:
        if (!state.analyticsData)
            return LoadAdminAnalytics{analyticsDays};
        break;
    case 2:
        if (!state.news)
            return LoadAdminNews{};
        break;
    case 3:
        if (!state.users)
            return LoadUsers{};
        break;
    case 4:
        if (!state.teachers)
            return LoadTeachers{};
        break;
    case 5:
        if (!state.addons)
            return LoadAddons{};
        break;
    default:
        break;
    }
    return std::nullopt;
}

AdminTabModel::View AdminPageModel::overviewView() const {
    return loadedOr(View::Tiles, state().stats.has_value(), state().statsLoading, state().status);
}

QString AdminPageModel::lastUpdateLine() const {
    const auto &stats = state().stats;
    if (!stats || !stats->lastUpdate)
        return {};
    return QStringLiteral("Последнее обновление: ") + *stats->lastUpdate;
}

// Without statistics there are no tiles at all, rather than tiles of zeros.
QVariantList AdminPageModel::tiles() const {
    const auto &stats = state().stats;
    if (!stats)
        return {};
    const auto tile = [](qint64 counter, const QString &label, const QString &icon, const QString &accent) {
        return QVariantMap{{QStringLiteral("counter"), QString::number(counter)},
                           {QStringLiteral("label"), label},
                           {QStringLiteral("icon"), icon},
                           {QStringLiteral("accent"), accent}};
    };
    return {
        tile(stats->users, QStringLiteral("Пользователи"), QStringLiteral("people"), QStringLiteral("#2196F3")),
        tile(stats->activeSessions, QStringLiteral("Активные сессии"), QStringLiteral("devices"), QStringLiteral("#4CAF50")),
        tile(stats->pushSubs, QStringLiteral("Push-подписки"), QStringLiteral("bell"), QStringLiteral("#FF9800")),
        tile(stats->scheduleRows, QStringLiteral("Записи расписания"), QStringLiteral("calendar"),
             QStringLiteral("#9C27B0")),
        tile(stats->addonsApproved, QStringLiteral("Одобрено плагинов"), QStringLiteral("extension"),
             QStringLiteral("#009688")),
        tile(stats->newsPublished, QStringLiteral("Публикации новостей"), QStringLiteral("newspaper"),
             QStringLiteral("#E91E63"))};
}

void AdminPageModel::attached() {
    // Stored first, so a message already in the state before attaching is not announced as new.
    m_previous = state();
    add(LoadStats{});
}

void AdminPageModel::refresh() {
    const AdminState &next = state();
    const std::optional<AdminSnack> shown = snackFor(m_previous, next);
    // Replaced before the signal goes out, so a handler that causes another refresh is compared
    // with this state and does not show the same message twice.
    m_previous = next;
    if (shown)
        emit snack(shown->text, shown->isError);
}

} // namespace pylo::hub
