#pragma once

#include <memory>

#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace pylo::hub {

// Hands an address to the user's default browser. Suites hand in one that records instead.
class ExternalUrlOpener {
public:
    virtual ~ExternalUrlOpener() = default;
    virtual bool canOpen(const QUrl &url) const = 0;
    virtual bool open(const QUrl &url) = 0;
};

// The desktop's browser. Only web addresses (http or https, with a host) are handed on: a
// link must never start a program or open a file of this computer.
class DesktopUrlOpener final : public ExternalUrlOpener {
public:
    bool canOpen(const QUrl &url) const override;
    bool open(const QUrl &url) override;
};

// How views open links outside the window. In QML:
//
//     onTapped: UrlOpener.open(viewModel.siteUrl)
//
// The answer is false when the address was refused (not a web address) or the desktop could
// not open it; pages that do not report that may ignore it. Each QML engine has its own
// instance, backed by the desktop's browser; a suite replaces the backend with one that
// records (see tests/support/page_test_support.h).
class UrlOpener : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit UrlOpener(QObject *parent = nullptr);

    Q_INVOKABLE bool open(const QUrl &url);
    // Text from a view model or a server: read leniently, then checked like any other address.
    Q_INVOKABLE bool openText(const QString &address) { return open(QUrl(address.trimmed())); }

    void setBackend(std::shared_ptr<ExternalUrlOpener> backend);

private:
    std::shared_ptr<ExternalUrlOpener> m_backend;
};

} // namespace pylo::hub
