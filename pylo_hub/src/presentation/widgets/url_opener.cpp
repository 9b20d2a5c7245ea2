#include "presentation/widgets/url_opener.h"

#include <QDesktopServices>

#include "presentation/widgets/web_address.h"

namespace pylo::hub {

bool DesktopUrlOpener::canOpen(const QUrl &url) const { return isWebAddress(url); }

bool DesktopUrlOpener::open(const QUrl &url) { return QDesktopServices::openUrl(url); }

UrlOpener::UrlOpener(QObject *parent) : QObject(parent), m_backend(std::make_shared<DesktopUrlOpener>()) {}

bool UrlOpener::open(const QUrl &url) {
    // Decided here, whatever the backend: a link from data never starts a program or opens a
    // file of this computer.
    if (!isWebAddress(url) || !m_backend || !m_backend->canOpen(url))
        return false;
    return m_backend->open(url);
}

void UrlOpener::setBackend(std::shared_ptr<ExternalUrlOpener> backend) { m_backend = std::move(backend); }

} // namespace pylo::hub
