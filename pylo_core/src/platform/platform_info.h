#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

namespace pylo::core {

// Names this computer for the login request, so the user's list of signed-in devices shows
// where each session came from. Never fails: the implementation falls back to fixed names.
class PlatformInfo {
public:
    virtual ~PlatformInfo() = default;
    virtual QCoro::Task<QString> getDeviceName() = 0;
};

} // namespace pylo::core
