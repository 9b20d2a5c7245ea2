#pragma once

#include <memory>

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include "presentation/qml/qml_singletons.h"
#include "presentation/theme/bloc/theme_state.h"
#include "presentation/theme/view/theme_values.h"
#include "theme/app_theme.h"

namespace pylo::hub {

class SystemAppearance;
class ThemeBloc;

// The theme every view binds to (the QML singleton Theme): the colour roles, the application's
// own values, the card style, shadows and the text scale of the current look. One instance,
// made by the composition root; every property changes with themeChanged.
class ThemeProvider : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isDark READ isDark NOTIFY themeChanged)
    Q_PROPERTY(pylo::hub::ThemeColors colors READ colors NOTIFY themeChanged)
    Q_PROPERTY(pylo::hub::ThemeExtensionValues ext READ ext NOTIFY themeChanged)
    Q_PROPERTY(QString fontFamily READ fontFamily NOTIFY themeChanged)
    Q_PROPERTY(double fontScale READ fontScale NOTIFY fontScaleChanged)
    Q_PROPERTY(QColor pageBackground READ pageBackground NOTIFY themeChanged)
    Q_PROPERTY(QColor cardColor READ cardColor NOTIFY themeChanged)
    Q_PROPERTY(double cardRadius READ cardRadius NOTIFY themeChanged)
    Q_PROPERTY(QColor cardBorderColor READ cardBorderColor NOTIFY themeChanged)
    // The card shadow for the current brightness.
    Q_PROPERTY(pylo::hub::ThemeShadow cardShadow READ cardShadow NOTIFY themeChanged)

public:
    explicit ThemeProvider(QObject *parent = nullptr);
    ~ThemeProvider() override;

    // The theme that a state of the interface preferences asks for: a custom theme decides its
    // own brightness; otherwise the mode does, the system's brightness standing in for "system".
    static core::ThemeData assemble(const ThemeState &state, bool systemIsDark);
    // Whether the desktop currently shows a dark look: the system appearance it was given, else
    // the application palette.
    bool systemIsDark() const;
    // The desktop's look that "system" follows from now on (not owned; it outlives this).
    void setSystemAppearance(SystemAppearance *system);
    SystemAppearance *systemAppearance() const;

    // Follows the holder's state from now on (and applies the current one).
    void follow(const std::shared_ptr<ThemeBloc> &bloc);
    void setTheme(const core::ThemeData &theme);
    void setFontScale(double scale);
    const core::ThemeData &theme() const { return m_theme; }

    bool isDark() const { return m_theme.isDark(); }
    ThemeColors colors() const { return m_colors; }
    ThemeExtensionValues ext() const { return m_ext; }
    QString fontFamily() const { return m_theme.fontFamily; }
    double fontScale() const { return m_fontScale; }
    QColor pageBackground() const { return toQColor(m_theme.pageBackground); }
    QColor cardColor() const { return toQColor(m_theme.card.color); }
    double cardRadius() const { return m_theme.card.radius; }
    QColor cardBorderColor() const { return toQColor(m_theme.card.borderColor); }
    ThemeShadow cardShadow() const;

    // name: "basic", "subtle", "elevated", "glass" or "floating"; any other name gives basic.
    Q_INVOKABLE pylo::hub::ThemeShadow shadow(const QString &name) const;
    // The colour with its alpha replaced by opacity (0 to 1), as the views' tables give colours.
    Q_INVOKABLE QColor withOpacity(const QColor &color, double opacity) const;
    Q_INVOKABLE pylo::hub::ThemeShadow primaryGlow(const QColor &color, double blurRadius, double opacity,
                                                   double offsetX = 0, double offsetY = 4, double spreadRadius = 0) const;

signals:
    void themeChanged();
    void fontScaleChanged();

private:
    void applyState(const ThemeState &state);

    core::ThemeData m_theme;
    ThemeColors m_colors;
    ThemeExtensionValues m_ext;
    double m_fontScale = 1.0;
    std::weak_ptr<ThemeBloc> m_bloc;
    QMetaObject::Connection m_blocConnection;
    QPointer<SystemAppearance> m_system;
    QMetaObject::Connection m_systemConnection;
};

// Theme in QML: the instance the composition root provided.
struct ThemeSingleton {
    Q_GADGET
    QML_FOREIGN(pylo::hub::ThemeProvider)
    QML_NAMED_ELEMENT(Theme)
    QML_SINGLETON

public:
    static ThemeProvider *create(QQmlEngine *engine, QJSEngine *js) {
        return QmlSingleton<ThemeProvider>::create(engine, js);
    }
};

} // namespace pylo::hub
