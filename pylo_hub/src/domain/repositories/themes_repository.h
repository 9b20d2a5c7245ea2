#pragma once

namespace pylo::hub {

// The shared themes catalog; the themes catalog fills it in.
class ThemesRepository {
public:
    virtual ~ThemesRepository() = default;
};

} // namespace pylo::hub
