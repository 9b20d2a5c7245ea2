#pragma once

#include <optional>

#include <QList>
#include <QString>
#include <QStringList>

#include "data/models/addon_model.h"
#include "domain/entities/entity_hash.h"
#include "utils/json_read.h"

namespace pylo::hub {

// The body of the developer cabinet's add-on save. Written only.
struct DevAddonRequest {
    std::optional<qint64> id; // null for a new add-on
    QString name;
    QString slug;
    QString version;
    QString description;
    QString externalUrl;
    // Every add-on asks for exactly these, in this order.
    QStringList permissions = {QStringLiteral("schedule"), QStringLiteral("storage")};

    core::Json toJson() const;
    QString toString() const;

    friend bool operator==(const DevAddonRequest &, const DevAddonRequest &) = default;
    friend size_t qHash(const DevAddonRequest &v, size_t seed = 0) {
        return entity_hash::fields(seed, v.id, v.name, v.slug, v.version, v.description, v.externalUrl, v.permissions);
    }
};

// The answer of the developer save and submit requests: nothing in it is read.
struct DevEmptyResponse {
    // Any JSON object; anything else is a type violation.
    static DevEmptyResponse fromJson(const core::Json &object);
    core::Json toJson() const { return core::Json::object(); }
    QString toString() const { return QStringLiteral("DevEmptyResponse()"); }

    friend bool operator==(const DevEmptyResponse &, const DevEmptyResponse &) = default;
    friend size_t qHash(const DevEmptyResponse &, size_t seed = 0) { return seed; }
};

// The developer's add-on list.
class DevMyAddonsResponse {
public:
    DevMyAddonsResponse() = default;
    explicit DevMyAddonsResponse(QList<AddonModel> addons) : m_addons(std::move(addons)) {}

    // "addons" missing or null is the empty list; otherwise an array of add-on objects.
    static DevMyAddonsResponse fromJson(const core::Json &object);
    core::Json toJson() const;
    QString toString() const;

    const QList<AddonModel> &addons() const { return m_addons; }

    friend bool operator==(const DevMyAddonsResponse &, const DevMyAddonsResponse &) = default;
    friend size_t qHash(const DevMyAddonsResponse &v, size_t seed = 0) { return entity_hash::fields(seed, v.m_addons); }

private:
    QList<AddonModel> m_addons;
};

} // namespace pylo::hub
