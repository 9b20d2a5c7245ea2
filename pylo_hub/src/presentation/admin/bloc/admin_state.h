#pragma once

#include <string_view>

#include <QString>

namespace pylo::hub {

// The latest step of any server operation of the admin panel, whichever tab started it.
enum class AdminStatus { initial, loading, success, failure };

// One value for every tab of the admin panel; the tabs add their lists and counters to it.
struct AdminState {
    static constexpr std::string_view typeName = "AdminState";
    AdminStatus status = AdminStatus::initial;
    bool isUsersLoading = false;
    bool isBroadcasting = false;
    bool isAnalyticsLoading = false;
    friend bool operator==(const AdminState &, const AdminState &) = default;
    QString textForm() const { return QStringLiteral("AdminState(status: %1)").arg(statusName(status)); }
    static QString statusName(AdminStatus s) {
        switch (s) {
        case AdminStatus::initial:
            return QStringLiteral("initial");
        case AdminStatus::loading:
            return QStringLiteral("loading");
        case AdminStatus::success:
            return QStringLiteral("success");
        case AdminStatus::failure:
            return QStringLiteral("failure");
        }
        return {};
    }
};

} // namespace pylo::hub
