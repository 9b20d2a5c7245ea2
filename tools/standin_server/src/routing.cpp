/*
 * Chooses the answer to one request. Scripted answers, fixture-set routes, registered handlers and
 * the remaining fixtures are tried in turn through the same matching function, and the first stage
 * with a match decides. Paths are compared segment by segment, and the values bound by a pattern
 * end up in the request's params. A handler that throws costs its request a 500 but does not
 * disturb the server.
 */
#include <exception>

#include "standin_server_private.h"

namespace pylo::standin {

namespace {

// A colon anywhere counts, even inside a segment. matchPath() compares such a segment literally,
// but the path is then tried in the second pass, after the plain ones.
bool isPattern(const QString &pattern) { return pattern.contains(QLatin1Char(':')); }

// Literal paths win over patterns; among equals the one registered first.
template <typename T, typename Usable>
T *bestMatch(std::vector<T> &items, const ReceivedRequest &req, std::vector<std::pair<QString, QString>> *params,
             Usable usable) {
    for (auto &item : items) {
        if (item.method == req.method && !isPattern(item.pattern) && matchPath(item.pattern, req.segments, nullptr) &&
            usable(item)) {
            params->clear();
            return &item;
        }
    }
    for (auto &item : items) {
        // usable() is asked before matchPath(), so params is filled only by the item that is
        // returned.
        if (item.method == req.method && isPattern(item.pattern) && usable(item) &&
            matchPath(item.pattern, req.segments, params))
            return &item;
    }
    return nullptr;
}

} // namespace

// ":name" stands for exactly one non-empty segment; everything else must be equal.
bool matchPath(const QString &pattern, const QStringList &have, std::vector<std::pair<QString, QString>> *params) {
    // The leading slash gives an empty first segment: "/a/:id" splits into "", "a" and ":id". The
    // request's segments must be split the same way for the sizes to agree.
    const QStringList want = pattern.split(QLatin1Char('/'));
    if (want.size() != have.size())
        return false;
    // Collected aside so that the caller's list stays unchanged when a later segment fails to
    // match.
    std::vector<std::pair<QString, QString>> found;
    for (qsizetype i = 0; i < want.size(); ++i) {
        // A bare ":" has no name to bind and is compared as ordinary text.
        if (want[i].startsWith(QLatin1Char(':')) && want[i].size() > 1) {
            if (have[i].isEmpty())
                return false;
            found.emplace_back(want[i].mid(1), have[i]);
        } else if (want[i] != have[i]) {
            return false;
        }
    }
    if (params)
        *params = std::move(found);
    return true;
}

// All conditions must hold, and a fixture without any fits every request. The body is parsed last,
// and only if members are asked for; members beyond those wanted are ignored.
bool StandinServer::Private::Fixture::fits(const ReceivedRequest &req) const {
    for (const auto &[name, wanted] : headerValues) {
        if (req.header(name) != wanted)
            return false;
    }
    for (const auto &[name, wanted] : queryValues) {
        if (req.queryValue(name) != wanted)
            return false;
    }
    if (bodyMembers.empty())
        return true;
    const Json body = req.jsonBody();
    if (!body.is_object())
        return false;
    for (const auto &[key, wanted] : bodyMembers.items()) {
        const auto it = body.find(key);
        if (it == body.end() || *it != wanted)
            return false;
    }
    return true;
}

ScriptedAnswer StandinServer::Private::select(ReceivedRequest &req) {
    std::vector<std::pair<QString, QString>> params;
    // A script whose answers are used up stays in the list but is skipped, so its path falls
    // through to the later stages.
    if (Script *s = bestMatch(scripts, req, &params, [](const Script &x) { return !x.answers.empty(); })) {
        auto &[answer, left] = s->answers.front();
        ScriptedAnswer out = answer;
        // With a count of 2, the first request leaves 1, and the second reaches 0 and removes the
        // entry. A count of -1 is never lowered. The answer was copied above because pop_front()
        // destroys the original.
        if (left > 0 && --left == 0)
            s->answers.pop_front();
        req.params = std::move(params);
        return out;
    }
    const auto fixtureAnswer = [&](Fixture &f) {
        req.params = std::move(params);
        // The replacement is made in a copy, so the stored fixture keeps its placeholder and
        // follows the port in use at the time of the request.
        if (!f.expandsBase)
            return f.answer;
        ScriptedAnswer out = f.answer;
        out.body.replace("{{base}}", q->baseUrl().toString().toUtf8());
        return out;
    };
    // A set stands in for the sample data wherever it answers, also where the sample data is
    // served from state by a handler (the weeks, the store).
    if (Fixture *f = bestMatch(fixtures, req, &params, [&req](const Fixture &x) { return x.fromSet && x.fits(req); }))
        return fixtureAnswer(*f);
    if (Route *r = bestMatch(routes, req, &params, [](const Route &) { return true; })) {
        req.params = std::move(params);
        // A copy: the handler may register routes and so move the original.
        const RouteHandler handler = r->handler;
        try {
            return handler(req);
        } catch (const std::exception &e) {
            qCWarning(lcStandin) << "route handler for" << req.method << req.path << "threw:" << e.what();
        } catch (...) {
            qCWarning(lcStandin) << "route handler for" << req.method << req.path << "threw";
        }
        return ScriptedAnswer::json(500, errorBody("Внутренняя ошибка", "INTERNAL"));
    }
    if (Fixture *f = bestMatch(fixtures, req, &params, [&req](const Fixture &x) { return !x.fromSet && x.fits(req); }))
        return fixtureAnswer(*f);
    return notFound();
}

} // namespace pylo::standin
