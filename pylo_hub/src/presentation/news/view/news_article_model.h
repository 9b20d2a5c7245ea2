#pragma once

#include <optional>

#include <QColor>
#include <QObject>
#include <QQuickTextDocument>
#include <QTimeZone>
#include <QUrl>
#include <QtQmlIntegration>

#include "domain/entities/news_detail.h"
#include "presentation/news/utils/article_blocks.h"
#include "presentation/news/view/article_block_model.h"

namespace pylo::hub {

// One loaded article as the article views show it: the texts are server text for plain-text
// items, the body is its blocks (the allow-list pass's, made once per article), and the two
// date lines are the sheet's (DD.MM.YYYY) and the page's ("5 марта 2024, 14:30"), each empty
// without a date.
class NewsArticleModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made from a loaded article")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString authorName READ authorName CONSTANT)
    Q_PROPERTY(QString sheetDate READ sheetDate CONSTANT)
    Q_PROPERTY(QString pageDate READ pageDate CONSTANT)
    Q_PROPERTY(QString plainText READ plainText CONSTANT)
    Q_PROPERTY(QString coverUrl READ coverUrl CONSTANT)
    Q_PROPERTY(pylo::hub::ArticleBlockModel *blocks READ blocks CONSTANT)

public:
    // The body as blocks: cleanArticle, then the allow-list pass, relative addresses resolved
    // against `baseUrl` (the sheet's asset host path; empty for the page). Pure and linear in
    // the body's length; the controller runs it on a pool thread.
    static article_blocks::Article prepare(const QString &content, const QString &assetHost, const QUrl &baseUrl);

    // With the body prepared here, on the calling thread.
    NewsArticleModel(const NewsDetail &detail, const QString &assetHost, const QTimeZone &zone, QObject *parent = nullptr,
                     const QUrl &baseUrl = {});
    // With the body prepared already (see prepare).
    NewsArticleModel(const NewsDetail &detail, const QString &assetHost, const QTimeZone &zone, article_blocks::Article body,
                     QObject *parent = nullptr);

    QString title() const { return m_detail.title; }
    QString authorName() const { return m_detail.authorName; }
    QString sheetDate() const { return m_sheetDate; }
    QString pageDate() const { return m_pageDate; }
    // The body's readable text, blocks apart by an empty line.
    QString plainText() const { return m_plainText; }
    QString coverUrl() const { return m_detail.coverUrl.value_or(QString()); }
    ArticleBlockModel *blocks() const { return m_blocks; }

    // Block `row`'s inline markup for the views' styled text, with the asset host's inline
    // icons drawn in `tint` at 1.2 times `fontPixelSize` through the picture cache.
    Q_INVOKABLE QString inlineText(int row, const QColor &tint, qreal fontPixelSize) const;
    // Block `row` with its inline markup (as inlineText) put into a read-only text view's own
    // document, its links in `linkColor`; answers the links it holds in reading order, each as
    // {start, length, href, text} of that document.
    Q_INVOKABLE QVariantList fillText(QQuickTextDocument *document, int row, const QColor &tint, const QColor &linkColor,
                                      qreal fontPixelSize) const;
    // Where the characters [start, start + length) of that document are drawn now, one box
    // ({x, y, width, height} in the view's coordinates) per line they cover.
    Q_INVOKABLE QVariantList linkBoxes(QQuickTextDocument *document, int start, int length) const;

private:
    NewsDetail m_detail;
    QString m_assetHost;
    QString m_sheetDate;
    QString m_pageDate;
    QString m_plainText;
    // A child: the views hold it only as long as the article.
    ArticleBlockModel *m_blocks = nullptr;
};

} // namespace pylo::hub
