#pragma once

#include <QAbstractListModel>
#include <QtQmlIntegration>

#include "presentation/news/utils/article_blocks.h"

namespace pylo::hub {

// An article body's blocks for the body's list, one delegate each, in reading order. The texts
// come from the allow-list pass: `rich` is markup that pass wrote (icon marks filled in by the
// article model for the view's colour and size), never the server's.
class ArticleBlockModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made with an article model")

public:
    enum Role {
        KindRole = Qt::UserRole + 1,
        TextRole,
        RichRole,
        LevelRole,
        NumberRole,
        HrefRole,
        PictureRole,
        AltRole,
        PictureWidthRole,
        PictureHeightRole,
        HasIconsRole,
        // Whether the block's text holds a link of its own (a link block is one as a whole).
        HasLinksRole,
    };

    explicit ArticleBlockModel(std::vector<article_blocks::Block> blocks, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const std::vector<article_blocks::Block> &blocks() const { return m_blocks; }

    // The role "kind" as the delegates read it: "paragraph", "heading", "listItem", "quote",
    // "link" or "picture".
    static QString kindName(article_blocks::Kind kind);

private:
    std::vector<article_blocks::Block> m_blocks;
};

} // namespace pylo::hub
