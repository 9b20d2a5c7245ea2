#include "presentation/qml/qml_setup.h"

#include <QFont>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickStyle>

#include "presentation/widgets/network_image_provider.h"
#include "theme/app_theme.h"

namespace pylo::hub {

void prepareQmlEngine(QQmlEngine &engine) {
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
