/*
 * Finds which group names are subgroups of a common base and keeps the result in memory and in the
 * preferences store. ensureLoaded tries the stored copy first and asks the schedule repository
 * when there is none; a stale copy is used at once while a refresh runs detached. A refresh
 * gathers the names of all faculties, groups them through parseBase and buildBaseIndex, then
 * replaces the registry and the stored text. The coroutines hold the shared State, not the
 * service, so a detached refresh may outlive it.
 */
#include "data/services/subgroup_registry_service.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSet>

#include "data/repositories/repository_support.h"
#include "platform/log_channels.h"
#include "utils/detach.h"

namespace pylo::hub {

using core::Json;

// A name inserted again gets the new entry but keeps its first place, so m_order holds no
// duplicates and matches the keys of m_entries.
void SubgroupRegistry::insert(const QString &groupName, SubgroupInfo info) {
    if (!m_entries.contains(groupName))
        m_order.append(groupName);
    m_entries.insert(groupName, info);
}

std::optional<SubgroupInfo> SubgroupRegistry::value(const QString &groupName) const {
    auto it = m_entries.constFind(groupName);
    if (it == m_entries.constEnd())
        return std::nullopt;
    return *it;
}

// Owned jointly by the service and its running coroutines. `loaded` turns true after a decoded
// cache or a finished refresh and is not reset here.
struct SubgroupRegistryService::State {
    std::shared_ptr<ScheduleRepository> schedule;
    std::shared_ptr<core::PreferencesStore> prefs;
    std::function<qint64()> nowMs;
    SubgroupRegistry registry;
    bool loaded = false;
};

const QLoggingCategory &subgroupRegistryLog() { return core::logChannel(QStringLiteral("PYLO_HUB_SUBGROUP_REGISTRY")); }

namespace {

// Returns early, leaving registry and cache as they were, when the faculties fail or are empty or
// when no group name arrives. Exceptions leave it, so callers go through refreshQuietly.
QCoro::Task<void> refresh(std::shared_ptr<SubgroupRegistryService::State> state) {
    const core::Result<QList<Faculty>> faculties = co_await state->schedule->getFaculties();
    if (faculties.isLeft() || faculties.rightValue().isEmpty())
        co_return;
    // All faculties at once; one faculty's failure does not stop the others.
    std::vector<QCoro::Task<core::Result<QList<Group>>>> pending;
    pending.reserve(static_cast<std::size_t>(faculties.rightValue().size()));
    for (const Faculty &f : faculties.rightValue())
        pending.push_back(state->schedule->getGroups(f.name));
    QStringList names;
    QSet<QString> seen;
    // Awaiting in the order of the faculties keeps the names in a stable order, whichever request
    // ends first.
    for (auto &task : pending) {
        const core::Result<QList<Group>> groups = co_await std::move(task);
        if (groups.isLeft())
            continue;
        for (const Group &g : groups.rightValue()) {
            // The same group may be listed by several faculties; the first mention sets its place.
            if (g.name.isEmpty() || seen.contains(g.name))
                continue;
            seen.insert(g.name);
            names.append(g.name);
        }
    }
    if (names.isEmpty())
        co_return;
    // Built aside and assigned whole, with no suspension in between, so a snapshot holds either
    // the old registry or the new one. It may be empty when no base has two members, and that
    // still counts as loaded.
    SubgroupRegistry registry;
    for (const auto &[base, members] : SubgroupRegistryService::buildBaseIndex(names)) {
        for (const QString &member : members)
            registry.insert(member, SubgroupInfo{base, members});
    }
    state->registry = registry;
    state->loaded = true;
    // Text and time go in one batch, so the stored age belongs to the stored registry.
    state->prefs->write(core::PreferencesBatch()
                            .setString(SubgroupRegistryService::kCacheKey,
                                       repo::encodeCompact(SubgroupRegistryService::encodeRegistry(registry)))
                            .setInt(SubgroupRegistryService::kCacheTimeKey, state->nowMs()));
}

QCoro::Task<void> refreshQuietly(std::shared_ptr<SubgroupRegistryService::State> state) {
    try {
        co_await refresh(state);
    } catch (...) {
        qCWarning(subgroupRegistryLog()).noquote()
            << "Subgroup registry refresh failed" << core::textFormOf(std::current_exception());
    }
}

} // namespace

SubgroupRegistryService::SubgroupRegistryService(std::shared_ptr<ScheduleRepository> schedule,
                                                 std::shared_ptr<core::PreferencesStore> prefs,
                                                 std::function<qint64()> nowMs)
    : m_state(std::make_shared<State>()) {
    m_state->schedule = std::move(schedule);
    m_state->prefs = std::move(prefs);
    m_state->nowMs = nowMs ? std::move(nowMs) : [] { return QDateTime::currentMSecsSinceEpoch(); };
}

SubgroupRegistryService::~SubgroupRegistryService() = default;

bool SubgroupRegistryService::isLoaded() const { return m_state->loaded; }

SubgroupRegistry SubgroupRegistryService::registrySnapshot() const { return m_state->registry; }

// `this` is used only before the first suspension; after that the local `state` carries
// everything.
QCoro::Task<void> SubgroupRegistryService::ensureLoaded() {
    auto state = m_state;
    if (state->loaded)
        co_return;
    if (tryLoadFromCache()) {
        if (isCacheStale())
            core::detach(refreshQuietly(state), subgroupRegistryLog());
        co_return;
    }
    co_await refreshQuietly(state);
}

// Decoding finishes before the assignment, so unreadable text leaves the current registry
// untouched. That text is removed, and the next attempt finds no cache instead of failing on it
// again.
bool SubgroupRegistryService::tryLoadFromCache() {
    const std::optional<QString> text = m_state->prefs->getString(kCacheKey);
    if (!text)
        return false;
    try {
        const Json json = repo::decodeObject(text->toStdString());
        m_state->registry = decodeRegistry(json);
        m_state->loaded = true;
        return true;
    } catch (...) {
        qCWarning(subgroupRegistryLog()).noquote()
            << "Subgroup registry cache unreadable, removed" << core::textFormOf(std::current_exception());
        m_state->prefs->remove(kCacheKey);
        return false;
    }
}

bool SubgroupRegistryService::isCacheStale() const {
    const std::optional<qint64> stamp = m_state->prefs->getInt(kCacheTimeKey);
    if (!stamp)
        return true;
    // The limit is 604800000 ms, seven days: a copy exactly that old is still fresh, one
    // millisecond more makes it stale.
    return m_state->nowMs() - *stamp > kStaleAfterMs;
}

QCoro::Task<void> SubgroupRegistryService::refreshFromApi() {
    auto state = m_state;
    co_await refreshQuietly(state);
}

std::optional<QString> SubgroupRegistryService::parseBase(const QString &groupName) {
    // Ё and ё lie outside the ranges А-Я and а-я in Unicode, so both are listed by themselves. The
    // patterns cannot match the same name, as they end in a separate letter, a glued letter or a
    // digit.
    static const QRegularExpression numericLetterSuffix(QStringLiteral("^(.+?)_(\\d+)_([А-Яа-яЁё])$"));
    static const QRegularExpression numericLetterGluedSuffix(QStringLiteral("^(.+?)_(\\d+)([А-Яа-яЁё])$"));
    static const QRegularExpression numericSuffix(QStringLiteral("^(.+?)_(\\d+)$"));
    if (auto m = numericLetterSuffix.match(groupName); m.hasMatch())
        return m.captured(1) + QLatin1Char('_') + m.captured(2);
    // «ИС-21_1а» gives «ИС-21_1», whereas plain «ИС-21_1» gives «ИС-21», so these two names fall
    // under different bases.
    if (auto m = numericLetterGluedSuffix.match(groupName); m.hasMatch())
        return m.captured(1) + QLatin1Char('_') + m.captured(2);
    if (numericSuffix.match(groupName).hasMatch())
        return groupName.left(groupName.lastIndexOf(QLatin1Char('_')));
    return std::nullopt;
}

BaseIndex SubgroupRegistryService::buildBaseIndex(const QStringList &groupNames) {
    BaseIndex index;
    // Maps a base to its index in the list, which keeps the order of first appearance that a hash
    // alone would lose.
    QHash<QString, qsizetype> position;
    for (const QString &name : groupNames) {
        const std::optional<QString> base = parseBase(name);
        if (!base)
            continue;
        auto it = position.constFind(*base);
        if (it == position.constEnd()) {
            position.insert(*base, index.size());
            index.append({*base, QStringList{name}});
        } else if (!index[*it].second.contains(name)) {
            index[*it].second.append(name);
        }
    }
    BaseIndex out;
    // From «ИС-21_1», «ИС-21_2» and «ПР-10_1» only «ИС-21» remains, as a single member has no
    // sibling to choose from.
    for (auto &entry : index)
        if (entry.second.size() >= 2)
            out.append(std::move(entry));
    return out;
}

// Each member list is written once under its base, and the groups refer to it by name, so the list
// is not repeated for every member.
Json SubgroupRegistryService::encodeRegistry(const SubgroupRegistry &registry) {
    Json bases = Json::object();
    Json groups = Json::object();
    for (const QString &name : registry.keys()) {
        const SubgroupInfo info = *registry.value(name);
        const std::string base = info.baseName.toStdString();
        if (!bases.contains(base)) {
            Json members = Json::array();
            for (const QString &m : info.subgroups)
                members.push_back(m.toStdString());
            bases[base] = std::move(members);
        }
        groups[name.toStdString()] = base;
    }
    Json out = Json::object();
    out["bases"] = std::move(bases);
    out["groups"] = std::move(groups);
    return out;
}

// Reads the bases first because the groups look up their member lists there. A section for which
// objectOrNull gives null adds nothing.
SubgroupRegistry SubgroupRegistryService::decodeRegistry(const Json &json) {
    QHash<QString, QStringList> bases;
    if (const Json *b = core::json::objectOrNull(json, "bases")) {
        for (auto it = b->begin(); it != b->end(); ++it) {
            if (!it->is_array())
                throw core::JsonTypeError("subgroup registry: a base's members are not a list");
            QStringList members;
            for (const Json &m : *it) {
                if (!m.is_string())
                    throw core::JsonTypeError("subgroup registry: a member name is not a text");
                members.append(QString::fromStdString(m.get<std::string>()));
            }
            bases.insert(QString::fromStdString(it.key()), members);
        }
    }
    SubgroupRegistry registry;
    if (const Json *g = core::json::objectOrNull(json, "groups")) {
        for (auto it = g->begin(); it != g->end(); ++it) {
            if (!it->is_string())
                throw core::JsonTypeError("subgroup registry: a base name is not a text");
            const QString base = QString::fromStdString(it->get<std::string>());
            // A base that is absent from the first section gives an empty member list, not an
            // error.
            registry.insert(QString::fromStdString(it.key()), SubgroupInfo{base, bases.value(base)});
        }
    }
    return registry;
}

} // namespace pylo::hub
