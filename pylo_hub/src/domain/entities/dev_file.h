#pragma once

#include <QString>

namespace pylo::hub {

// One file of an add-on. The server no longer manages add-on files, so nothing makes one; the
// type stays because the developer cabinet's file view is typed over it.
struct DevFile {
    QString path;
    friend bool operator==(const DevFile &, const DevFile &) = default;
};

} // namespace pylo::hub
