/*
 * Defines the requests the store's state holder handles, each a plain value compared by its
 * members and joined in one variant, so that a handler can be chosen by type. Apart from a load, a
 * request has an effect only while lists are shown.
 */
#pragma once

#include <optional>
#include <string_view>
#include <variant>

#include <QString>

namespace pylo::hub {

// Loads the catalogue, filtered by the search text when there is one, and the installed list.
struct LoadStore {
    static constexpr std::string_view typeName = "LoadStore";
    std::optional<QString> query = {};
    friend bool operator==(const LoadStore &, const LoadStore &) = default;
    // A missing query prints as null, just like a search for the word null, so this text can't
    // tell the two apart.
    QString textForm() const { return QStringLiteral("LoadStore(query: %1)").arg(query ? *query : QStringLiteral("null")); }
};

struct InstallAddonEvent {
    static constexpr std::string_view typeName = "InstallAddonEvent";
    QString addonId;
    friend bool operator==(const InstallAddonEvent &, const InstallAddonEvent &) = default;
    QString textForm() const { return QStringLiteral("InstallAddonEvent(addonId: %1)").arg(addonId); }
};

// The switch of an installed add-on: `enabled` is the wanted state.
struct ToggleAddonEvent {
    static constexpr std::string_view typeName = "ToggleAddonEvent";
    QString addonId;
    bool enabled = false;
    friend bool operator==(const ToggleAddonEvent &, const ToggleAddonEvent &) = default;
    QString textForm() const {
        // Both values go into one arg() call, so an id that itself contains %2 is kept as it is.
        return QStringLiteral("ToggleAddonEvent(addonId: %1, enabled: %2)")
            .arg(addonId, enabled ? QStringLiteral("true") : QStringLiteral("false"));
    }
};

struct UninstallAddonEvent {
    static constexpr std::string_view typeName = "UninstallAddonEvent";
    QString addonId;
    friend bool operator==(const UninstallAddonEvent &, const UninstallAddonEvent &) = default;
    QString textForm() const { return QStringLiteral("UninstallAddonEvent(addonId: %1)").arg(addonId); }
};

using StoreEvent = std::variant<LoadStore, InstallAddonEvent, ToggleAddonEvent, UninstallAddonEvent>;

} // namespace pylo::hub
