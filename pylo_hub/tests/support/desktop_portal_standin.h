#pragma once

#include <optional>

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QObject>
#include <QUuid>

// The desktop portal's settings interface (org.freedesktop.portal.Settings at
// /org/freedesktop/portal/desktop) on the test session's bus, answering its appearance setting
// as the portal does (Read wraps the value twice) and announcing each change with SettingChanged.
// Its bus name is its own, so that no other suite on the bus hears it: hand busName() to the
// program's SystemAppearance.
class DesktopPortalStandin : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    DesktopPortalStandin()
        : m_busName(QStringLiteral("org.pylo.test.portal_") + QUuid::createUuid().toString(QUuid::Id128).left(12)) {
        QDBusConnection bus = QDBusConnection::sessionBus();
        m_registered = bus.registerService(m_busName) &&
                       bus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), this,
                                          QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals);
    }
    ~DesktopPortalStandin() override {
        QDBusConnection bus = QDBusConnection::sessionBus();
        bus.unregisterObject(QStringLiteral("/org/freedesktop/portal/desktop"));
        bus.unregisterService(m_busName);
    }

    bool registered() const { return m_registered; }
    QString busName() const { return m_busName; }
    int reads() const { return m_reads; }

    // 0 no preference, 1 dark, 2 light; none: the setting is not there. Announced when `announce`.
    void setColorScheme(std::optional<uint> value, bool announce = true) {
        m_colorScheme = value;
        if (announce && value)
            emit SettingChanged(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"),
                                QDBusVariant(QVariant::fromValue(*value)));
    }
    // Another setting changes (which the program must not take for the colour scheme).
    void announceOther(const QString &group, const QString &key, uint value) {
        emit SettingChanged(group, key, QDBusVariant(QVariant::fromValue(value)));
    }

public slots:
    QDBusVariant Read(const QString &group, const QString &key) {
        ++m_reads;
        if (group == QLatin1String("org.freedesktop.appearance") && key == QLatin1String("color-scheme") && m_colorScheme)
            return QDBusVariant(QVariant::fromValue(QDBusVariant(QVariant::fromValue(*m_colorScheme))));
        sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                       QStringLiteral("Requested setting not found"));
        return {};
    }

signals:
    void SettingChanged(const QString &group, const QString &key, const QDBusVariant &value);

private:
    QString m_busName;
    bool m_registered = false;
    std::optional<uint> m_colorScheme;
    int m_reads = 0;
};
