#pragma once

#include <optional>
#include <string_view>
#include <variant>

#include <QString>

namespace pylo::hub {

// Loads the catalogue, filtered by the search text when there is one.
struct LoadStore {
    static constexpr std::string_view typeName = "LoadStore";
    std::optional<QString> query = {};
    friend bool operator==(const LoadStore &, const LoadStore &) = default;
    QString textForm() const {
        return QStringLiteral("LoadStore(query: %1)").arg(query ? *query : QStringLiteral("null"));
    }
};

using StoreEvent = std::variant<LoadStore>;

} // namespace pylo::hub
