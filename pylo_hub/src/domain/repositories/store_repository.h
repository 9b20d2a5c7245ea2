#pragma once

namespace pylo::hub {

// The add-on store's catalogue and the user's add-ons; online only. Its screen fills it in.
class StoreRepository {
public:
    virtual ~StoreRepository() = default;
};

} // namespace pylo::hub
