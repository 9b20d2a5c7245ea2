#pragma once

#include <QAbstractListModel>
#include <QtQmlIntegration>

#include "presentation/theme/bloc/custom_themes_state.h"
#include "presentation/theme/utils/manifest_preview.h"

namespace pylo::hub {

// The stored custom themes as list rows, one per theme id. Follows the holder's state row by row:
// a theme that stays keeps its row (changed in place when its flag or manifest changed), so its
// card survives a tap, a reload and an edit, and only added or deleted themes come and go.
class CustomThemesModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The custom themes holder keeps its own")

public:
    enum Role {
        ThemeIdRole = Qt::UserRole + 1,
        ActiveRole,
        ReadableRole,
        PreviewRole,
    };

    explicit CustomThemesModel(QObject *parent = nullptr) : QAbstractListModel(parent) {}

    void follow(const QList<CustomTheme> &themes);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    struct Row {
        CustomTheme theme;
        ManifestPreview preview; // not valid when the stored payload does not read
    };
    static Row rowOf(const CustomTheme &theme);
    qsizetype rowWithId(qint64 id, qsizetype from) const;

    QList<Row> m_rows;
};

} // namespace pylo::hub
