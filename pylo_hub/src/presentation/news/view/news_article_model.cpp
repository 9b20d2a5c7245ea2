/*
 * Builds what the article views read from a loaded article, and answers their questions about
 * single blocks. prepare turns the raw content into blocks and plain text, which the constructor
 * moves into the model. After that the views work by row: fillText writes a block's markup from
 * inlineText into a text document and returns its link ranges, and linkBoxes turns such a range
 * into rectangles.
 */
#include "presentation/news/view/news_article_model.h"

#include <QDateTime>
#include <QQmlEngine>
#include <QTextDocument>
#include <QUrl>

#include "presentation/news/utils/article_html.h"
#include "presentation/news/view/article_rich_text.h"
#include "presentation/widgets/network_image_provider.h"

namespace pylo::hub {

article_blocks::Article NewsArticleModel::prepare(const QString &content, const QString &assetHost, const QUrl &baseUrl) {
    article_blocks::Options o;
    o.assetHost = assetHost;
    o.baseUrl = baseUrl;
    return article_blocks::parse(article_html::cleanArticle(content, assetHost), o);
}

NewsArticleModel::NewsArticleModel(const NewsDetail &detail, const QString &assetHost, const QTimeZone &zone,
                                   QObject *parent, const QUrl &baseUrl)
    : NewsArticleModel(detail, assetHost, zone, prepare(detail.content, assetHost, baseUrl), parent) {}

NewsArticleModel::NewsArticleModel(const NewsDetail &detail, const QString &assetHost, const QTimeZone &zone,
                                   article_blocks::Article body, QObject *parent)
    : QObject(parent), m_detail(detail), m_assetHost(assetHost),
      m_pageDate(article_html::articleDateLine(detail.publishedAt, zone)), m_plainText(std::move(body.plainText)),
      m_blocks(new ArticleBlockModel(std::move(body.blocks), this)) {
    // The views only borrow the blocks: the article ends them.
    QQmlEngine::setObjectOwnership(m_blocks, QQmlEngine::CppOwnership);
    // The zone decides the day: 1709677800 is 05.03.2024 in UTC but 06.03.2024 at UTC+3.
    if (detail.publishedAt)
        m_sheetDate = QDateTime::fromSecsSinceEpoch(*detail.publishedAt, zone).date().toString(QStringLiteral("dd.MM.yyyy"));
}

QString NewsArticleModel::inlineText(int row, const QColor &tint, qreal fontPixelSize) const {
    const auto &all = m_blocks->blocks();
    // The negative check has to come first, as the cast would turn -1 into a huge index.
    if (row < 0 || std::size_t(row) >= all.size())
        return {};
    const article_blocks::Block &b = all[std::size_t(row)];
    // At a font size of 16 this gives 19 (19.2 rounded), and the picture below is 23 wide; the
    // floor of 1 keeps a tiny font from asking for an empty icon.
    const int h = std::max(1, qRound(1.2 * fontPixelSize));
    return article_blocks::withIcons(b, [&](std::size_t i) {
        // One arg() call with all three values replaces them in a single pass, so a percent escape
        // in the address, such as %20, is not taken for a placeholder.
        return QStringLiteral("<img src=\"%1\" width=\"%2\" height=\"%3\" align=\"middle\">")
            .arg(NetworkImageProvider::iconSource(b.icons[i], tint, h), QString::number(h + 4), QString::number(h));
    });
}

QVariantList NewsArticleModel::fillText(QQuickTextDocument *document, int row, const QColor &tint, const QColor &linkColor,
                                        qreal fontPixelSize) const {
    QVariantList links;
    QTextDocument *target = document ? document->textDocument() : nullptr;
    if (!target)
        return links;
    // A row out of range gives empty markup here, not an early return.
    const auto runs = article_rich_text::fill(*target, inlineText(row, tint, fontPixelSize), linkColor);
    links.reserve(qsizetype(runs.size()));
    // LinkRun has no meta-object for QML to read, so each run becomes a map; its start and length
    // are what linkBoxes takes.
    for (const auto &run : runs) {
        links.append(QVariantMap{{QStringLiteral("start"), run.start},
                                 {QStringLiteral("length"), run.length},
                                 {QStringLiteral("href"), run.href},
                                 {QStringLiteral("text"), run.text}});
    }
    return links;
}

QVariantList NewsArticleModel::linkBoxes(QQuickTextDocument *document, int start, int length) const {
    QVariantList boxes;
    QTextDocument *target = document ? document->textDocument() : nullptr;
    if (!target)
        return boxes;
    // The boxes hold only for the current layout, so they have to be asked for again once the
    // document's width or text changes.
    for (const QRectF &box : article_rich_text::boxesOf(*target, start, length))
        boxes.append(box);
    return boxes;
}

} // namespace pylo::hub
