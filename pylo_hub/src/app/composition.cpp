#include "app/composition.h"

#include <QDir>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include "di/injection.h"
#include "platform/app_config.h"

namespace pylo::hub {

QCoro::Task<void> registerServices(core::ServiceLocator &locator) {
    const QString configDir = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    core::AppConfig config =
        core::AppConfig::load(QProcessEnvironment::systemEnvironment(), QDir(configDir).filePath(QStringLiteral("config.ini")));
    co_await configureDependencies(locator, PlatformEdges::ofThisComputer(std::move(config)));
}

} // namespace pylo::hub
