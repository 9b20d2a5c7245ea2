#pragma once

#include <memory>

#include <QString>

#include "standin_server.h"

namespace pylo::standin {

// The themes service of the stand-in: the shared catalog from fixtures/themes/catalog.json,
// answered page by page with search and category, likes that toggle per user token, install
// counts, and image uploads kept in memory and served under "/uploads/". Install, like and
// upload want a bearer token; without one they answer 401. State lives as long as the server.
class ThemesService {
public:
    // Registers its routes on `server`; the catalog is read from `catalogFile` (a JSON array of
    // themes), or is empty when it cannot be read.
    static std::shared_ptr<ThemesService> install(StandinServer &server, const QString &catalogFile);
    static QString defaultCatalogFile();

    // For tests: replaces the catalog (a JSON array of themes) and forgets likes and uploads.
    void setCatalog(Json themes);
    const Json &catalog() const;

    struct State;

private:
    std::shared_ptr<State> d;
};

} // namespace pylo::standin
