/*
 * Declares two painted Qt Quick items that show data of an AdminAnalyticsModel given to them as
 * `source`. Setting a source connects to the model's changes, and each change repaints the item
 * and notifies its bindings; without a source they paint nothing.
 */
#pragma once

#include <QColor>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QtQmlIntegration>

#include "presentation/admin/view/admin_analytics_model.h"

namespace pylo::hub {

// The daily users chart of the analytics tab, drawn over analytics_chart::bars.
class DauBarChart : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(pylo::hub::AdminAnalyticsModel *source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(QColor color MEMBER m_color NOTIFY sourceChanged)
    Q_PROPERTY(QColor labelColor MEMBER m_labelColor NOTIFY sourceChanged)
    Q_PROPERTY(int barCount READ barCount NOTIFY sourceChanged)

public:
    explicit DauBarChart(QQuickItem *parent = nullptr);
    AdminAnalyticsModel *source() const { return m_source.data(); }
    void setSource(AdminAnalyticsModel *source);
    int barCount() const;
    void paint(QPainter *painter) override;

signals:
    // Also emitted on each changed() of the model, so that bindings to barCount read it again.
    void sourceChanged();

private:
    // Not owned: it becomes null when the model is destroyed, and paint() and barCount() then
    // treat the chart as empty.
    QPointer<AdminAnalyticsModel> m_source;
    QColor m_color;
    QColor m_labelColor;
};

// The response-time chart: three polylines over analytics_chart::lines.
class TtucLineChart : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(pylo::hub::AdminAnalyticsModel *source READ source WRITE setSource NOTIFY sourceChanged)

public:
    explicit TtucLineChart(QQuickItem *parent = nullptr);
    AdminAnalyticsModel *source() const { return m_source.data(); }
    void setSource(AdminAnalyticsModel *source);
    void paint(QPainter *painter) override;

signals:
    void sourceChanged();

private:
    QPointer<AdminAnalyticsModel> m_source;
};

} // namespace pylo::hub
