/*
 * Imports the application's QML plugin and hands control to runApplication.
 */
#include <QtQml/qqmlextensionplugin.h>

#include "app/startup.h"

Q_IMPORT_QML_PLUGIN(PyloHubPlugin)

int main(int argc, char **argv) { return pylo::hub::runApplication(argc, argv); }
