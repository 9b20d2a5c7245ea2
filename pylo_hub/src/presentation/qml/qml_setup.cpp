#include "presentation/qml/qml_setup.h"

#include <QFont>
#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QQmlEngine>
#include <QQmlNetworkAccessManagerFactory>
#include <QQuickStyle>

#include "platform/log_channels.h"
#include "presentation/qml/qml_singletons.h"
#include "presentation/widgets/image_loader.h"
#include "presentation/widgets/network_image_provider.h"
#include "presentation/widgets/web_address.h"
#include "theme/app_theme.h"

namespace pylo::hub {

const QLoggingCategory &qmlLog() { return core::logChannel(QStringLiteral("PYLO_HUB_QML")); }

namespace {

// The engine's own manager fetches nothing from the network: every remote picture comes through
// the ImageLoader, with its disk cache and its limits. A plain Image bound to a web address
// fails (its view shows its fallback) and says so once on the loader's channel.
class NoNetworkManager final : public QNetworkAccessManager {
public:
    using QNetworkAccessManager::QNetworkAccessManager;

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request, QIODevice *data) override {
        const QString scheme = request.url().scheme().toLower();
        if (scheme == QLatin1String("qrc") || scheme == QLatin1String("file") || scheme == QLatin1String("data"))
            return QNetworkAccessManager::createRequest(op, request, data);
        qCInfo(imagesLog()).noquote() << "The views' engine does not fetch" << addressForLog(request.url());
        // A scheme no manager speaks: the reply fails at once with ProtocolUnknownError.
        QNetworkRequest refused(request);
        refused.setUrl(QUrl(QStringLiteral("refused:")));
        return QNetworkAccessManager::createRequest(op, refused, nullptr);
    }
};

class NoNetworkFactory final : public QQmlNetworkAccessManagerFactory {
public:
    QNetworkAccessManager *create(QObject *parent) override { return new NoNetworkManager(parent); }
};

} // namespace

void prepareQmlEngine(QQmlEngine &engine) {
    // Stateless, so one for every engine and thread; the engine does not own it.
    static NoNetworkFactory noNetwork;
    engine.setNetworkAccessManagerFactory(&noNetwork);
    engine.addImportPath(QStringLiteral("qrc:/"));
    // The engine owns the provider; pictures in rich text reach the shared loader through it.
    engine.addImageProvider(QLatin1String(NetworkImageProvider::kName), new NetworkImageProvider);
}

void applyApplicationLook() {
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    QFont font(core::kThemeFontFamily);
    font.setStyleHint(QFont::SansSerif);
    QGuiApplication::setFont(font);
}

} // namespace pylo::hub
