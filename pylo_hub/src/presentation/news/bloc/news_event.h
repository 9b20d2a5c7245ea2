#pragma once

#include <string_view>
#include <variant>

#include <QString>

namespace pylo::hub {

// Starts a background sync of the feed and (re)subscribes to the cached feed.
struct LoadNewsList {
    static constexpr std::string_view typeName = "LoadNewsList";
    int limit = 20;
    int offset = 0;
    friend bool operator==(const LoadNewsList &, const LoadNewsList &) = default;
    QString textForm() const { return QStringLiteral("LoadNewsList(limit: %1, offset: %2)").arg(limit).arg(offset); }
};

using NewsEvent = std::variant<LoadNewsList>;

} // namespace pylo::hub
