#pragma once

#include <string_view>
#include <variant>

#include <QString>

#include "domain/entities/app_release.h"

namespace pylo::hub {

// Asks whether a newer release exists; isManual when the user asked (the About page).
struct CheckForUpdatesRequested {
    static constexpr std::string_view typeName = "CheckForUpdatesRequested";
    bool isManual = false;
    friend bool operator==(const CheckForUpdatesRequested &, const CheckForUpdatesRequested &) = default;
    QString textForm() const {
        return QStringLiteral("CheckForUpdatesRequested(isManual: %1)")
            .arg(isManual ? QStringLiteral("true") : QStringLiteral("false"));
    }
};

// The dialog's "Обновить": download this release and install it.
struct StartDownloadRequested {
    static constexpr std::string_view typeName = "StartDownloadRequested";
    AppRelease release;
    friend bool operator==(const StartDownloadRequested &, const StartDownloadRequested &) = default;
    QString textForm() const {
        return QStringLiteral("StartDownloadRequested(release: %1_%2)").arg(release.version, release.buildNumber);
    }
};

// The dialog's "Позже".
struct PostponeUpdateRequested {
    static constexpr std::string_view typeName = "PostponeUpdateRequested";
    friend bool operator==(const PostponeUpdateRequested &, const PostponeUpdateRequested &) = default;
};

// The holder's own report of the running download, at most one per 100 ms.
struct UpdateDownloadProgress {
    static constexpr std::string_view typeName = "_UpdateDownloadProgress";
    double progress = 0; // 0 to 1
    qint64 received = 0;
    qint64 total = 0;
    friend bool operator==(const UpdateDownloadProgress &, const UpdateDownloadProgress &) = default;
    QString textForm() const {
        return QStringLiteral("_UpdateDownloadProgress(progress: %1, received: %2, total: %3)")
            .arg(progress)
            .arg(received)
            .arg(total);
    }
};

using UpdateEvent =
    std::variant<CheckForUpdatesRequested, StartDownloadRequested, PostponeUpdateRequested, UpdateDownloadProgress>;

} // namespace pylo::hub
