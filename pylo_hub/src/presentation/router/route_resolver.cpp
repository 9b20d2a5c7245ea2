/*
 * Turns a requested location into the page that is finally shown, or into a not-found or
 * too-many-redirects result. Each round of resolve applies the top-level redirect to the path,
 * then looks the path up in the table, and starts over with the new location whenever either of
 * them points elsewhere. Locations are normalised by split and rebuilt by join before they enter
 * the chain, so equal locations compare as equal strings. Nothing here keeps state between calls.
 */
#include "presentation/router/route_resolver.h"

#include <QUrl>

namespace pylo::hub {

namespace {

// The normal form: the path starts with '/' and does not end in one unless it is "/" alone, and
// the query has no '?'.
struct SplitLocation {
    QString path;
    QString query;
};

// "/login?from=menu" -> "/login" and "from=menu"; a trailing slash does not make another path.
SplitLocation split(const QString &location) {
    SplitLocation parts;
    const qsizetype mark = location.indexOf(QLatin1Char('?'));
    parts.path = mark < 0 ? location : location.left(mark);
    if (mark >= 0)
        parts.query = location.mid(mark + 1);
    // The query is already cut off, so "/news#top?x=1" becomes "/news" and "x=1", while a '#'
    // after the '?' stays in the query.
    const qsizetype fragment = parts.path.indexOf(QLatin1Char('#'));
    if (fragment >= 0)
        parts.path.truncate(fragment);
    // Runs before the trailing slashes are chopped, so that "" becomes "/" and "login/" becomes
    // "/login".
    if (parts.path.isEmpty() || !parts.path.startsWith(QLatin1Char('/')))
        parts.path.prepend(QLatin1Char('/'));
    while (parts.path.size() > 1 && parts.path.endsWith(QLatin1Char('/')))
        parts.path.chop(1);
    return parts;
}

// An empty query leaves no '?', so "/login?" and "/login" count as the same location in the loop
// check.
QString join(const SplitLocation &parts) {
    return parts.query.isEmpty() ? parts.path : parts.path + QLatin1Char('?') + parts.query;
}

} // namespace

AuthSnapshot AuthSnapshot::of(const AuthState &state) {
    using S = Status;
    // Rights are taken from an authenticated user alone. The last branch takes every remaining
    // alternative, so a new kind of AuthState would count as initial until it gets its own branch.
    return std::visit(
        [](const auto &s) -> AuthSnapshot {
            using T = std::decay_t<decltype(s)>;
            if constexpr (std::is_same_v<T, Authenticated>)
                return {S::authenticated, s.user.isAdmin, s.user.isDeveloper};
            else if constexpr (std::is_same_v<T, Unauthenticated>)
                return {S::unauthenticated, false, false};
            else if constexpr (std::is_same_v<T, AuthLoading>)
                return {S::loading, false, false};
            else if constexpr (std::is_same_v<T, AuthError>)
                return {S::error, false, false};
            else
                return {S::initial, false, false};
        },
        state);
}

std::optional<QString> appRedirect(const QString &path, const AuthSnapshot &auth) {
    switch (auth.status) {
    case AuthSnapshot::Status::unauthenticated:
        if (path == routes::login)
            return std::nullopt;
        return routes::login;
    case AuthSnapshot::Status::authenticated:
        if (path == routes::login)
            return routes::schedule;
        // A prefix comparison, so that locations below the administrator's page are covered too;
        // the developer's check works alike.
        if (path.startsWith(routes::admin) && !auth.isAdmin)
            return routes::schedule;
        if (path.startsWith(routes::devmode) && !auth.isDeveloper)
            return routes::schedule;
        return std::nullopt;
    // The requested location passes unchanged while the session is undecided or in error.
    case AuthSnapshot::Status::initial:
    case AuthSnapshot::Status::loading:
    case AuthSnapshot::Status::error:
        return std::nullopt;
    }
    return std::nullopt;
}

const RouteDefinition *matchRoute(const QString &path, const RouteTable &table, QVariantMap *params) {
    // Empty parts are skipped, so "/" has no segments and matches just a pattern without segments.
    const QStringList segments = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const RouteDefinition &route : table) {
        const QStringList pattern = route.pattern.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        if (pattern.size() != segments.size())
            continue;
        QVariantMap found;
        bool matches = true;
        // Segments are decoded after the split, so "/news/a%2Fb" matches "/news/:id" with id
        // "a/b". Fixed segments are compared as they stand.
        for (qsizetype i = 0; i < pattern.size() && matches; ++i) {
            if (pattern[i].startsWith(QLatin1Char(':')))
                found.insert(pattern[i].mid(1), QUrl::fromPercentEncoding(segments[i].toUtf8()));
            else
                matches = pattern[i] == segments[i];
        }
        if (matches) {
            if (params)
                *params = std::move(found);
            // Points into the caller's table, which must outlive the result.
            return &route;
        }
    }
    return nullptr;
}

Resolution resolve(const QString &location, const AuthSnapshot &auth, const RouteTable &table,
                   const TopLevelRedirect &redirect) {
    Resolution result;
    SplitLocation current = split(location);
    result.chain << join(current);
    int redirects = 0;
    // Follows one redirect; false when the chain has become too long or went round in a circle.
    auto follow = [&](const QString &target) {
        current = split(target);
        const QString next = join(current);
        // With a limit of 5 the sixth redirect ends the navigation; its target is in the chain all
        // the same.
        ++redirects;
        const bool loop = result.chain.contains(next);
        result.chain << next;
        return redirects <= kRedirectLimit && !loop;
    };
    for (;;) {
        if (redirect) {
            // A target with the current path is ignored, even if its query differs; otherwise such
            // a redirect would run in circles.
            if (const auto target = redirect(current.path, auth); target && split(*target).path != current.path) {
                if (!follow(*target))
                    break;
                continue;
            }
        }
        QVariantMap params;
        const RouteDefinition *route = matchRoute(current.path, table, &params);
        result.location = join(current);
        result.path = current.path;
        result.query = current.query;
        if (!route) {
            result.kind = Resolution::Kind::notFound;
            return result;
        }
        if (route->redirectTo) {
            if (!follow(*route->redirectTo))
                break;
            // The new location passes the top-level redirect again, so a route's own redirect
            // cannot lead past the rights check. Signed in, "/" gives the chain "/", "/schedule".
            continue;
        }
        result.kind = Resolution::Kind::matched;
        result.route = route;
        result.params = std::move(params);
        return result;
    }
    // The location reported is the target that broke the limit or closed the loop; route stays
    // null.
    result.kind = Resolution::Kind::tooManyRedirects;
    result.location = join(current);
    result.path = current.path;
    result.query = current.query;
    return result;
}

QString initialLocation(const QString &platformDefaultRoute) {
    if (platformDefaultRoute.isEmpty() || platformDefaultRoute == routes::home)
        return routes::schedule;
    // "?x=1" becomes "/?x=1".
    if (platformDefaultRoute.startsWith(QLatin1Char('?')))
        return routes::home + platformDefaultRoute;
    return platformDefaultRoute;
}

} // namespace pylo::hub
