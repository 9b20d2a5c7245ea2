#pragma once

#include <optional>

#include <QString>

#include "error/failure.h"

namespace pylo::hub::addon_id {

// The number an add-on id text stands for: plain decimal digits of a positive value that fits in
// 64 bits. Anything else (blank, signs, spaces, letters, 0) is no add-on: the repositories refuse
// it rather than send a request that would act on some other add-on.
std::optional<qint64> parse(const QString &text);

// The failure of a request refused for its id; nothing was sent.
core::Failure refused();

} // namespace pylo::hub::addon_id
