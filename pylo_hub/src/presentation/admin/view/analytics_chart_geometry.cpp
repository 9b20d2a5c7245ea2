/*
 * Turns the analytics series into plain rectangles, points and label texts. bars() and lines()
 * scale by the largest value of the series and work with y growing downwards, so heights are
 * subtracted from the bottom. They keep no state: the same points and size give the same geometry.
 */
#include "presentation/admin/view/analytics_chart_geometry.h"

#include <algorithm>
#include <cmath>

namespace pylo::hub::analytics_chart {

QList<Bar> bars(const QList<DauWauMauPoint> &points, double width, double height) {
    QList<Bar> out;
    if (points.isEmpty())
        return out;
    // Starting at 1 keeps the division below valid when every day has zero users.
    qint64 scale = 1;
    for (const auto &p : points)
        scale = std::max(scale, p.dau);
    const double slotWidth = width / static_cast<double>(points.size());
    const double room = std::max(0.0, height - kValueRow - kDateRow);
    for (qsizetype i = 0; i < points.size(); ++i) {
        const DauWauMauPoint &p = points[i];
        const double part = std::clamp(static_cast<double>(p.dau) / static_cast<double>(scale), 0.1, 1.0);
        // In a 127-high chart the room is 127 - 14 - 13 = 100: with a largest day of 200, 50 users
        // give 25 and 5 users the minimum share, 10. The outer min keeps the bar inside a room
        // lower than 4.
        const double barHeight = std::min(std::max(part * room, 4.0), room);
        const QRectF slot(static_cast<double>(i) * slotWidth, 0, slotWidth, height);
        const double barBottom = height - kDateRow;
        const QRectF bar(slot.left() + kGap, barBottom - barHeight, std::max(0.0, slotWidth - 2 * kGap), barHeight);
        out.append(Bar{slot, bar, QString::number(p.dau), p.date.toString(QStringLiteral("dd.MM"))});
    }
    return out;
}

Lines lines(const QList<TtucTrendPoint> &points, double width, double height) {
    Lines out;
    if (points.isEmpty())
        return out;
    qint64 largest = 100;
    for (const auto &p : points)
        for (const std::optional<qint64> &v : {p.scheduleMs, p.newsMs, p.loginMs})
            largest = std::max(largest, v.value_or(0));
    // A largest value of 500 gives a top of 600, so 300 lies at half height.
    out.top = std::round(static_cast<double>(largest) * 1.2);
    const double steps = points.size() > 1 ? static_cast<double>(points.size() - 1) : 1.0;
    const auto put = [&](QList<QPointF> &line, qsizetype j, const std::optional<qint64> &v) {
        if (v)
            line.append(
                QPointF(static_cast<double>(j) * width / steps, height - static_cast<double>(*v) / out.top * height));
    };
    for (qsizetype j = 0; j < points.size(); ++j) {
        put(out.schedule, j, points[j].scheduleMs);
        put(out.news, j, points[j].newsMs);
        put(out.login, j, points[j].loginMs);
    }
    return out;
}

QString oneDecimal(double value) { return QString::number(value, 'f', 1); }

QString share(qint64 count, qint64 total) {
    if (total == 0)
        return oneDecimal(0);
    return oneDecimal(static_cast<double>(count) / static_cast<double>(total) * 100.0);
}

} // namespace pylo::hub::analytics_chart
