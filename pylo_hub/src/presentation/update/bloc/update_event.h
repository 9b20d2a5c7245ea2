#pragma once

#include <string_view>
#include <variant>

#include <QString>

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

using UpdateEvent = std::variant<CheckForUpdatesRequested>;

} // namespace pylo::hub
