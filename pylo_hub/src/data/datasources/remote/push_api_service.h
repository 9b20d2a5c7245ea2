#pragma once

#include <memory>

#include "network/pylo_api_client.h"

namespace pylo::hub {

// The push registration of the API server. The desktop client sends nothing through it; it is
// registered so that the service set matches the server's areas.
class PushApiService {
public:
    virtual ~PushApiService() = default;
};

class PushApiServiceImpl final : public PushApiService {
public:
    explicit PushApiServiceImpl(std::shared_ptr<core::PyloApiClient>) {}
};

} // namespace pylo::hub
