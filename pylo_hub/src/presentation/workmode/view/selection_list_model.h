#pragma once

#include <QAbstractListModel>
#include <QStringList>
#include <QVariantList>
#include <QtQmlIntegration>

namespace pylo::hub {

// The rows of the selection sheet: the items that match the search text, with the favourites
// in a section of their own above the rest while no search text is entered.
//
// Each item is a map: "title" (shown and searched), "subtitle" (searched too, shown when not
// blank), "icon" (an icon name), "photoUrl" (the leading picture), "key" (its favourite key,
// empty for an item that cannot be a favourite) and "value" (what picking it chooses; the
// selected item is the first whose value equals selectedValue).
//
// The sheet keeps its own copy of the favourite keys: a star changes the copy at once and asks
// the owner, through favoriteToggled, to store it; a new favoriteKeys set from the owner
// replaces the copy.
class SelectionListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList items READ items WRITE setItems NOTIFY itemsChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(QStringList favoriteKeys READ favoriteKeys WRITE setFavoriteKeys NOTIFY favoriteKeysChanged)
    // Whether items have favourite keys at all, and whether their stars are offered.
    Q_PROPERTY(bool favoritesEnabled READ favoritesEnabled WRITE setFavoritesEnabled NOTIFY settingsChanged)
    Q_PROPERTY(bool starsEnabled READ starsEnabled WRITE setStarsEnabled NOTIFY settingsChanged)
    Q_PROPERTY(QString selectedValue READ selectedValue WRITE setSelectedValue NOTIFY settingsChanged)
    Q_PROPERTY(QStringList localFavorites READ localFavorites NOTIFY entriesChanged)
    Q_PROPERTY(int count READ rowCount NOTIFY entriesChanged)

public:
    enum Role {
        KindRole = Qt::UserRole + 1, // a RowKind
        TitleRole,
        SubtitleRole,
        IconRole,
        PhotoUrlRole,
        KeyRole,
        ValueRole,
        SelectedRole,
        FavoriteRole,
        StarShownRole,
        PositionRole, // place among the item rows, headers not counted
    };
    Q_ENUM(Role)
    // A section heading ("Избранное", "Все") or an item.
    enum class RowKind { Header, Item };
    Q_ENUM(RowKind)

    static inline const QString kFavoritesHeader = QStringLiteral("Избранное");
    static inline const QString kAllHeader = QStringLiteral("Все");

    explicit SelectionListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    QVariantList items() const { return m_items; }
    void setItems(const QVariantList &items);
    QString query() const { return m_query; }
    void setQuery(const QString &query);
    QStringList favoriteKeys() const { return m_favoriteKeys; }
    void setFavoriteKeys(const QStringList &keys);
    bool favoritesEnabled() const { return m_favoritesEnabled; }
    void setFavoritesEnabled(bool enabled);
    bool starsEnabled() const { return m_starsEnabled; }
    void setStarsEnabled(bool enabled);
    QString selectedValue() const { return m_selectedValue; }
    void setSelectedValue(const QString &value);
    QStringList localFavorites() const { return m_localFavorites; }

    // The star of that row: the key leaves the local favourites or joins them at the end, the
    // rows follow at once, then favoriteToggled asks the owner to store it.
    Q_INVOKABLE void toggleFavorite(int row);
    // The sheet opens again: no search text, and the local favourites a fresh copy of
    // favoriteKeys.
    Q_INVOKABLE void reopen();
    // The item of an item row (an empty map for a header).
    Q_INVOKABLE QVariantMap itemAt(int row) const;

signals:
    void itemsChanged();
    void queryChanged();
    void favoriteKeysChanged();
    void settingsChanged();
    void entriesChanged();
    void favoriteToggled(const QString &key, const QVariantMap &item);

private:
    struct Entry {
        bool header = false;
        QString text;    // a header's text
        int source = -1; // an item row's index in items
        int position = -1;
        friend bool operator==(const Entry &, const Entry &) = default;
    };

    QList<Entry> buildEntries() const;
    void rebuild();
    QVariantMap item(int source) const { return m_items.value(source).toMap(); }
    int selectedSource() const;

    QVariantList m_items;
    QString m_query;
    QStringList m_favoriteKeys;
    QStringList m_localFavorites;
    bool m_favoritesEnabled = false;
    bool m_starsEnabled = false;
    QString m_selectedValue;
    QList<Entry> m_entries;
};

} // namespace pylo::hub
