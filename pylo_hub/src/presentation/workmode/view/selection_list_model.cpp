/*
 * Turns the owner's items, search text, favourite keys and settings into a flat list of header and
 * item rows. A setter that sees a real change stores the value, emits its signal and calls
 * rebuild(), which takes a new row list from buildEntries() and tells the views what changed. Rows
 * hold indexes into the items and not copies, so data() and itemAt() look the map up at the time
 * of the call. Stars work on the local copy of the favourite keys, which toggleFavorite() edits
 * and reopen() restores.
 */
#include "presentation/workmode/view/selection_list_model.h"

namespace pylo::hub {

namespace {

// A missing field gives an empty string, so an item map may leave out what it does not use.
QString textOf(const QVariantMap &item, const char *field) { return item.value(QString::fromLatin1(field)).toString(); }

} // namespace

SelectionListModel::SelectionListModel(QObject *parent) : QAbstractListModel(parent) {}

// The list is flat: a valid parent is a row, and rows have no children.
int SelectionListModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_entries.size()); }

QHash<int, QByteArray> SelectionListModel::roleNames() const {
    return {{KindRole, "kind"},           {TitleRole, "title"},       {SubtitleRole, "subtitle"},
            {IconRole, "icon"},           {PhotoUrlRole, "photoUrl"}, {KeyRole, "key"},
            {ValueRole, "value"},         {SelectedRole, "selected"}, {FavoriteRole, "favorite"},
            {StarShownRole, "starShown"}, {PositionRole, "position"}};
}

// Answers from the row entry and the current item map. Selection and stars are worked out on each
// call and not stored in the row, so a change in them needs no new rows.
QVariant SelectionListModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= m_entries.size())
        return {};
    const Entry &entry = m_entries.at(index.row());
    if (entry.header) {
        switch (role) {
        case KindRole:
            return QVariant::fromValue(RowKind::Header);
        case TitleRole:
            return entry.text;
        case SelectedRole:
        case FavoriteRole:
        case StarShownRole:
            return false;
        case PositionRole:
            return -1;
        // A header answers the item texts with an empty string, so a delegate that reads them gets
        // a string on both kinds of row.
        default:
            return QString();
        }
    }
    const QVariantMap it = item(entry.source);
    const QString key = textOf(it, "key");
    switch (role) {
    case KindRole:
        return QVariant::fromValue(RowKind::Item);
    case TitleRole:
        return textOf(it, "title");
    // A blank subtitle is no subtitle.
    case SubtitleRole:
        // Trimming is for the test alone: a subtitle with text in it keeps its outer blanks.
        return textOf(it, "subtitle").trimmed().isEmpty() ? QString() : textOf(it, "subtitle");
    case IconRole:
        return textOf(it, "icon");
    case PhotoUrlRole:
        return textOf(it, "photoUrl").trimmed();
    case KeyRole:
        return key;
    case ValueRole:
        return textOf(it, "value");
    case SelectedRole:
        // Compared by index and not by value, so of two items with the same value just the first
        // is marked.
        return entry.source == selectedSource();
    case FavoriteRole:
        return m_favoritesEnabled && !key.isEmpty() && m_localFavorites.contains(key);
    case StarShownRole:
        return m_favoritesEnabled && m_starsEnabled && !key.isEmpty();
    case PositionRole:
        return entry.position;
    default:
        return {};
    }
}

// An empty selected value means no selection; without this test an item with an empty value would
// be marked as selected.
int SelectionListModel::selectedSource() const {
    if (m_selectedValue.isEmpty())
        return -1;
    for (int i = 0; i < m_items.size(); ++i)
        if (textOf(item(i), "value") == m_selectedValue)
            return i;
    return -1;
}

// Filters the items, splits the matches into favourites and the rest, then lays them out with
// headers. Both parts keep the order of the items, not that of the favourite keys. With five items
// of which two are favourites the rows are header, 0, 1, header, 2, 3, 4: seven rows, with
// positions running on across the second header.
QList<SelectionListModel::Entry> SelectionListModel::buildEntries() const {
    // The query is used as typed: blanks count.
    const QString needle = m_query.toLower();
    QList<int> matching;
    for (int i = 0; i < m_items.size(); ++i) {
        const QVariantMap it = item(i);
        if (needle.isEmpty() || textOf(it, "title").toLower().contains(needle) ||
            textOf(it, "subtitle").toLower().contains(needle))
            matching.append(i);
    }
    QList<int> favorites;
    QList<int> rest;
    // While a search text is set the matches stay in one list without headers.
    const bool withFavorites = m_favoritesEnabled && !m_localFavorites.isEmpty() && m_query.isEmpty();
    for (int i : matching) {
        const QString key = textOf(item(i), "key");
        if (withFavorites && !key.isEmpty() && m_localFavorites.contains(key))
            favorites.append(i);
        else
            rest.append(i);
    }
    QList<Entry> entries;
    int position = 0;
    if (!favorites.isEmpty()) {
        entries.append(Entry{true, kFavoritesHeader, -1, -1});
        for (int i : favorites)
            entries.append(Entry{false, {}, i, position++});
    }
    if (!rest.isEmpty()) {
        // The second header needs a first section to stand apart from, so a list without
        // favourites has no headers.
        if (!favorites.isEmpty())
            entries.append(Entry{true, kAllHeader, -1, -1});
        for (int i : rest)
            entries.append(Entry{false, {}, i, position++});
    }
    return entries;
}

// Must run after any change to what buildEntries() or data() reads. A reset makes views drop their
// rows, so it is kept for a list whose entries really differ.
void SelectionListModel::rebuild() {
    QList<Entry> next = buildEntries();
    if (next == m_entries) {
        // The same rows: only what they show may differ (the stars, the selected row), and
        // the views keep their rows, so nothing slides in again.
        if (!m_entries.isEmpty())
            emit dataChanged(index(0), index(int(m_entries.size()) - 1));
    } else {
        beginResetModel();
        m_entries = std::move(next);
        endResetModel();
    }
    // Sent in both cases, since localFavorites and count notify through it and the keys can change
    // while the rows stay equal.
    emit entriesChanged();
}

void SelectionListModel::setItems(const QVariantList &items) {
    if (items == m_items)
        return;
    m_items = items;
    // At this point the old rows still index the new items. item() reads through value(), so an
    // index past the end of a shorter list gives an empty map until rebuild() has run.
    emit itemsChanged();
    rebuild();
}

void SelectionListModel::setQuery(const QString &query) {
    if (query == m_query)
        return;
    m_query = query;
    emit queryChanged();
    rebuild();
}

void SelectionListModel::setFavoriteKeys(const QStringList &keys) {
    // Compared with the owner's last keys, not with the local copy: setting the same keys again
    // leaves local star changes in place.
    if (keys == m_favoriteKeys)
        return;
    m_favoriteKeys = keys;
    m_localFavorites = keys;
    emit favoriteKeysChanged();
    rebuild();
}

void SelectionListModel::setFavoritesEnabled(bool enabled) {
    if (enabled == m_favoritesEnabled)
        return;
    m_favoritesEnabled = enabled;
    emit settingsChanged();
    rebuild();
}

void SelectionListModel::setStarsEnabled(bool enabled) {
    if (enabled == m_starsEnabled)
        return;
    m_starsEnabled = enabled;
    emit settingsChanged();
    rebuild();
}

void SelectionListModel::setSelectedValue(const QString &value) {
    if (value == m_selectedValue)
        return;
    m_selectedValue = value;
    emit settingsChanged();
    rebuild();
}

void SelectionListModel::toggleFavorite(int row) {
    if (row < 0 || row >= m_entries.size() || m_entries.at(row).header || !m_favoritesEnabled || !m_starsEnabled)
        return;
    // The item and key are copied before rebuild(), because the row number may mean another row
    // afterwards.
    const QVariantMap it = item(m_entries.at(row).source);
    const QString key = textOf(it, "key");
    if (key.isEmpty())
        return;
    if (m_localFavorites.contains(key))
        m_localFavorites.removeAll(key);
    else
        m_localFavorites.append(key);
    rebuild();
    // Emitted last, so a slot that answers by setting favoriteKeys finds the rows already rebuilt.
    emit favoriteToggled(key, it);
}

void SelectionListModel::reopen() {
    m_localFavorites = m_favoriteKeys;
    if (!m_query.isEmpty()) {
        m_query.clear();
        emit queryChanged();
    }
    // Needed even when the query was empty already, because the local favourites may have been
    // replaced just above.
    rebuild();
}

QVariantMap SelectionListModel::itemAt(int row) const {
    if (row < 0 || row >= m_entries.size() || m_entries.at(row).header)
        return {};
    return item(m_entries.at(row).source);
}

} // namespace pylo::hub
