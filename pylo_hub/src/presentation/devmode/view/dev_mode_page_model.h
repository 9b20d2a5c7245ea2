#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QtQmlIntegration>

#include "presentation/devmode/bloc/dev_mode_bloc.h"
#include "presentation/router/route_entry.h"

namespace pylo::hub {

// What the developer cabinet shows around its state holder: the list view or the file view of
// one add-on, the body for the current state, the title, the manifest editor's checks, and the
// back handling: while a file view is open the page refuses its route's pop, and a back request
// closes the file view and reloads the list instead.
class DevModePageModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(pylo::hub::DevModeBloc *bloc READ bloc WRITE setBloc NOTIFY blocChanged)
    // The page's entry on the router's stack; its pop is refused while a file view is open.
    Q_PROPERTY(pylo::hub::RouteEntry *routeEntry READ routeEntry WRITE setRouteEntry NOTIFY routeEntryChanged)
    Q_PROPERTY(bool fileViewOpen READ fileViewOpen NOTIFY openAddonChanged)
    Q_PROPERTY(QString openAddonId READ openAddonId NOTIFY openAddonChanged)
    Q_PROPERTY(QString openAddonName READ openAddonName NOTIFY openAddonChanged)
    // "Кабинет разработчика", or "Файлы: " and the add-on's name in the file view.
    Q_PROPERTY(QString title READ title NOTIFY openAddonChanged)
    // Loading, List, Files, Error (a failure before any list: the message and a retry) or Empty.
    Q_PROPERTY(BodyKind bodyKind READ bodyKind NOTIFY bodyKindChanged)
    // The time-travel card shown at the top of the list, or empty while the program has none.
    Q_PROPERTY(QUrl timeTravelCardUrl READ timeTravelCardUrl CONSTANT)

public:
    enum class BodyKind { Loading, List, Files, Error, Empty };
    Q_ENUM(BodyKind)

    static inline const QString kTitle = QStringLiteral("Кабинет разработчика");
    static inline const QString kNameMissing = QStringLiteral("Укажите название");
    static inline const QString kSlugMissing = QStringLiteral("Укажите slug");

    explicit DevModePageModel(QObject *parent = nullptr);

    DevModeBloc *bloc() const { return m_bloc; }
    void setBloc(DevModeBloc *bloc);
    RouteEntry *routeEntry() const { return m_entry; }
    void setRouteEntry(RouteEntry *entry);
    bool fileViewOpen() const { return !m_openAddonId.isEmpty(); }
    QString openAddonId() const { return m_openAddonId; }
    QString openAddonName() const { return m_openAddonName; }
    QString title() const;
    BodyKind bodyKind() const;
    static QUrl timeTravelCardUrl();

    // The body for a state kind of DevModeBloc, with or without an open file view, and whether
    // a list was loaded before.
    static BodyKind bodyKindOf(DevModeBloc::StateKind stateKind, bool fileViewOpen, bool hasList);

    // Opens the file view of the add-on and asks for its files.
    Q_INVOKABLE void openFiles(const QString &addonId, const QString &addonName);
    // A back request: closes an open file view and reloads the list (true), or does nothing and
    // leaves the page to the router (false).
    Q_INVOKABLE bool handleBack();

    // The manifest editor's checks: the text under the field, or "" when it passes.
    Q_INVOKABLE QString nameError(const QString &name) const;
    Q_INVOKABLE QString slugError(const QString &slug) const;
    // Adds the save of the manifest, every text trimmed; `id` empty for a new add-on. Nothing
    // is sent, and false answered, while a check fails.
    Q_INVOKABLE bool saveManifest(const QString &id, const QString &name, const QString &slug, const QString &version,
                                  const QString &description, const QString &iconUrl);

signals:
    void blocChanged();
    void routeEntryChanged();
    void openAddonChanged();
    void bodyKindChanged();

private:
    void setOpenAddon(const QString &id, const QString &name);
    void refreshBody();

    QPointer<DevModeBloc> m_bloc;
    QPointer<RouteEntry> m_entry;
    QMetaObject::Connection m_stateWatch;
    QMetaObject::Connection m_popWatch;
    QString m_openAddonId;
    QString m_openAddonName;
    BodyKind m_bodyKind = BodyKind::Loading;
};

} // namespace pylo::hub
