#pragma once

#include <optional>
#include <string_view>
#include <variant>

#include <QList>
#include <QString>

#include "domain/entities/addon.h"

namespace pylo::hub {

struct StoreInitial {
    static constexpr std::string_view typeName = "StoreInitial";
    friend bool operator==(const StoreInitial &, const StoreInitial &) = default;
};

// A load runs.
struct StoreLoading {
    static constexpr std::string_view typeName = "StoreLoading";
    friend bool operator==(const StoreLoading &, const StoreLoading &) = default;
};

// Both lists. `query` is the search text of the load that brought them; `errorMessage` the
// message of an install, uninstall or toggle that just failed (never carried into a copy, so
// each failure is shown once); `actionProgressAddonId` the add-on whose install or uninstall
// runs.
struct StoreLoaded {
    static constexpr std::string_view typeName = "StoreLoaded";
    QList<Addon> storeAddons;
    QList<Addon> installedAddons;
    std::optional<QString> query;
    std::optional<QString> errorMessage;
    std::optional<QString> actionProgressAddonId;

    StoreLoaded copyWith(std::optional<QList<Addon>> installed = std::nullopt, std::optional<QString> error = std::nullopt,
                         const std::optional<QString> &actionProgress = std::nullopt, bool clearError = false,
                         bool clearActionProgress = false) const {
        StoreLoaded next;
        next.storeAddons = storeAddons;
        next.query = query;
        next.installedAddons = installed ? *installed : installedAddons;
        next.errorMessage = clearError ? std::nullopt : std::move(error);
        next.actionProgressAddonId =
            clearActionProgress ? std::nullopt : (actionProgress ? actionProgress : actionProgressAddonId);
        return next;
    }
    bool isInstalled(const QString &addonId) const {
        for (const Addon &a : installedAddons)
            if (a.id == addonId)
                return true;
        return false;
    }

    friend bool operator==(const StoreLoaded &, const StoreLoaded &) = default;
    QString textForm() const {
        return QStringLiteral("StoreLoaded(store: %1 items, installed: %2 items, query: %3, error: %4, progress: %5)")
            .arg(storeAddons.size())
            .arg(installedAddons.size())
            .arg(query.value_or(QStringLiteral("null")), errorMessage.value_or(QStringLiteral("null")),
                 actionProgressAddonId.value_or(QStringLiteral("null")));
    }
};

// Loading failed with the failure's message.
struct StoreError {
    static constexpr std::string_view typeName = "StoreError";
    QString message;
    friend bool operator==(const StoreError &, const StoreError &) = default;
    QString textForm() const { return QStringLiteral("StoreError(message: %1)").arg(message); }
};

using StoreState = std::variant<StoreInitial, StoreLoading, StoreLoaded, StoreError>;

} // namespace pylo::hub
