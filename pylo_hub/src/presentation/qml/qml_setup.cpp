#include "presentation/qml/qml_setup.h"

#include <QFont>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickStyle>

#include "theme/app_theme.h"

namespace pylo::hub {

void prepareQmlEngine(QQmlEngine &engine) { engine.addImportPath(QStringLiteral("qrc:/")); }

void applyApplicationLook() {
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    QFont font(core::kThemeFontFamily);
    font.setStyleHint(QFont::SansSerif);
    QGuiApplication::setFont(font);
}

} // namespace pylo::hub
