#pragma once

namespace pylo::hub {

// The administrator's server operations (statistics, users, news, teacher records, add-on
// moderation, broadcasts); online only. The admin panel fills it in.
class AdminRepository {
public:
    virtual ~AdminRepository() = default;
};

} // namespace pylo::hub
