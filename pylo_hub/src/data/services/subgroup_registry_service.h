#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QHash>
#include <QList>
#include <QLoggingCategory>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include "domain/entities/subgroup_info.h"
#include "domain/repositories/schedule_repository.h"
#include "platform/preferences_store.h"
#include "utils/json_read.h"

namespace pylo::hub {

// "PYLO_HUB_SUBGROUP_REGISTRY": the registry service and its state holder.
const QLoggingCategory &subgroupRegistryLog();

// Group name → its subgroup entry, in insertion order.
class SubgroupRegistry {
public:
    void insert(const QString &groupName, SubgroupInfo info);
    std::optional<SubgroupInfo> value(const QString &groupName) const;
    bool contains(const QString &groupName) const { return m_entries.contains(groupName); }
    const QStringList &keys() const { return m_order; }
    qsizetype size() const { return m_order.size(); }
    bool isEmpty() const { return m_order.isEmpty(); }

    friend bool operator==(const SubgroupRegistry &a, const SubgroupRegistry &b) {
        return a.m_order == b.m_order && a.m_entries == b.m_entries;
    }

private:
    QStringList m_order;
    QHash<QString, SubgroupInfo> m_entries;
};

// Base name → its distinct member names, in the order first met.
using BaseIndex = QList<std::pair<QString, QStringList>>;

// Which group names are subgroups of which base, built from the group lists of all faculties and
// kept in the preferences store (refreshed when older than seven days).
class SubgroupRegistryService {
public:
    static inline const QString kCacheKey = QStringLiteral("subgroup_registry_cache");
    static inline const QString kCacheTimeKey = QStringLiteral("subgroup_registry_cache_ts");
    static constexpr qint64 kStaleAfterMs = 604800000;

    // `nowMs` is the operating system's time in milliseconds since the epoch (tests fix it).
    SubgroupRegistryService(std::shared_ptr<ScheduleRepository> schedule, std::shared_ptr<core::PreferencesStore> prefs,
                            std::function<qint64()> nowMs = {});
    ~SubgroupRegistryService();

    // Never fails; the outcome is isLoaded().
    QCoro::Task<void> ensureLoaded();
    bool isLoaded() const;
    // A copy: later changes of the registry do not show in it.
    SubgroupRegistry registrySnapshot() const;

    // The base name of a subgroup name («ИС-21_1» → «ИС-21», «Группа_3_а» → «Группа_3»), or none.
    static std::optional<QString> parseBase(const QString &groupName);
    // Only bases with at least two members.
    static BaseIndex buildBaseIndex(const QStringList &groupNames);

    static core::Json encodeRegistry(const SubgroupRegistry &registry);
    // Throws core::JsonTypeError for a value of another type than the format allows.
    static SubgroupRegistry decodeRegistry(const core::Json &json);

    bool tryLoadFromCache();
    bool isCacheStale() const;
    QCoro::Task<void> refreshFromApi();

    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace pylo::hub
