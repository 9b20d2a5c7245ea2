#pragma once

class QQmlEngine;

namespace pylo::hub {

// Where the engine finds the Pylo.Hub module: the program links its plugin statically and
// imports it with Q_IMPORT_QML_PLUGIN(PyloHubPlugin); its files lie under qrc:/Pylo/Hub/. The
// pictures inside rich text come through "image://pylonet/" (NetworkImageProvider); the engine
// itself fetches nothing from the network: remote pictures come only through the ImageLoader.
void prepareQmlEngine(QQmlEngine &engine);

// Once, after the application object exists and before the first view: the Basic controls
// style that our views restyle, and Inter for every text.
void applyApplicationLook();

} // namespace pylo::hub
