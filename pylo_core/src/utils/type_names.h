#pragma once

#include <typeinfo>

#include <QString>

namespace pylo::core {

// The C++ name of a type as a person writes it ("pylo::core::AppClock"), on every compiler.
QString qualifiedTypeName(const std::type_info &type);

// The same without namespaces ("AppClock"); template arguments are kept as they are.
QString readableTypeName(const std::type_info &type);

} // namespace pylo::core
