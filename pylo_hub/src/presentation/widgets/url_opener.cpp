#include "presentation/widgets/url_opener.h"

#include <QDesktopServices>

namespace pylo::hub {

bool DesktopUrlOpener::canOpen(const QUrl &url) const {
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("https") || scheme == QLatin1String("http");
}

bool DesktopUrlOpener::open(const QUrl &url) { return QDesktopServices::openUrl(url); }

UrlOpener::UrlOpener(QObject *parent) : QObject(parent), m_backend(std::make_shared<DesktopUrlOpener>()) {}

bool UrlOpener::open(const QUrl &url) {
    if (!m_backend || !m_backend->canOpen(url))
        return false;
    return m_backend->open(url);
}

void UrlOpener::setBackend(std::shared_ptr<ExternalUrlOpener> backend) { m_backend = std::move(backend); }

} // namespace pylo::hub
