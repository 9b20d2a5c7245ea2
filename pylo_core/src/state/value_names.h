#pragma once

#include <concepts>
#include <string_view>
#include <typeinfo>
#include <variant>

#include <QString>

#include "utils/type_names.h"

namespace pylo::core {

// How events, states and errors are named in logs and usage records. A value type may declare
// `static constexpr std::string_view typeName` and `QString textForm() const` (its type name with
// its fields); without them its C++ class name, stripped of namespaces, is used. A std::variant
// is named by the alternative it holds.

template <typename T> struct IsVariant : std::false_type {};
template <typename... Ts> struct IsVariant<std::variant<Ts...>> : std::true_type {};

template <typename T>
concept DeclaresTypeName = requires {
    { T::typeName } -> std::convertible_to<std::string_view>;
};

template <typename T>
concept HasTextForm = requires(const T &value) {
    { value.textForm() } -> std::convertible_to<QString>;
};

template <typename T> QString typeNameOfType() {
    if constexpr (DeclaresTypeName<T>) {
        const std::string_view name = T::typeName;
        return QString::fromUtf8(name.data(), qsizetype(name.size()));
    } else {
        return readableTypeName(typeid(T));
    }
}

template <typename T> QString typeNameOf(const T &value) {
    if constexpr (IsVariant<T>::value)
        return std::visit([](const auto &held) { return typeNameOf(held); }, value);
    else
        return typeNameOfType<T>();
}

template <typename T> QString textFormOf(const T &value) {
    if constexpr (IsVariant<T>::value)
        return std::visit([](const auto &held) { return textFormOf(held); }, value);
    else if constexpr (HasTextForm<T>)
        return value.textForm();
    else
        return typeNameOfType<T>() + QStringLiteral("()");
}

} // namespace pylo::core
