#pragma once

#include <functional>

#include <QDateTime>

namespace pylo::hub {

// Where the analytics parts read "now"; tests hand in a clock they move themselves.
using NowFunction = std::function<QDateTime()>;

inline NowFunction systemLocalClock() {
    return [] { return QDateTime::currentDateTime(); };
}
inline NowFunction systemUtcClock() {
    return [] { return QDateTime::currentDateTimeUtc(); };
}

} // namespace pylo::hub
