#pragma once

#include <memory>

#include <QObject>

#include "core/utils/build_version.h"
#include <QString>
#include <QUrl>
#include <QtQmlIntegration>

#include "core/analytics/analytics_repository.h"
#include "presentation/settings/view/about_update_reading.h"

namespace pylo::hub {

class UpdateBloc;

// The About page: the product's version, the manual update check over the process-wide update
// holder, the web site's links, the easter egg on the version, and the analytics consent.
class AboutViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The About page's view model comes with its page")
    Q_PROPERTY(QString productName READ productName CONSTANT)
    Q_PROPERTY(QString versionText READ versionText CONSTANT)
    Q_PROPERTY(QString buildCode READ buildCode CONSTANT)
    Q_PROPERTY(QString releaseBadge READ releaseBadge CONSTANT)
    Q_PROPERTY(bool checkingUpdates READ checkingUpdates NOTIFY updateStateChanged)
    Q_PROPERTY(QString updateRowText READ updateRowText NOTIFY updateStateChanged)
    Q_PROPERTY(QUrl siteUrl READ siteUrl CONSTANT)
    Q_PROPERTY(QUrl agreementUrl READ agreementUrl CONSTANT)
    Q_PROPERTY(QUrl privacyUrl READ privacyUrl CONSTANT)
    Q_PROPERTY(bool consentLoading READ consentLoading NOTIFY consentChanged)
    Q_PROPERTY(bool consentOn READ consentOn NOTIFY consentChanged)
    Q_PROPERTY(bool consentUnknown READ consentUnknown NOTIFY consentChanged)
    Q_PROPERTY(QString consentSubtitle READ consentSubtitle NOTIFY consentChanged)
    Q_PROPERTY(int versionTaps READ versionTaps NOTIFY versionTapsChanged)

public:
    static constexpr int kTapsForEasterEgg = 5;

    // A page of the web site: the site's address with `path` (and `query`) in place of its
    // own; empty when the site's address is unusable.
    static QUrl sitePage(const QUrl &webBaseUrl, const QString &path, const QString &query = QString());

    // `updateBloc` may be absent (no update row reactions then); the consent is read at once.
    AboutViewModel(std::shared_ptr<UpdateBloc> updateBloc, std::shared_ptr<AnalyticsRepository> analytics,
                   const QUrl &webBaseUrl, QObject *parent = nullptr);

    QString productName() const { return QStringLiteral("Pylo Hub"); }
    // From the one place the running version and build are kept.
    QString versionText() const { return QStringLiteral("Version ") + BuildVersion::kVersion; }
    QString buildCode() const { return QLatin1Char('(') + BuildVersion::kBuildCode + QLatin1Char(')'); }
    QString releaseBadge() const { return QStringLiteral("Release"); }
    bool checkingUpdates() const { return m_update.checking; }
    QString updateRowText() const;
    QUrl siteUrl() const { return m_siteUrl; }
    QUrl agreementUrl() const { return m_agreementUrl; }
    QUrl privacyUrl() const { return m_privacyUrl; }
    bool consentLoading() const { return m_consentLoading; }
    bool consentOn() const { return m_consent == AnalyticsConsent::granted; }
    bool consentUnknown() const { return m_consent == AnalyticsConsent::unknown; }
    QString consentSubtitle() const;
    int versionTaps() const { return m_taps; }

    // Ignored while a check runs.
    Q_INVOKABLE void checkForUpdates();
    Q_INVOKABLE void tapVersion();
    // Ignored while the consent is being read.
    Q_INVOKABLE void setConsentOn(bool on);

    // A new state of the update holder, as the page reads it.
    void applyUpdateView(const AboutUpdateView &view);

signals:
    void updateStateChanged();
    void consentChanged();
    void versionTapsChanged();
    // kind: a SnackBarHost.Kind.
    void snackRequested(const QString &text, int durationMs, int kind);

private:
    void readUpdateState();
    void consentRead(std::optional<AnalyticsConsent> consent);
    static QCoro::Task<> readConsent(QPointer<AboutViewModel> self, std::shared_ptr<AnalyticsRepository> analytics);
    static QCoro::Task<> storeConsent(std::shared_ptr<AnalyticsRepository> analytics, AnalyticsConsent consent);

    std::shared_ptr<UpdateBloc> m_updateBloc;
    std::shared_ptr<AnalyticsRepository> m_analytics;
    QUrl m_siteUrl;
    QUrl m_agreementUrl;
    QUrl m_privacyUrl;
    AboutUpdateView m_update;
    AnalyticsConsent m_consent = AnalyticsConsent::unknown;
    bool m_consentLoading = true;
    int m_taps = 0;
};

} // namespace pylo::hub
