#pragma once

#include "error/exceptions.h"

namespace pylo::hub {

// A failure of the self-update's own steps (a wrong download status, an installer that cannot be
// handed over). Its text form is "Exception: " and the message, the form the update messages
// quote after their opening words.
class UpdateException : public core::Exception {
public:
    using core::Exception::Exception;
    QString typeName() const override { return QStringLiteral("Exception"); }
};

} // namespace pylo::hub
