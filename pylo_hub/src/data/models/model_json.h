#pragma once

#include <optional>

#include <QString>

#include "utils/json_read.h"

// Writers of the models' toJson: absent values become JSON null.
namespace pylo::hub::model_json {

inline core::Json text(const QString &value) { return core::Json(core::json::toStd(value)); }

inline core::Json text(const std::optional<QString> &value) {
    return value ? core::Json(core::json::toStd(*value)) : core::Json(nullptr);
}

inline core::Json integer(const std::optional<qint64> &value) { return value ? core::Json(*value) : core::Json(nullptr); }

} // namespace pylo::hub::model_json
