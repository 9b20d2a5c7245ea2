#pragma once

#include <memory>

#include <QtTest>

#include "network/transport_security.h"
#include "standin_server.h"
#include "test_certs.h"

namespace pylo::test {

// A stand-in API server on 127.0.0.1 over TLS with the fixture's server certificate (or the
// "other" certificate of the same CA, whose fingerprint nobody pins).
inline std::unique_ptr<pylo::standin::StandinServer> startStandin(const TestCerts &certs, bool otherCertificate = false) {
    pylo::standin::StandinServer::Options o;
    o.certificateFile = otherCertificate ? certs.otherCert() : certs.serverCert();
    o.keyFile = otherCertificate ? certs.otherKey() : certs.serverKey();
    auto server = std::make_unique<pylo::standin::StandinServer>(o);
    if (!server->listen())
        qFatal("the stand-in server cannot listen: %s", qPrintable(server->errorString()));
    return server;
}

// The transport rules of a client of the stand-in: its host is the API host, pinned to `pin`.
inline std::shared_ptr<const pylo::core::TransportSecurity> pinnedTo(const QString &pin) {
    return std::make_shared<pylo::core::TransportSecurity>(QStringLiteral("127.0.0.1"), QStringList{pin},
                                                           QStringLiteral("pylo.example"));
}

} // namespace pylo::test
