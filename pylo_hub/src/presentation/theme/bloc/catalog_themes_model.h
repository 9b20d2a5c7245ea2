#pragma once

#include <QAbstractListModel>
#include <QColor>
#include <QtQmlIntegration>

#include "presentation/theme/bloc/themes_catalog_state.h"
#include "presentation/theme/utils/manifest_preview.h"

namespace pylo::hub {

// The catalog's themes as list rows. Follows the catalog's state without resetting when a page
// is appended or a counter changes, so the list keeps its place while it grows.
class CatalogThemesModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The catalog's holder keeps its own")

public:
    enum Role {
        ThemeIdRole = Qt::UserRole + 1,
        TitleRole,
        AuthorRole,
        CategoryRole,
        LikesRole,
        DownloadsRole,
        LikedRole,
        HasAccentRole,
        AccentRole,
        HasManifestRole,
        PreviewRole,
    };

    explicit CatalogThemesModel(QObject *parent = nullptr) : QAbstractListModel(parent) {}

    void follow(const ThemesCatalogState &state);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    struct Row {
        CatalogTheme theme;
        bool liked = false;
        bool hasAccent = false;
        QColor accent;
        ManifestPreview preview;
    };
    static Row rowOf(const CatalogTheme &theme, bool liked);
    static bool shownLiked(const ThemesCatalogState &state, qint64 id);

    QList<Row> m_rows;
};

} // namespace pylo::hub
