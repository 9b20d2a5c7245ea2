#pragma once

#include <optional>

#include <QColor>
#include <QObject>
#include <QTimeZone>
#include <QUrl>
#include <QtQmlIntegration>

#include "domain/entities/news_detail.h"

namespace pylo::hub {

// One loaded article as the article views show it: the texts are server text for plain-text
// items, `html` is the cleaned body for the rich-text engine, and the two date lines are the
// sheet's (DD.MM.YYYY) and the page's ("5 марта 2024, 14:30"), each empty without a date.
class NewsArticleModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made from a loaded article")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString authorName READ authorName CONSTANT)
    Q_PROPERTY(QString sheetDate READ sheetDate CONSTANT)
    Q_PROPERTY(QString pageDate READ pageDate CONSTANT)
    Q_PROPERTY(QString html READ html CONSTANT)
    Q_PROPERTY(QString plainText READ plainText CONSTANT)
    Q_PROPERTY(QString coverUrl READ coverUrl CONSTANT)

public:
    NewsArticleModel(const NewsDetail &detail, const QString &assetHost, const QTimeZone &zone, QObject *parent = nullptr);

    QString title() const { return _detail.title; }
    QString authorName() const { return _detail.authorName; }
    QString sheetDate() const { return _sheetDate; }
    QString pageDate() const { return _pageDate; }
    QString html() const { return _html; }
    // The cleaned body's text without markup, for a screen reader: a rich-text item offers it
    // no text of its own.
    QString plainText() const;
    QString coverUrl() const { return _detail.coverUrl.value_or(QString()); }

    // The body as the rich-text engine is given it: inline icons in `tint` at 1.2 times
    // `fontPixelSize`, pictures at most `columnWidth` wide, relative picture addresses resolved
    // against `baseUrl` (the sheet's asset host path; empty for the page).
    Q_INVOKABLE QString renderedHtml(const QColor &tint, qreal fontPixelSize, qreal columnWidth,
                                     const QUrl &baseUrl = {}) const;

private:
    NewsDetail _detail;
    QString _assetHost;
    QString _sheetDate;
    QString _pageDate;
    QString _html;
    mutable std::optional<QString> _plainText;
};

} // namespace pylo::hub
