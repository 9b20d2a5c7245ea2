/*
 * Keeps the entries of a navigation stack and settles each one once. An entry collects waiters
 * until complete() or its destructor sets m_completed. Pushing makes the entry a child of the
 * model; takeTop() and truncate() remove its row but leave it uncompleted and still parented
 * there.
 */
#include "presentation/router/route_entry.h"

namespace pylo::hub {

RouteEntry::RouteEntry(Kind kind, QString location, QString pattern, QString pageUrl, RouteArguments arguments,
                       QObject *parent)
    : QObject(parent), m_kind(kind), m_location(std::move(location)), m_pattern(std::move(pattern)),
      m_pageUrl(std::move(pageUrl)), m_arguments(std::move(arguments)) {}

RouteEntry::~RouteEntry() {
    // Whoever waits in C++ learns the page is gone; views are not told, their engine may be gone.
    if (!m_completed) {
        m_completed = true;
        for (const auto &waiter : std::exchange(m_waiters, {}))
            waiter(QVariant());
    }
}

void RouteEntry::setRefusesPop(bool refuses) {
    if (m_refusesPop == refuses)
        return;
    m_refusesPop = refuses;
    emit refusesPopChanged();
}

void RouteEntry::onCompleted(std::function<void(const QVariant &)> callback) {
    // The result is not stored, so a callback registered after completion runs at once with an
    // empty QVariant.
    if (m_completed) {
        callback(QVariant());
        return;
    }
    m_waiters.push_back(std::move(callback));
}

void RouteEntry::complete(const QVariant &result) {
    if (m_completed)
        return;
    // Set before the waiters run: one that calls complete() again returns early, and one that
    // calls onCompleted() is answered at once instead of joining the list.
    m_completed = true;
    for (const auto &waiter : std::exchange(m_waiters, {}))
        waiter(result);
    emit completed(result);
}

RouteStackModel::RouteStackModel(QObject *parent) : QAbstractListModel(parent) {}

RouteStackModel::~RouteStackModel() = default;

int RouteStackModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : count(); }

QVariant RouteStackModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= count())
        return {};
    RouteEntry *entry = m_entries[static_cast<std::size_t>(index.row())];
    switch (role) {
    case EntryRole:
        return QVariant::fromValue(entry);
    case LocationRole:
    case Qt::DisplayRole:
        return entry->location();
    default:
        return {};
    }
}

QHash<int, QByteArray> RouteStackModel::roleNames() const { return {{EntryRole, "entry"}, {LocationRole, "location"}}; }

RouteEntry *RouteStackModel::at(int index) const {
    return index >= 0 && index < count() ? m_entries[static_cast<std::size_t>(index)] : nullptr;
}

void RouteStackModel::push(RouteEntry *entry) {
    entry->setParent(this);
    beginInsertRows(QModelIndex(), count(), count());
    m_entries.push_back(entry);
    endInsertRows();
    emit countChanged();
}

RouteEntry *RouteStackModel::takeTop() {
    if (m_entries.empty())
        return nullptr;
    // The stack is not empty here, so exactly one entry comes back and front() is valid.
    auto taken = truncate(count() - 1);
    return taken.front();
}

std::vector<RouteEntry *> RouteStackModel::truncate(int depth) {
    std::vector<RouteEntry *> taken;
    if (depth < 0)
        depth = 0;
    // Nothing lies above depth, and beginRemoveRows() must not be given an empty range;
    // countChanged stays silent too.
    if (depth >= count())
        return taken;
    // With four entries and depth 1, rows 1 to 3 are announced and the entries come back in the
    // order 3, 2, 1.
    beginRemoveRows(QModelIndex(), depth, count() - 1);
    while (count() > depth) {
        taken.push_back(m_entries.back());
        m_entries.pop_back();
    }
    endRemoveRows();
    emit countChanged();
    return taken;
}

} // namespace pylo::hub
