#pragma once

#include <optional>
#include <string_view>

#include <QList>
#include <QString>

#include "domain/entities/addon.h"
#include "domain/entities/admin_analytics.h"
#include "domain/entities/admin_stats.h"
#include "domain/entities/news_item.h"
#include "domain/entities/teacher_info.h"
#include "domain/entities/user.h"

namespace pylo::hub {

// The latest step of any server operation of the admin panel, whichever tab started it.
enum class AdminStatus { initial, loading, success, failure };

// One value for every tab of the admin panel. An absent list or stats was never loaded in this
// visit; a failure never removes what was loaded.
struct AdminState {
    static constexpr std::string_view typeName = "AdminState";

    AdminStatus status = AdminStatus::initial;
    std::optional<AdminStats> stats;
    std::optional<QList<User>> users;
    std::optional<QList<Addon>> addons;
    std::optional<QList<TeacherInfo>> teachers;
    std::optional<QList<NewsItem>> news;
    std::optional<AdminAnalyticsData> analyticsData;
    std::optional<QString> errorMessage;
    std::optional<QString> successMessage;
    bool usersLoading = false;
    bool isBroadcasting = false;
    bool analyticsLoading = false;
    // Each list's own load runs: another tab's answer moves `status`, not these, so a tab tells
    // its own spinner from its own failure by them.
    bool statsLoading = false;
    bool addonsLoading = false;
    bool teachersLoading = false;
    bool newsLoading = false;
    // A news save runs: the editor offers no second save meanwhile.
    bool newsSaving = false;
    // The id the server gave the item of the latest successful save (a created item's new id).
    std::optional<QString> savedNewsId;

    friend bool operator==(const AdminState &, const AdminState &) = default;

    // Every field not given keeps its value; the flags make a message absent even when one is
    // given in the same call.
    struct Changes {
        std::optional<AdminStatus> status = std::nullopt;
        std::optional<AdminStats> stats = std::nullopt;
        std::optional<QList<User>> users = std::nullopt;
        std::optional<QList<Addon>> addons = std::nullopt;
        std::optional<QList<TeacherInfo>> teachers = std::nullopt;
        std::optional<QList<NewsItem>> news = std::nullopt;
        std::optional<AdminAnalyticsData> analyticsData = std::nullopt;
        std::optional<QString> errorMessage = std::nullopt;
        std::optional<QString> successMessage = std::nullopt;
        std::optional<bool> usersLoading = std::nullopt;
        std::optional<bool> isBroadcasting = std::nullopt;
        std::optional<bool> analyticsLoading = std::nullopt;
        std::optional<bool> statsLoading = std::nullopt;
        std::optional<bool> addonsLoading = std::nullopt;
        std::optional<bool> teachersLoading = std::nullopt;
        std::optional<bool> newsLoading = std::nullopt;
        std::optional<bool> newsSaving = std::nullopt;
        std::optional<std::optional<QString>> savedNewsId = std::nullopt;
        bool clearError = false;
        bool clearSuccess = false;
    };
    AdminState copyWith(Changes c) const {
        AdminState n = *this;
        if (c.status)
            n.status = *c.status;
        if (c.stats)
            n.stats = std::move(c.stats);
        if (c.users)
            n.users = std::move(c.users);
        if (c.addons)
            n.addons = std::move(c.addons);
        if (c.teachers)
            n.teachers = std::move(c.teachers);
        if (c.news)
            n.news = std::move(c.news);
        if (c.analyticsData)
            n.analyticsData = std::move(c.analyticsData);
        if (c.errorMessage)
            n.errorMessage = std::move(c.errorMessage);
        if (c.successMessage)
            n.successMessage = std::move(c.successMessage);
        if (c.usersLoading)
            n.usersLoading = *c.usersLoading;
        if (c.isBroadcasting)
            n.isBroadcasting = *c.isBroadcasting;
        if (c.analyticsLoading)
            n.analyticsLoading = *c.analyticsLoading;
        if (c.statsLoading)
            n.statsLoading = *c.statsLoading;
        if (c.addonsLoading)
            n.addonsLoading = *c.addonsLoading;
        if (c.teachersLoading)
            n.teachersLoading = *c.teachersLoading;
        if (c.newsLoading)
            n.newsLoading = *c.newsLoading;
        if (c.newsSaving)
            n.newsSaving = *c.newsSaving;
        if (c.savedNewsId)
            n.savedNewsId = std::move(*c.savedNewsId);
        if (c.clearError)
            n.errorMessage.reset();
        if (c.clearSuccess)
            n.successMessage.reset();
        return n;
    }

    QString textForm() const {
        return QStringLiteral("AdminState(status: %1, error: %2, success: %3)")
            .arg(statusName(status), errorMessage.value_or(QStringLiteral("null")),
                 successMessage.value_or(QStringLiteral("null")));
    }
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
