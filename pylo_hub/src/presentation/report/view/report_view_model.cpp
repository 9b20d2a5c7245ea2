/*
 * Works out the report form's address once, at construction, and hands it to the platform's opener
 * on request; going back is left to the shell's navigation.
 */
#include "presentation/report/view/report_view_model.h"

#include "core/analytics/analytics_events.h"
#include "core/analytics/usage_recording.h"
#include "presentation/shell/view/shell_navigation.h"

namespace pylo::hub {

QUrl ReportViewModel::formUrlFor(const QUrl &webBaseUrl) {
    if (!webBaseUrl.isValid() || webBaseUrl.host().isEmpty())
        return {};
    QUrl url = webBaseUrl.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment);
    url.setScheme(QStringLiteral("https"));
    QString path = url.path();
    // Every trailing slash goes, so a base path "/app//" gives "/app/report" and a bare host gives
    // "/report".
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    url.setPath(path + QStringLiteral("/report"));
    return url;
}

ReportViewModel::ReportViewModel(std::shared_ptr<AnalyticsRepository> analytics, std::shared_ptr<ExternalUrlOpener> opener,
                                 std::shared_ptr<ShellNavigation> navigation, const QUrl &webBaseUrl, QObject *parent)
    : QObject(parent), m_opener(std::move(opener)), m_navigation(std::move(navigation)), m_formUrl(formUrlFor(webBaseUrl)) {
    // The repository serves this one record and is not kept as a member.
    recordUsage(analytics, analytics::event::reportOpened);
}

void ReportViewModel::openInBrowser() {
    if (!m_opener || !m_opener->canOpen(m_formUrl))
        return;
    m_opener->open(m_formUrl);
}

// At the bottom of the stack there is nothing to return to, and the call does nothing.
void ReportViewModel::goBack() {
    if (m_navigation && m_navigation->canPop())
        m_navigation->pop();
}

} // namespace pylo::hub
