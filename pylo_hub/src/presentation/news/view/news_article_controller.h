#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimeZone>
#include <QUrl>
#include <QtQmlIntegration>

#include <qcoro/qcorotask.h>

#include "presentation/news/view/news_article_model.h"

namespace pylo::hub {

class AnalyticsRepository;
class NewsBloc;

// One open article view (the sheet or the page) over a news holder of its own: it asks for the
// article at once, turns the holder's states into what the view shows (the article model, else
// the failure's message, else nothing: the spinner) and ends the holder with itself. A loaded
// article's body is made into blocks on a pool thread, once per article; the article shown
// before stays until its successor's blocks are there.
//
// With a usage repository (the page) it records the opening and, when it goes, the reading time.
class NewsArticleController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the article page's recipe or the feed's article opener")
    Q_PROPERTY(QString newsId READ newsId CONSTANT)
    Q_PROPERTY(pylo::hub::NewsArticleModel *article READ article NOTIFY changed)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY changed)
    // What relative addresses of the body resolve against: the asset host's "/api/" for the
    // sheet, nothing for the page.
    Q_PROPERTY(QUrl baseUrl READ baseUrl CONSTANT)

public:
    struct Options {
        QString assetHost;
        QTimeZone zone = QTimeZone::systemTimeZone();
        // Only the page records usage.
        std::shared_ptr<AnalyticsRepository> analytics;
        bool sheet = false;
    };

    NewsArticleController(QString newsId, std::shared_ptr<NewsBloc> bloc, Options options, QObject *parent = nullptr);
    ~NewsArticleController() override;

    QString newsId() const { return m_newsId; }
    NewsArticleModel *article() const { return m_article; }
    QString errorMessage() const { return m_errorMessage; }
    QUrl baseUrl() const;

    // Asks for the article again ("Повторить").
    Q_INVOKABLE void retry();

signals:
    void changed();

private:
    void _follow();
    static QCoro::Task<> _prepare(QPointer<NewsArticleController> self, NewsDetail detail, quint64 generation);

    QString m_newsId;
    std::shared_ptr<NewsBloc> m_bloc;
    Options m_options;
    QPointer<NewsArticleModel> m_article;
    // The article whose model is shown or being made.
    std::optional<NewsDetail> m_shown;
    // Counts the articles asked to be made; a body made for an earlier one is dropped.
    quint64 m_generation = 0;
    QString m_errorMessage;
    QElapsedTimer m_reading;
};

// What the feed opens its article sheet with: a new controller, over a new news holder, for
// each tapped card. The sheet hands it back when it closes, which ends its holder.
class NewsArticleOpener : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the news tab's recipe")

public:
    using Factory = std::function<std::shared_ptr<NewsBloc>()>;
    NewsArticleOpener(Factory makeBloc, QString assetHost, QObject *parent = nullptr);

    Q_INVOKABLE pylo::hub::NewsArticleController *open(const QString &newsId);
    Q_INVOKABLE void release(NewsArticleController *controller);

private:
    Factory m_makeBloc;
    QString m_assetHost;
};

} // namespace pylo::hub
