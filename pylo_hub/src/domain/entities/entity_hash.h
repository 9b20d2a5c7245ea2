#pragma once

#include <cstddef>
#include <optional>

#include <QHashFunctions>
#include <QList>

namespace pylo::hub::entity_hash {

// Qt 6.4 has no qHash for std::optional, and ADL cannot find one for optional<qint64>, so the
// entities combine their fields through this small overload set instead of qHashMulti.
inline size_t mix(size_t h, size_t v) noexcept { return h ^ (v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2)); }

template <typename T> size_t one(const T &value);

template <typename T> size_t one(const std::optional<T> &value) {
    // An absent value must not hash like a present "" or 0.
    return value ? mix(1, one(*value)) : 0x51ed27u;
}

template <typename T> size_t one(const QList<T> &list) {
    size_t h = static_cast<size_t>(list.size());
    for (const T &element : list)
        h = mix(h, one(element));
    return h;
}

template <typename T> size_t one(const T &value) {
    using ::qHash;
    return qHash(value, 0);
}

template <typename... Fields> size_t fields(size_t seed, const Fields &...values) {
    size_t h = seed;
    ((h = mix(h, one(values))), ...);
    return h;
}

} // namespace pylo::hub::entity_hash
