#pragma once

#include <string_view>
#include <type_traits>
#include <variant>

#include <QString>

namespace pylo::hub {

// What the About page takes from a state of the update holder: whether a check runs, and what
// a finished manual check asks of the page. The states are read by their names and fields
// (CheckingUpdates; UpdateNotAvailable, UpdateAvailable and UpdateError with isManual;
// UpdateError's message), so the page reads any state set that names them so.
struct AboutUpdateView {
    enum class Reaction {
        none,
        latestInstalled, // a snack bar that this is the newest release
        releaseOffered,  // the root view opens the one update dialog; the page opens none
        failed,          // a snack bar with the message on the error colour
    };
    bool checking = false;
    Reaction reaction = Reaction::none;
    QString message;
    friend bool operator==(const AboutUpdateView &, const AboutUpdateView &) = default;
};

template <typename T>
concept HasManualFlag = requires(const T &state) {
    { state.isManual } -> std::convertible_to<bool>;
};

template <typename... States> AboutUpdateView readAboutUpdateView(const std::variant<States...> &state) {
    return std::visit(
        [](const auto &s) {
            using T = std::decay_t<decltype(s)>;
            constexpr std::string_view name = T::typeName;
            AboutUpdateView view;
            if constexpr (name == std::string_view("CheckingUpdates")) {
                view.checking = true;
            } else if constexpr (HasManualFlag<T>) {
                if (!s.isManual)
                    return view;
                if constexpr (name == std::string_view("UpdateNotAvailable")) {
                    view.reaction = AboutUpdateView::Reaction::latestInstalled;
                } else if constexpr (name == std::string_view("UpdateAvailable")) {
                    view.reaction = AboutUpdateView::Reaction::releaseOffered;
                } else if constexpr (name == std::string_view("UpdateError")) {
                    view.reaction = AboutUpdateView::Reaction::failed;
                    if constexpr (requires { QString(s.message); })
                        view.message = QString(s.message);
                }
            }
            return view;
        },
        state);
}

} // namespace pylo::hub
