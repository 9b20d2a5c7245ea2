#pragma once

namespace pylo::hub {

// Hands a downloaded release to the platform's installer. The self-update chain fills it in;
// until then nothing is ever installed.
class PlatformInstallerService {
public:
    virtual ~PlatformInstallerService() = default;
};

class PlatformInstallerServiceImpl final : public PlatformInstallerService {};

} // namespace pylo::hub
