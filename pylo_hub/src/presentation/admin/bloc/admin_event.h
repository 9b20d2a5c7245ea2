#pragma once

#include <optional>
#include <string_view>
#include <variant>

#include <QString>

#include "domain/entities/teacher_info.h"

// The admin panel's events live in a namespace of their own: other screens have events of the
// same names (the work-mode page's LoadTeachers).
namespace pylo::hub::admin {

#define PYLO_ADMIN_EVENT(Name)                                                                                              \
    static constexpr std::string_view typeName = #Name;                                                                     \
    friend bool operator==(const Name &, const Name &) = default;

// The admin page adds it right after it creates the holder: the overview counters.
struct LoadStats {
    PYLO_ADMIN_EVENT(LoadStats)
};
struct LoadUsers {
    PYLO_ADMIN_EVENT(LoadUsers)
};
struct BanUser {
    qint64 userId = 0;
    PYLO_ADMIN_EVENT(BanUser)
};
struct UnbanUser {
    qint64 userId = 0;
    PYLO_ADMIN_EVENT(UnbanUser)
};
struct GrantDeveloper {
    qint64 userId = 0;
    PYLO_ADMIN_EVENT(GrantDeveloper)
};
struct RevokeDeveloper {
    qint64 userId = 0;
    PYLO_ADMIN_EVENT(RevokeDeveloper)
};
struct LoadAddons {
    PYLO_ADMIN_EVENT(LoadAddons)
};
struct ReviewAddonEvent {
    QString addonId;
    QString action; // "approve" or "reject"
    QString reason; // empty when there is none
    PYLO_ADMIN_EVENT(ReviewAddonEvent)
};
struct DeleteAddonEvent {
    QString addonId;
    PYLO_ADMIN_EVENT(DeleteAddonEvent)
};
struct LoadTeachers {
    PYLO_ADMIN_EVENT(LoadTeachers)
};
struct SetTeacherEvent {
    TeacherInfo teacher;
    PYLO_ADMIN_EVENT(SetTeacherEvent)
};
struct DeleteTeacherEvent {
    QString name; // the card's key
    PYLO_ADMIN_EVENT(DeleteTeacherEvent)
};
struct BroadcastEvent {
    QString title;
    QString body;
    PYLO_ADMIN_EVENT(BroadcastEvent)
};
struct LoadAdminNews {
    PYLO_ADMIN_EVENT(LoadAdminNews)
};
struct SaveNewsEvent {
    std::optional<QString> id; // absent: a new item
    QString title;
    QString content; // HTML
    std::optional<QString> coverUrl;
    PYLO_ADMIN_EVENT(SaveNewsEvent)
};
struct DeleteNewsEvent {
    QString id;
    PYLO_ADMIN_EVENT(DeleteNewsEvent)
};
struct LoadAdminAnalytics {
    int days = 30;
    PYLO_ADMIN_EVENT(LoadAdminAnalytics)
};
struct ClearAdminAnalytics {
    PYLO_ADMIN_EVENT(ClearAdminAnalytics)
};

#undef PYLO_ADMIN_EVENT

} // namespace pylo::hub::admin

namespace pylo::hub {

using AdminEvent = std::variant<admin::LoadStats, admin::LoadUsers, admin::BanUser, admin::UnbanUser, admin::GrantDeveloper,
                                admin::RevokeDeveloper, admin::LoadAddons, admin::ReviewAddonEvent, admin::DeleteAddonEvent,
                                admin::LoadTeachers, admin::SetTeacherEvent, admin::DeleteTeacherEvent,
                                admin::BroadcastEvent, admin::LoadAdminNews, admin::SaveNewsEvent, admin::DeleteNewsEvent,
                                admin::LoadAdminAnalytics, admin::ClearAdminAnalytics>;

} // namespace pylo::hub
