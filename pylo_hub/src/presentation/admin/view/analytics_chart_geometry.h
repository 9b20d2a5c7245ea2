#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

#include "domain/entities/admin_analytics.h"

namespace pylo::hub::analytics_chart {

// One bar of the daily-users chart: its slot, the bar inside it, and its two labels.
struct Bar {
    QRectF slot;
    QRectF bar;
    QString value; // the day's users
    QString date;  // "dd.MM"
    friend bool operator==(const Bar &, const Bar &) = default;
};

// Room above and below the bars for the value and the date.
inline constexpr double kValueRow = 14;
inline constexpr double kDateRow = 13;
inline constexpr double kGap = 2;

// The bars of `points` over a chart of the given size: equal slots, oldest on the left, 2 apart
// from the slot's edges; a bar's height is dau / the largest dau (at least 1), clamped to
// 0.1…1 of the room for bars, and at least 4.
QList<Bar> bars(const QList<DauWauMauPoint> &points, double width, double height);

// The three polylines of the response-time chart (schedule, news, sign-in).
struct Lines {
    double top = 0; // the scale's top value
    QList<QPointF> schedule;
    QList<QPointF> news;
    QList<QPointF> login;
    friend bool operator==(const Lines &, const Lines &) = default;
};
// The scale's top is the largest of 100 and every value, times 1.2, rounded; point j of n lies
// at x = j * width / (n - 1) (n - 1 taken as 1 for one point), value v at y = height - v / top * height.
// A day without a value of a kind has no point on that kind's line.
Lines lines(const QList<TtucTrendPoint> &points, double width, double height);

// A share as the dashboard writes it: one digit after the point, "0.0" for a zero total.
QString share(qint64 count, qint64 total);
QString oneDecimal(double value);

} // namespace pylo::hub::analytics_chart
