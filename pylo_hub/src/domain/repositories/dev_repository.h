#pragma once

namespace pylo::hub {

// The developer cabinet's add-on manifests; online only. Its screen fills it in.
class DevRepository {
public:
    virtual ~DevRepository() = default;
};

} // namespace pylo::hub
