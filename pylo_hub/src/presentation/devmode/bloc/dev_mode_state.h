#pragma once

#include <optional>
#include <string_view>
#include <variant>

#include <QList>
#include <QString>

#include "domain/entities/addon.h"
#include "domain/entities/dev_file.h"
#include "presentation/devmode/bloc/dev_mode_event.h"

namespace pylo::hub {

struct DevModeInitial {
    static constexpr std::string_view typeName = "DevModeInitial";
    friend bool operator==(const DevModeInitial &, const DevModeInitial &) = default;
};

// A request runs.
struct DevModeLoading {
    static constexpr std::string_view typeName = "DevModeLoading";
    friend bool operator==(const DevModeLoading &, const DevModeLoading &) = default;
};

// The developer's add-ons, in the server's order.
struct DevAddonsLoaded {
    static constexpr std::string_view typeName = "DevAddonsLoaded";
    QList<Addon> addons;
    friend bool operator==(const DevAddonsLoaded &, const DevAddonsLoaded &) = default;
    QString textForm() const { return QStringLiteral("DevAddonsLoaded(addons: %1 items)").arg(addons.size()); }
};

struct DevFilesLoaded {
    static constexpr std::string_view typeName = "DevFilesLoaded";
    QString addonId;
    QList<DevFile> files;
    friend bool operator==(const DevFilesLoaded &, const DevFilesLoaded &) = default;
    QString textForm() const {
        return QStringLiteral("DevFilesLoaded(addonId: %1, files: %2 items)").arg(addonId).arg(files.size());
    }
};

// An action succeeded; its message is shown once.
struct DevModeActionSuccess {
    static constexpr std::string_view typeName = "DevModeActionSuccess";
    QString message;
    friend bool operator==(const DevModeActionSuccess &, const DevModeActionSuccess &) = default;
    QString textForm() const { return QStringLiteral("DevModeActionSuccess(message: %1)").arg(message); }
};

// A request failed with the failure's message, shown once. A failed save carries the manifest
// it could not save, so that the editor can offer it again rather than lose what was typed.
struct DevModeError {
    static constexpr std::string_view typeName = "DevModeError";
    QString message;
    std::optional<SaveAddon> unsavedManifest = {};
    friend bool operator==(const DevModeError &, const DevModeError &) = default;
    QString textForm() const { return QStringLiteral("DevModeError(message: %1)").arg(message); }
};

using DevModeState =
    std::variant<DevModeInitial, DevModeLoading, DevAddonsLoaded, DevFilesLoaded, DevModeActionSuccess, DevModeError>;

} // namespace pylo::hub
