#include "app/composition.h"

#include <QDir>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include "di/injection.h"
#include "network/extra_certificates.h"
#include "platform/app_config.h"

namespace pylo::hub {

QCoro::Task<void> registerServices(core::ServiceLocator &locator) { return registerServicesWith(locator, {}); }

QCoro::Task<void> registerServicesWith(core::ServiceLocator &locator, std::function<void(PlatformEdges &)> adjust) {
    const QString configDir = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    core::AppConfig config = core::AppConfig::load(QProcessEnvironment::systemEnvironment(),
                                                   QDir(configDir).filePath(QStringLiteral("config.ini")));
    // The configured authorities are trusted in addition to the system's by everything the program
    // loads, the views' pictures (covers, avatars, article images) included, not only by the
    // clients of the API; the API host stays pinned on top of that. They are read with the first
    // request, which loads the TLS library, not while the program starts.
    core::trustForEveryRequest(config.extraCaCertificates);
    PlatformEdges edges = PlatformEdges::ofThisComputer(std::move(config));
    if (adjust)
        adjust(edges);
    co_await configureDependencies(locator, std::move(edges));
}

void readSecretsAhead() { PlatformEdges::readSecretsAhead(); }

} // namespace pylo::hub
