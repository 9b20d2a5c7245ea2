/*
 * Serves a fixed list of article blocks to a Qt view, one row per block. The constructor takes
 * over the vector and nothing here changes it afterwards, so no row or data change signals are
 * sent. A view learns the role names from roleNames(), then asks data() for one field of one row
 * at a time.
 */
#include "presentation/news/view/article_block_model.h"

namespace pylo::hub {

ArticleBlockModel::ArticleBlockModel(std::vector<article_blocks::Block> blocks, QObject *parent)
    : QAbstractListModel(parent), m_blocks(std::move(blocks)) {}

// A valid parent means a row's children, and a flat list has none.
int ArticleBlockModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_blocks.size()); }

QString ArticleBlockModel::kindName(article_blocks::Kind kind) {
    using article_blocks::Kind;
    switch (kind) {
    case Kind::Paragraph:
        return QStringLiteral("paragraph");
    case Kind::Heading:
        return QStringLiteral("heading");
    case Kind::ListItem:
        return QStringLiteral("listItem");
    case Kind::Quote:
        return QStringLiteral("quote");
    case Kind::Link:
        return QStringLiteral("link");
    case Kind::Picture:
        return QStringLiteral("picture");
    }
    // Reached only by a value outside the enumerators; without a default case, compilers can warn
    // when a new kind is not handled.
    return QStringLiteral("paragraph");
}

QVariant ArticleBlockModel::data(const QModelIndex &index, int role) const {
    // The negative check must precede the cast to std::size_t below, which would turn -1 into a
    // huge index.
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount())
        return {};
    const article_blocks::Block &b = m_blocks[std::size_t(index.row())];
    switch (role) {
    case KindRole:
        return kindName(b.kind);
    case TextRole:
        return b.text;
    // Handed out as stored: icon marks must be replaced before the blocks reach the constructor.
    case RichRole:
        return b.rich;
    case LevelRole:
        return b.level;
    case NumberRole:
        return b.number;
    case HrefRole:
        return b.href;
    case PictureRole:
        return b.picture;
    case AltRole:
        // With an empty alt and the title "Map", the role gives "Map".
        return b.alt.isEmpty() ? b.title : b.alt;
    case PictureWidthRole:
        return b.width;
    case PictureHeightRole:
        return b.height;
    case HasIconsRole:
        return !b.icons.empty();
    case HasLinksRole:
        // Every character of the server's text is escaped in `rich`: a tag there is the pass's own.
        return b.kind != article_blocks::Kind::Link && b.rich.contains(QLatin1String("<a href="));
    default:
        return {};
    }
}

QHash<int, QByteArray> ArticleBlockModel::roleNames() const {
    return {{KindRole, "kind"},
            {TextRole, "text"},
            {RichRole, "rich"},
            {LevelRole, "level"},
            {NumberRole, "number"},
            {HrefRole, "href"},
            {PictureRole, "picture"},
            {AltRole, "alt"},
            {PictureWidthRole, "pictureWidth"},
            {PictureHeightRole, "pictureHeight"},
            {HasIconsRole, "hasIcons"},
            {HasLinksRole, "hasLinks"}};
}

} // namespace pylo::hub
