#pragma once

#include "utils/json_read.h"

namespace pylo::hub {

// Records one usage event of the themes screens through the analytics repository registered at
// this moment. Not awaited; a missing repository, a throw or a failed recording never reaches
// the caller.
void recordThemeUsage(const char *event, core::Json props = core::Json::object());

} // namespace pylo::hub
