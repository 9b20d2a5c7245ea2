#pragma once

#include <string_view>
#include <variant>

namespace pylo::hub {

struct NewsInitial {
    static constexpr std::string_view typeName = "NewsInitial";
    friend bool operator==(const NewsInitial &, const NewsInitial &) = default;
};

using NewsState = std::variant<NewsInitial>;

} // namespace pylo::hub
