#pragma once

#include <QString>

namespace pylo::standin {

class StandinServer;

// The add-on store and the developer's add-ons of the API server, kept for as long as the
// stand-in runs, from the files of `storeDir` (catalogue.json, installed.json, dev_addons.json):
// "/api/addons" answers the catalogue, filtered by "search" over name, description and slug;
// "/api/addons/my" the caller's installed add-ons (each token starts from installed.json);
// install, uninstall and toggle change that list; "/api/addons/dev/list" answers the developer's
// add-ons, "/api/addons/dev/save" updates one by "id" or adds a new one without it, and
// "/api/addons/dev/:id/submit" sends it for review. Icon addresses of the files that name
// https://127.0.0.1:8443 (the default port of ./run.sh) point at this server's own address.
// Routes registered this way answer before the fixture routes of the same paths.
void serveAddonStore(StandinServer &server, const QString &storeDir);

} // namespace pylo::standin
