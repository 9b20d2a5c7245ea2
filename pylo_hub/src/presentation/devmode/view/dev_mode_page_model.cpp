/*
 * Combines the bloc's state with the add-on id held here to decide which body the page shows. A
 * state change, a new bloc and an opened or closed file view all lead to refreshBody(), which
 * signals when the result differs from the cached m_bodyKind. The same id decides whether the
 * route entry refuses its pop, and a refused pop comes back through handleBack().
 */
#include "presentation/devmode/view/dev_mode_page_model.h"

#include <QFile>

#include "presentation/router/route_table.h"

namespace pylo::hub {

DevModePageModel::DevModePageModel(QObject *parent) : QObject(parent) { m_bodyKind = bodyKind(); }

void DevModePageModel::setBloc(DevModeBloc *bloc) {
    if (m_bloc == bloc)
        return;
    // Without this the former bloc would go on triggering refreshBody() here after it was
    // replaced.
    if (m_stateWatch)
        disconnect(m_stateWatch);
    m_bloc = bloc;
    if (m_bloc)
        m_stateWatch = connect(m_bloc, &core::StateHolderBase::stateChanged, this, &DevModePageModel::refreshBody);
    emit blocChanged();
    refreshBody();
}

void DevModePageModel::setRouteEntry(RouteEntry *entry) {
    if (m_entry == entry)
        return;
    if (m_popWatch)
        disconnect(m_popWatch);
    // The entry being let go must not keep refusing pops, since this page no longer listens to it.
    if (m_entry)
        m_entry->setRefusesPop(false);
    m_entry = entry;
    if (m_entry) {
        // A file view may already be open when the entry arrives, so the flag is taken from the
        // current state.
        m_entry->setRefusesPop(fileViewOpen());
        m_popWatch = connect(m_entry, &RouteEntry::popRefused, this, [this] { handleBack(); });
    }
    emit routeEntryChanged();
}

QUrl DevModePageModel::timeTravelCardUrl() {
    static const QString file = QStringLiteral("qml/timetravel/TimeTravelCard.qml");
    const QString url = pageUrl(file);
    // The views are compiled into the program's resources: the card is there or it is not.
    return QFile::exists(QStringLiteral(":/Pylo/Hub/") + file) ? QUrl(url) : QUrl();
}

QString DevModePageModel::title() const { return fileViewOpen() ? QStringLiteral("Файлы: ") + m_openAddonName : kTitle; }

DevModePageModel::BodyKind DevModePageModel::bodyKindOf(DevModeBloc::StateKind stateKind, bool fileViewOpen, bool hasList) {
    using State = DevModeBloc::StateKind;
    // The file view is decided first. Right after openFiles() the bloc may still be in Addons, and
    // that reads as Loading, not List.
    if (fileViewOpen)
        return stateKind == State::Files ? BodyKind::Files : BodyKind::Loading;
    if (stateKind == State::Initial || stateKind == State::Loading)
        return BodyKind::Loading;
    // A list loaded earlier outlasts later states: an Error or a leftover Files state still shows
    // List, so Error below is reached only without one.
    if (stateKind == State::Addons || hasList)
        return BodyKind::List;
    if (stateKind == State::Error)
        return BodyKind::Error;
    return BodyKind::Empty;
}

DevModePageModel::BodyKind DevModePageModel::bodyKind() const {
    if (!m_bloc)
        return BodyKind::Loading;
    return bodyKindOf(m_bloc->stateKind(), fileViewOpen(), m_bloc->hasList());
}

void DevModePageModel::refreshBody() {
    const BodyKind next = bodyKind();
    if (next == m_bodyKind)
        return;
    m_bodyKind = next;
    emit bodyKindChanged();
}

void DevModePageModel::setOpenAddon(const QString &id, const QString &name) {
    if (m_openAddonId == id && m_openAddonName == name)
        return;
    m_openAddonId = id;
    m_openAddonName = name;
    // The entry is brought into line before the signal, so listeners already find the pop rule
    // matching the new id.
    if (m_entry)
        m_entry->setRefusesPop(fileViewOpen());
    emit openAddonChanged();
    refreshBody();
}

void DevModePageModel::openFiles(const QString &addonId, const QString &addonName) {
    // An add-on without an id has no files to ask for, and an empty id would read as "no file
    // view open".
    if (addonId.isEmpty() || !m_bloc)
        return;
    // The id is set before the load starts, so the states that follow are judged with the file
    // view open.
    setOpenAddon(addonId, addonName);
    m_bloc->loadFiles(addonId);
}

bool DevModePageModel::handleBack() {
    if (!fileViewOpen())
        return false;
    setOpenAddon(QString(), QString());
    if (m_bloc)
        m_bloc->loadAddons();
    return true;
}

QString DevModePageModel::nameError(const QString &name) const {
    return name.trimmed().isEmpty() ? kNameMissing : QString();
}

QString DevModePageModel::slugError(const QString &slug) const {
    return slug.trimmed().isEmpty() ? kSlugMissing : QString();
}

bool DevModePageModel::saveManifest(const QString &id, const QString &name, const QString &slug, const QString &version,
                                    const QString &description, const QString &iconUrl) {
    // Only name and slug are checked. Text of blanks alone counts as missing, and without a bloc
    // the answer is false as well.
    if (!nameError(name).isEmpty() || !slugError(slug).isEmpty() || !m_bloc)
        return false;
    m_bloc->saveAddon(id.trimmed(), name.trimmed(), slug.trimmed(), version.trimmed(), description.trimmed(),
                      iconUrl.trimmed());
    return true;
}

} // namespace pylo::hub
