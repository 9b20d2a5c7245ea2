#pragma once

namespace pylo::hub {

// Releases newer than the running build and their download; the update check fills it in.
class UpdateRepository {
public:
    virtual ~UpdateRepository() = default;
};

} // namespace pylo::hub
