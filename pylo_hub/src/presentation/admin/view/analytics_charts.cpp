/*
 * Paints the two analytics charts from the model each one follows. follow() ties an item to its
 * model, so a change there schedules a repaint and re-emits sourceChanged. Each paint() recomputes
 * the geometry from the model's current data and the item's size; nothing is cached between
 * paints, which is why a resize needs an update() too.
 */
#include "presentation/admin/view/analytics_charts.h"

#include <QPainter>
#include <QPainterPath>

#include "presentation/admin/view/analytics_chart_geometry.h"

namespace pylo::hub {

namespace chart = analytics_chart;

namespace {
// A template because each chart declares its own sourceChanged signal. Naming the item as the
// connection's context ends the connection with the item.
template <typename Item> void follow(Item *item, QPointer<AdminAnalyticsModel> &held, AdminAnalyticsModel *source) {
    if (held == source)
        return;
    // Without this, the model left behind would go on repainting the item. A model already
    // destroyed reads as null here, and Qt has dropped its connections.
    if (held)
        QObject::disconnect(held, nullptr, item, nullptr);
    held = source;
    if (source)
        QObject::connect(source, &AdminTabModel::changed, item, [item] {
            item->update();
            emit item->sourceChanged();
        });
    item->update();
    emit item->sourceChanged();
}
} // namespace

DauBarChart::DauBarChart(QQuickItem *parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    connect(this, &QQuickItem::widthChanged, this, [this] { update(); });
    connect(this, &QQuickItem::heightChanged, this, [this] { update(); });
}

void DauBarChart::setSource(AdminAnalyticsModel *source) { follow(this, m_source, source); }

int DauBarChart::barCount() const { return m_source ? static_cast<int>(m_source->data().dauWauMau.size()) : 0; }

void DauBarChart::paint(QPainter *painter) {
    if (!m_source)
        return;
    const QList<chart::Bar> bars = chart::bars(m_source->data().dauWauMau, width(), height());
    // Pixel sizes, like the rows they must fit: 10 in a row of 14, 9 in a row of 13.
    QFont valueFont = painter->font();
    valueFont.setPixelSize(10);
    valueFont.setBold(true);
    QFont dateFont = painter->font();
    dateFont.setPixelSize(9);
    for (const chart::Bar &b : bars) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(m_color);
        painter->drawRoundedRect(b.bar, 4, 4);
        painter->setPen(m_labelColor);
        painter->setFont(valueFont);
        // The row ends at the bar's top. The tallest bar of a 127-high chart is 100 high and
        // starts at 127 - 13 - 100 = 14, so its value takes y 0 to 14.
        painter->drawText(QRectF(b.slot.left(), b.bar.top() - chart::kValueRow, b.slot.width(), chart::kValueRow),
                          Qt::AlignHCenter | Qt::AlignBottom, b.value);
        painter->setPen(QColor(0xFF9E9E9E));
        painter->setFont(dateFont);
        painter->drawText(QRectF(b.slot.left(), b.slot.bottom() - chart::kDateRow, b.slot.width(), chart::kDateRow),
                          Qt::AlignHCenter | Qt::AlignBottom, b.date);
    }
}

TtucLineChart::TtucLineChart(QQuickItem *parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    connect(this, &QQuickItem::widthChanged, this, [this] { update(); });
    connect(this, &QQuickItem::heightChanged, this, [this] { update(); });
}

void TtucLineChart::setSource(AdminAnalyticsModel *source) { follow(this, m_source, source); }

void TtucLineChart::paint(QPainter *painter) {
    if (!m_source)
        return;
    const chart::Lines lines = chart::lines(m_source->data().ttucTrend, width(), height());
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setBrush(Qt::NoBrush);
    const auto stroke = [&](const QList<QPointF> &points, QRgb colour) {
        // The round cap gives a lone point its round shape, 2.5 wide.
        painter->setPen(QPen(QColor(colour), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // A kind measured on one day only is a dot.
        if (points.size() == 1)
            painter->drawPoint(points.first());
        else
            painter->drawPolyline(points.constData(), static_cast<int>(points.size()));
    };
    stroke(lines.schedule, 0xFFFF9800);
    stroke(lines.news, 0xFF009688);
    stroke(lines.login, 0xFFFF5722);
}

} // namespace pylo::hub
