#pragma once

#include <memory>

#include <QFile>

#include "data/datasources/remote/dev_api_service.h"
#include "data/datasources/remote/store_api_service.h"
#include "data/repositories/dev_repository_impl.h"
#include "data/repositories/store_repository_impl.h"
#include "repo_test_support.h"

// Shared by the store and developer-cabinet suites: the real repositories over the real API
// client against the in-process stand-in, which answers the add-on routes from the store's
// fixture files (or what a test scripts), with a connectivity answer the test decides.
namespace store_test {

inline pylo::core::Json fixture(const QString &relative) {
    QFile f(QStringLiteral(PYLO_STANDIN_FIXTURES_DIR "/") + relative);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("no fixture %s", qPrintable(relative));
    const QByteArray bytes = f.readAll();
    return pylo::core::Json::parse(bytes.begin(), bytes.end());
}

struct Backend {
    std::unique_ptr<pylo::standin::StandinServer> server;
    std::shared_ptr<repo_test::SwitchableNetworkInfo> net = std::make_shared<repo_test::SwitchableNetworkInfo>();
    std::shared_ptr<pylo::core::PyloApiClientImpl> client;
    std::shared_ptr<pylo::hub::StoreRepositoryImpl> store;
    std::shared_ptr<pylo::hub::DevRepositoryImpl> dev;

    explicit Backend(const pylo::test::TestCerts &certs) : server(pylo::test::startStandin(certs)) {
        // The store's own lists, whatever the shared route table says for these paths.
        serveFile("GET", "/api/addons", "store/catalogue.json");
        serveFile("GET", "/api/addons/my", "store/installed.json");
        serveFile("GET", "/api/addons/dev/list", "store/dev_addons.json");
        client = repo_test::makeClient(certs, server->baseUrl());
        store =
            std::make_shared<pylo::hub::StoreRepositoryImpl>(std::make_shared<pylo::hub::StoreApiServiceImpl>(client), net);
        dev = std::make_shared<pylo::hub::DevRepositoryImpl>(std::make_shared<pylo::hub::DevApiServiceImpl>(client), net);
    }

    void serveFile(const QByteArray &method, const QString &path, const QString &file) {
        const pylo::core::Json body = fixture(file);
        server->route(method, path, [body](const pylo::standin::ReceivedRequest &) {
            return pylo::standin::ScriptedAnswer::json(200, body);
        });
    }

    // The requests of the add-on API that reached the server.
    QList<pylo::standin::ReceivedRequest> addonRequests() const {
        QList<pylo::standin::ReceivedRequest> out;
        for (const auto &r : server->received())
            if (r.path.startsWith(QLatin1String("/api/addons")))
                out.append(r);
        return out;
    }
};

} // namespace store_test
