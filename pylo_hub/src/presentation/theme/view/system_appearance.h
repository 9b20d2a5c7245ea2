#pragma once

#include <optional>

#include <QDBusVariant>
#include <QObject>
#include <QString>

namespace pylo::hub {

// Whether the desktop shows a dark look, kept current while the program runs, for the "system"
// theme mode. Qt 6.4 has no colour-scheme hint of its own, so two sources are heard:
// - the desktop portal's appearance setting (org.freedesktop.portal.Settings, namespace
//   "org.freedesktop.appearance", key "color-scheme": 1 prefers dark, 2 prefers light, 0 says
//   nothing), read when started and followed through its SettingChanged signal;
// - the application palette of the platform theme (a window colour darker than its text is a
//   dark look), followed through the palette and theme change events, where the portal says
//   nothing or is not there.
// The portal is asked without waiting: until it answers, the palette decides.
class SystemAppearance : public QObject {
    Q_OBJECT

public:
    struct Options {
        // The portal's bus name on the session bus; the interface and object path are the portal's.
        QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
    };

    explicit SystemAppearance(QObject *parent = nullptr);
    explicit SystemAppearance(Options options, QObject *parent = nullptr);
    ~SystemAppearance() override;

    // Asks the portal and starts following it and the palette. Once; later calls do nothing.
    void start();
    bool isDark() const;

    // The palette's own answer, without the portal.
    static bool paletteIsDark();

signals:
    // isDark() has changed.
    void changed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void onSettingChanged(const QString &group, const QString &key, const QDBusVariant &value);

private:
    void takePortalValue(const QVariant &value);
    void update();

    Options m_options;
    bool m_started = false;
    // What the portal prefers: true dark, false light, none when it says nothing.
    std::optional<bool> m_portalPrefersDark;
    // A change announced after the question was asked: the question's answer is no newer.
    bool m_changeHeard = false;
    bool m_paletteDark = false;
    bool m_dark = false;
};

} // namespace pylo::hub
