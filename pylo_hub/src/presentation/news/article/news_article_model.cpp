/*
 * Prepares one article for display, working out its dates and cleaned HTML once at construction,
 * and opens the links that pass the check.
 */
#include "presentation/news/article/news_article_model.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QUrl>

#include "presentation/news/utils/article_html.h"

namespace pylo::hub {

NewsArticleModel::NewsArticleModel(const NewsDetail &detail, const QString &assetHost, const QTimeZone &zone,
                                   QObject *parent)
    : QObject(parent), _detail(detail), _pageDate(article_html::articleDateLine(detail.publishedAt, zone)),
      _html(article_html::cleanArticle(detail.content, assetHost)) {
    // Without a publication time the sheet date stays unset. The zone matters: one instant can
    // fall on different days.
    if (detail.publishedAt)
        _sheetDate = QDateTime::fromSecsSinceEpoch(*detail.publishedAt, zone).date().toString(QStringLiteral("dd.MM.yyyy"));
}

bool NewsArticleModel::openLink(const QString &href) const {
    if (!article_html::isOpenableLink(href))
        return false;
    return QDesktopServices::openUrl(QUrl(href.trimmed()));
}

} // namespace pylo::hub
