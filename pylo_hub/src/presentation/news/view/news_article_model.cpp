#include "presentation/news/view/news_article_model.h"

#include <QDateTime>
#include <QTextDocumentFragment>
#include <QUrl>

#include "presentation/news/utils/article_html.h"

namespace pylo::hub {

NewsArticleModel::NewsArticleModel(const NewsDetail &detail, const QString &assetHost, const QTimeZone &zone,
                                   QObject *parent)
    : QObject(parent), _detail(detail), _assetHost(assetHost),
      _pageDate(article_html::articleDateLine(detail.publishedAt, zone)),
      _html(article_html::cleanArticle(detail.content, assetHost)) {
    if (detail.publishedAt)
        _sheetDate = QDateTime::fromSecsSinceEpoch(*detail.publishedAt, zone).date().toString(QStringLiteral("dd.MM.yyyy"));
}

QString NewsArticleModel::plainText() const {
    if (!_plainText)
        _plainText = QTextDocumentFragment::fromHtml(_html).toPlainText().trimmed();
    return *_plainText;
}

QString NewsArticleModel::renderedHtml(const QColor &tint, qreal fontPixelSize, qreal columnWidth,
                                       const QUrl &baseUrl) const {
    article_html::RenderOptions o;
    o.assetHost = _assetHost;
    o.baseUrl = baseUrl;
    o.tint = tint;
    o.iconHeight = std::max(1, qRound(1.2 * fontPixelSize));
    // In steps, so that a window being resized does not lay the whole article out again at
    // every pixel; a picture is at most one step narrower than the column.
    constexpr int kStep = 40;
    o.maxImageWidth = std::max(kStep, int(columnWidth) / kStep * kStep);
    return article_html::renderableHtml(_html, o);
}

} // namespace pylo::hub
