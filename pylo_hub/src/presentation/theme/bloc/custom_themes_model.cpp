/*
 * Turns each new list of stored themes into the smallest row changes a view can follow: removals
 * first, then inserts, moves and in-place updates from top to bottom. Manifests are parsed when a
 * row is built, so data() only hands out ready values.
 */
#include "presentation/theme/bloc/custom_themes_model.h"

#include <QSet>

#include "theme/custom_theme_manifest.h"

namespace pylo::hub {

CustomThemesModel::Row CustomThemesModel::rowOf(const CustomTheme &theme) {
    Row row{theme, {}};
    try {
        row.preview = ManifestPreview(core::CustomThemeManifest::fromText(theme.jsonPayload.toStdString()));
    } catch (...) {
        // Shown as a damaged theme; applying it says why it cannot be applied.
    }
    return row;
}

// Rows before `from` are already in their final place, so the search skips them.
qsizetype CustomThemesModel::rowWithId(qint64 id, qsizetype from) const {
    for (qsizetype i = from; i < m_rows.size(); ++i)
        if (m_rows[i].theme.id == id)
            return i;
    return -1;
}

// Rows 1, 2, 3 followed by themes 3, 1, 4: 2 is removed, 3 moves to the top, 1 is already in place
// and 4 is inserted last.
void CustomThemesModel::follow(const QList<CustomTheme> &themes) {
    QSet<qint64> wanted;
    for (const CustomTheme &t : themes)
        wanted.insert(t.id);
    // Goes from the end so that a removal does not shift the rows still to be checked.
    for (qsizetype i = m_rows.size() - 1; i >= 0; --i) {
        if (wanted.contains(m_rows[i].theme.id))
            continue;
        beginRemoveRows(QModelIndex(), int(i), int(i));
        m_rows.removeAt(i);
        endRemoveRows();
    }
    // Every row before `i` is now the theme the state has there.
    for (qsizetype i = 0; i < themes.size(); ++i) {
        const CustomTheme &theme = themes[i];
        const qsizetype at = rowWithId(theme.id, i);
        if (at < 0) {
            beginInsertRows(QModelIndex(), int(i), int(i));
            m_rows.insert(i, rowOf(theme));
            endInsertRows();
            continue;
        }
        if (at != i) {
            // `at` is greater than `i` here, so the move goes upwards and `i` is a valid
            // destination for beginMoveRows().
            beginMoveRows(QModelIndex(), int(at), int(at), QModelIndex(), int(i));
            m_rows.move(at, i);
            endMoveRows();
        }
        Row &row = m_rows[i];
        if (row.theme == theme)
            continue;
        // With the payload unchanged the parsed preview is kept; only a new payload is parsed
        // again.
        if (row.theme.jsonPayload == theme.jsonPayload)
            row.theme = theme;
        else
            row = rowOf(theme);
        emit dataChanged(index(int(i)), index(int(i)));
    }
}

int CustomThemesModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

QVariant CustomThemesModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size())
        return {};
    const Row &row = m_rows[index.row()];
    switch (role) {
    case ThemeIdRole:
        return row.theme.id;
    case ActiveRole:
        return row.theme.isActive;
    case ReadableRole:
        return row.preview.valid;
    case PreviewRole:
        return QVariant::fromValue(row.preview);
    default:
        return {};
    }
}

QHash<int, QByteArray> CustomThemesModel::roleNames() const {
    return {{ThemeIdRole, "themeId"}, {ActiveRole, "active"}, {ReadableRole, "readable"}, {PreviewRole, "preview"}};
}

} // namespace pylo::hub
