/*
 * Defines the states of the self-update as a variant, so exactly one holds at a time and data
 * exists only in the state that needs it. Moving to another state drops the old one's data: an
 * offered release is gone once CheckingUpdates replaces it. Each state carries a type name and
 * compares by value, and those with fields also have a text form.
 */
#pragma once

#include <string_view>
#include <variant>

#include <QString>

#include "domain/entities/app_release.h"

namespace pylo::hub {

namespace update_text {
// Spells the flag as a word, so it can go into the same arg() call as the other strings.
inline QString flag(bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); }
} // namespace update_text

// No check has run yet.
struct UpdateInitial {
    static constexpr std::string_view typeName = "UpdateInitial";
    friend bool operator==(const UpdateInitial &, const UpdateInitial &) = default;
};

// Carries no manual flag; the check's outcome brings it.
struct CheckingUpdates {
    static constexpr std::string_view typeName = "CheckingUpdates";
    friend bool operator==(const CheckingUpdates &, const CheckingUpdates &) = default;
};

// A newer release is offered.
struct UpdateAvailable {
    static constexpr std::string_view typeName = "UpdateAvailable";
    AppRelease release;
    // True when the user asked for the check that found this release.
    bool isManual = false;
    friend bool operator==(const UpdateAvailable &, const UpdateAvailable &) = default;
    QString textForm() const {
        // One arg() call fills all the places in a single pass, so a percent sign inside the
        // version is not taken for a place marker. Version 1.2.0, build 45, found by hand reads
        // "UpdateAvailable(release: 1.2.0_45, isManual: true)".
        return QStringLiteral("UpdateAvailable(release: %1_%2, isManual: %3)")
            .arg(release.version, release.buildNumber, update_text::flag(isManual));
    }
};

// No newer release, or the one there is was postponed or ignored.
struct UpdateNotAvailable {
    static constexpr std::string_view typeName = "UpdateNotAvailable";
    bool isManual = false;
    friend bool operator==(const UpdateNotAvailable &, const UpdateNotAvailable &) = default;
    QString textForm() const { return QStringLiteral("UpdateNotAvailable(isManual: %1)").arg(update_text::flag(isManual)); }
};

// All three fields are zero from the start of a download until its first progress report.
struct DownloadingUpdate {
    static constexpr std::string_view typeName = "DownloadingUpdate";
    // Received divided by total, from 0 to 1: 50 of 200 bytes is 0.25.
    double progress = 0;
    qint64 received = 0;
    qint64 total = 0;
    friend bool operator==(const DownloadingUpdate &, const DownloadingUpdate &) = default;
    QString textForm() const {
        return QStringLiteral("DownloadingUpdate(progress: %1, received: %2, total: %3)")
            .arg(progress)
            .arg(received)
            .arg(total);
    }
};

// The download and the hand-over ended without ending the process.
struct ReadyToInstall {
    static constexpr std::string_view typeName = "ReadyToInstall";
    friend bool operator==(const ReadyToInstall &, const ReadyToInstall &) = default;
};

// The user chose "Позже".
struct UpdatePostponed {
    static constexpr std::string_view typeName = "UpdatePostponed";
    friend bool operator==(const UpdatePostponed &, const UpdatePostponed &) = default;
};

// A check or the download failed.
struct UpdateError {
    static constexpr std::string_view typeName = "UpdateError";
    QString message;
    // For a check, whether the user asked for it; for a failed download it is set to true.
    bool isManual = false;
    friend bool operator==(const UpdateError &, const UpdateError &) = default;
    QString textForm() const {
        // The message is free text and may hold percent signs, so both values go in with one call.
        return QStringLiteral("UpdateError(message: %1, isManual: %2)").arg(message, update_text::flag(isManual));
    }
};

using UpdateState = std::variant<UpdateInitial, CheckingUpdates, UpdateAvailable, UpdateNotAvailable, DownloadingUpdate,
                                 ReadyToInstall, UpdatePostponed, UpdateError>;

} // namespace pylo::hub
