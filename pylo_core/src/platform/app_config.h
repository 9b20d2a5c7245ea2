#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QUrl>

#include "network/extra_certificates.h"

namespace pylo::core {

// Where the application's services live and what it trusts. Read once at start; each value comes
// from the first of: the environment (PYLO_<NAME>), the [servers] group of config.ini (<name> in
// lower or upper case), the built-in default.
struct AppConfig {
    QUrl apiBaseUrl;
    QUrl siteBaseUrl;
    QUrl themesBaseUrl;
    QUrl assetBaseUrl;
    QUrl webBaseUrl;
    QString productDomain;
    // SHA-256 fingerprints (64 lower-case hex digits) of the approved API certificates. Empty
    // until configured: nothing is approved by default.
    QStringList apiCertPins;
    QString updatePublisher;
    // A PEM file of additional trusted certificate authorities, and what it holds (read at the
    // first request, not at start).
    QString extraCaFile;
    ExtraCertificates extraCaCertificates;

    static inline const QString kDefaultApiBaseUrl = QStringLiteral("https://api.pylo.example");
    static inline const QString kDefaultSiteBaseUrl = QStringLiteral("https://site.pylo.example");
    static inline const QString kDefaultThemesBaseUrl = QStringLiteral("https://themes.pylo.example");
    static inline const QString kDefaultAssetBaseUrl = QStringLiteral("https://assets.pylo.example");
    static inline const QString kDefaultWebBaseUrl = QStringLiteral("https://pylo.example");
    static inline const QString kDefaultProductDomain = QStringLiteral("pylo.example");
    static inline const QString kDefaultUpdatePublisher = QStringLiteral("Pylo Example Publisher");

    // Invalid values are logged on PYLO_HUB_CONFIG and passed over; loading never fails.
    static AppConfig load(const QProcessEnvironment &environment, const QString &configIniPath);
    // The process environment and config.ini in the application's configuration directory.
    static AppConfig fromEnvironment();
    static QString defaultConfigIniPath();

    // Whether the text is one SHA-256 fingerprint in the accepted form.
    static bool isValidPin(const QString &pin);
};

} // namespace pylo::core
