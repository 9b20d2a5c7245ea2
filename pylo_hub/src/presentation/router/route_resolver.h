#pragma once

#include <functional>
#include <optional>

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include "presentation/auth/bloc/auth_state.h"
#include "presentation/router/route_table.h"

namespace pylo::hub {

// What the redirect needs to know of the authentication state.
struct AuthSnapshot {
    enum class Status { initial, loading, authenticated, unauthenticated, error };
    Status status = Status::initial;
    bool isAdmin = false;
    bool isDeveloper = false;

    static AuthSnapshot of(const AuthState &state);
    // While the session is being found out, the tab frame gives way to the splash view.
    bool showsSplash() const { return status == Status::initial || status == Status::loading; }
    friend bool operator==(const AuthSnapshot &, const AuthSnapshot &) = default;
};

// A redirect before any location is shown: the new location, or none to let it pass.
using TopLevelRedirect = std::function<std::optional<QString>(const QString &path, const AuthSnapshot &auth)>;

// Keeps a signed-out user on the sign-in page and users without the right away from the
// administrator's and the developer's pages. Compares the path only.
std::optional<QString> appRedirect(const QString &path, const AuthSnapshot &auth);

struct Resolution {
    enum class Kind { matched, notFound, tooManyRedirects };
    Kind kind = Kind::notFound;
    // The location finally shown (path and query) and its parts.
    QString location;
    QString path;
    QString query;
    // The matched entry of the table (kind matched only).
    const RouteDefinition *route = nullptr;
    QVariantMap params;
    // Every location visited, the requested one first.
    QStringList chain;

    bool isMatched() const { return kind == Kind::matched; }
};

// How many redirects one navigation may follow before it ends on the error page.
inline constexpr int kRedirectLimit = 5;

// Where a navigation to `location` ends: the top-level redirect first, then the matching route
// (its own redirect followed like another navigation), up to kRedirectLimit redirects; a
// location seen twice in one chain is a loop and ends there. Pure: reads only its arguments.
Resolution resolve(const QString &location, const AuthSnapshot &auth, const RouteTable &table = appRoutes(),
                   const TopLevelRedirect &redirect = appRedirect);

// The first entry of `table` whose pattern matches `path`, with the path's parameters.
const RouteDefinition *matchRoute(const QString &path, const RouteTable &table, QVariantMap *params = nullptr);

// The location the router starts at: "/schedule", unless the platform names a start route of
// its own other than "/" (an empty path counts as "/", its query kept).
QString initialLocation(const QString &platformDefaultRoute);

} // namespace pylo::hub
