#pragma once

#include <memory>

#include <QObject>
#include <QUrl>
#include <QtQmlIntegration>

#include "presentation/widgets/url_opener.h"

namespace pylo::hub {

class AnalyticsRepository;
class ShellNavigation;

// The problem-report page: the form is a page of the product's web site, opened in the browser.
// Opening the page is recorded once; each press of its button opens the form again.
class ReportViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The report page's view model comes with its page")
    Q_PROPERTY(QUrl formUrl READ formUrl CONSTANT)

public:
    // "/report" on the web site, always over HTTPS; empty when the site's address is unusable.
    static QUrl formUrlFor(const QUrl &webBaseUrl);

    ReportViewModel(std::shared_ptr<AnalyticsRepository> analytics, std::shared_ptr<ExternalUrlOpener> opener,
                    std::shared_ptr<ShellNavigation> navigation, const QUrl &webBaseUrl, QObject *parent = nullptr);

    QUrl formUrl() const { return m_formUrl; }

    // An address the platform cannot open is dropped without a message.
    Q_INVOKABLE void openInBrowser();
    Q_INVOKABLE void goBack();

private:
    std::shared_ptr<ExternalUrlOpener> m_opener;
    std::shared_ptr<ShellNavigation> m_navigation;
    QUrl m_formUrl;
};

} // namespace pylo::hub
