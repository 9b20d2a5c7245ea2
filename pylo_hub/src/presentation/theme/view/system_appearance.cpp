/*
 * Decides whether the desktop looks dark by merging two sources into m_dark. Construction takes
 * the palette's answer; start() then installs an event filter on the application and, where a
 * session bus is connected, subscribes to the portal and asks it for the current value. Portal
 * answers pass through takePortalValue(), palette changes through eventFilter(), and both end in
 * update(), which lets a portal preference outrank the palette and emits changed() when the result
 * flips.
 */
#include "presentation/theme/view/system_appearance.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QEvent>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QPalette>

#include "platform/log_channels.h"

namespace pylo::hub {

namespace {

const QLoggingCategory &appearanceLog() { return core::logChannel(QStringLiteral("PYLO_HUB_SYSTEM_APPEARANCE")); }

const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kSettings = QStringLiteral("org.freedesktop.portal.Settings");
const QString kAppearance = QStringLiteral("org.freedesktop.appearance");
const QString kColorScheme = QStringLiteral("color-scheme");

// The portal's Read wraps the value in a variant, older portals twice.
QVariant unwrapped(QVariant value) {
    // Bounded to four layers, so a strangely nested reply cannot keep the loop busy; a plain value
    // passes through untouched.
    for (int i = 0; i < 4 && value.metaType() == QMetaType::fromType<QDBusVariant>(); ++i)
        value = value.value<QDBusVariant>().variant();
    return value;
}

} // namespace

SystemAppearance::SystemAppearance(QObject *parent) : SystemAppearance(Options{}, parent) {}

// m_dark copies m_paletteDark, so m_paletteDark has to stay declared before it in the class.
SystemAppearance::SystemAppearance(Options options, QObject *parent)
    : QObject(parent), m_options(std::move(options)), m_paletteDark(paletteIsDark()), m_dark(m_paletteDark) {}

SystemAppearance::~SystemAppearance() {
    if (QCoreApplication *app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

bool SystemAppearance::paletteIsDark() {
    // Without a GUI application there is no palette to ask, and the answer is light.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return false;
    const QPalette palette = QGuiApplication::palette();
    // A window of #202020 (lightness 32) under white text (255) counts as dark; equal lightness
    // counts as light.
    return palette.color(QPalette::Window).lightness() < palette.color(QPalette::WindowText).lightness();
}

bool SystemAppearance::isDark() const { return m_dark; }

void SystemAppearance::start() {
    if (m_started)
        return;
    m_started = true;
    if (QCoreApplication *app = QCoreApplication::instance())
        app->installEventFilter(this);
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Without a session bus the filter installed above still follows the palette.
    if (!bus.isConnected())
        return;
    // Heard before it is asked: a change between the question and its answer is not lost.
    bus.connect(m_options.portalService, kPortalPath, kSettings, QStringLiteral("SettingChanged"), this,
                SLOT(onSettingChanged(QString, QString, QDBusVariant)));
    QDBusMessage read =
        QDBusMessage::createMethodCall(m_options.portalService, kPortalPath, kSettings, QStringLiteral("Read"));
    read << kAppearance << kColorScheme;
    // No portal is activated for this: a desktop without one answers at once that there is none.
    read.setAutoStartService(false);
    // Waits at most 5000 ms. The watcher is a child of this object, so an answer arriving after
    // destruction finds no callback to run.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(read, 5000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *call) {
        call->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *call;
        if (reply.isError()) {
            qCDebug(appearanceLog).noquote() << "No colour scheme from the desktop portal:" << reply.error().message();
            return;
        }
        // The portal may have told a change before this answer came back (its answer was taken
        // before the change): the change is the newer word.
        if (m_changeHeard)
            return;
        takePortalValue(QVariant::fromValue(reply.value()));
    });
}

void SystemAppearance::onSettingChanged(const QString &group, const QString &key, const QDBusVariant &value) {
    if (group != kAppearance || key != kColorScheme)
        return;
    m_changeHeard = true;
    takePortalValue(QVariant::fromValue(value));
}

void SystemAppearance::takePortalValue(const QVariant &value) {
    const QVariant scheme = unwrapped(value);
    bool ok = false;
    // 1 gives dark and 2 gives light. A 0, any other number or a value that does not convert
    // clears the preference, which hands the decision back to the palette.
    const uint preference = scheme.toUInt(&ok);
    if (ok && preference == 1)
        m_portalPrefersDark = true;
    else if (ok && preference == 2)
        m_portalPrefersDark = false;
    else
        m_portalPrefersDark.reset();
    update();
}

bool SystemAppearance::eventFilter(QObject *watched, QEvent *event) {
    // A filter on the application also sees events bound for other objects, so those are passed
    // over here.
    if (watched == QCoreApplication::instance() &&
        (event->type() == QEvent::ApplicationPaletteChange || event->type() == QEvent::ThemeChange)) {
        m_paletteDark = paletteIsDark();
        update();
    }
    return QObject::eventFilter(watched, event);
}

void SystemAppearance::update() {
    // With the portal preferring dark, a palette turning from light to dark changes m_paletteDark
    // but not the result, and no signal goes out.
    const bool dark = m_portalPrefersDark.value_or(m_paletteDark);
    if (dark == m_dark)
        return;
    m_dark = dark;
    qCInfo(appearanceLog).noquote() << "The desktop's look is now" << (dark ? "dark" : "light");
    emit changed();
}

} // namespace pylo::hub
