/*
 * Presents the catalogue's themes as rows for a view and brings them up to date from each new
 * catalogue state. follow() compares that state with the rows held and resets, updates or extends
 * them. rowOf works out the accent and preview when a row is built, so data() only reads stored
 * values. The begin and end calls must stay around each change of the row count, since views rely
 * on them.
 */
#include "presentation/theme/bloc/catalog_themes_model.h"

#include "presentation/theme/utils/theme_preview.h"

namespace pylo::hub {

// While the id is in likesInFlight, the opposite of the last answer is shown: false shows as true.
// An id with no answer counts as not liked.
bool CatalogThemesModel::shownLiked(const ThemesCatalogState &state, qint64 id) {
    const bool answered = state.liked.value(id, false);
    return state.likesInFlight.contains(id) ? !answered : answered;
}

CatalogThemesModel::Row CatalogThemesModel::rowOf(const CatalogTheme &theme, bool liked) {
    Row row;
    row.theme = theme;
    row.liked = liked;
    if (const auto accent = theme_preview::extractPrimaryFromThemeData(theme.themeData)) {
        row.hasAccent = true;
        // fromRgba keeps the alpha byte, which fromRgb would replace with full opacity.
        row.accent = QColor::fromRgba(accent->value);
    }
    if (const auto manifest = theme_preview::manifestFromThemeData(theme.themeData))
        row.preview = ManifestPreview(*manifest);
    return row;
}

void CatalogThemesModel::follow(const ThemesCatalogState &state) {
    const QList<CatalogTheme> &themes = state.themes;
    // Rows are kept only if each still has its id at the same place. From rows 1, 2 the list 1, 2,
    // 3 extends, while 2, 1 or a lone 1 resets. With no rows yet, the list is inserted.
    bool prefixKept = themes.size() >= m_rows.size();
    for (qsizetype i = 0; prefixKept && i < m_rows.size(); ++i)
        prefixKept = m_rows[i].theme.id == themes[i].id;
    if (!prefixKept) {
        beginResetModel();
        m_rows.clear();
        m_rows.reserve(themes.size());
        for (const CatalogTheme &t : themes)
            m_rows.append(rowOf(t, shownLiked(state, t.id)));
        endResetModel();
        return;
    }
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        const bool liked = shownLiked(state, themes[i].id);
        if (m_rows[i].theme == themes[i] && m_rows[i].liked == liked)
            continue;
        // With the theme data unchanged, the accent and preview still hold, so a new like count
        // doesn't work them out again.
        if (m_rows[i].theme.themeData == themes[i].themeData) {
            m_rows[i].theme = themes[i];
            m_rows[i].liked = liked;
        } else {
            m_rows[i] = rowOf(themes[i], liked);
        }
        emit dataChanged(index(int(i)), index(int(i)));
    }
    if (themes.size() > m_rows.size()) {
        // The last row is inclusive: growing from 20 to 50 themes announces rows 20 to 49.
        beginInsertRows(QModelIndex(), int(m_rows.size()), int(themes.size() - 1));
        for (qsizetype i = m_rows.size(); i < themes.size(); ++i)
            m_rows.append(rowOf(themes[i], shownLiked(state, themes[i].id)));
        endInsertRows();
    }
}

int CatalogThemesModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

QVariant CatalogThemesModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size())
        return {};
    const Row &row = m_rows[index.row()];
    switch (role) {
    case ThemeIdRole:
        return row.theme.id;
    case TitleRole:
        return row.theme.title;
    case AuthorRole:
        return row.theme.authorName;
    case CategoryRole:
        return row.theme.category;
    case LikesRole:
        return row.theme.likesCount;
    case DownloadsRole:
        return row.theme.downloadsCount;
    case LikedRole:
        return row.liked;
    case HasAccentRole:
        return row.hasAccent;
    case AccentRole:
        return row.accent;
    case HasManifestRole:
        return row.preview.valid;
    case PreviewRole:
        return QVariant::fromValue(row.preview);
    default:
        return {};
    }
}

QHash<int, QByteArray> CatalogThemesModel::roleNames() const {
    return {{ThemeIdRole, "themeId"},   {TitleRole, "title"},
            {AuthorRole, "authorName"}, {CategoryRole, "category"},
            {LikesRole, "likesCount"},  {DownloadsRole, "downloadsCount"},
            {LikedRole, "liked"},       {HasAccentRole, "hasAccent"},
            {AccentRole, "accent"},     {HasManifestRole, "hasManifest"},
            {PreviewRole, "preview"}};
}

} // namespace pylo::hub
