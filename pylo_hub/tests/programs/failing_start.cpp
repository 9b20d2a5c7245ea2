// The program with a service registration that fails part-way, as a broken installation would:
// the end-to-end suite checks what such a start leaves behind.
#include <QtQml/qqmlextensionplugin.h>

#include "app/startup.h"
#include "di/pylo_core_package_module.h"
#include "di/service_locator.h"
#include "error/exceptions.h"

Q_IMPORT_QML_PLUGIN(PyloHubPlugin)

namespace {
QCoro::Task<void> failingRegistration(pylo::core::ServiceLocator &locator) {
    co_await pylo::core::PyloCorePackageModule(pylo::core::AppConfig{}).init(locator);
    throw pylo::core::StateError("registration failed holding eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxIn0.c2lnbmF0dXJl");
}
} // namespace

int main(int argc, char **argv) { return pylo::hub::runApplication(argc, argv, &failingRegistration); }
