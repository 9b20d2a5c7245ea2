#pragma once

#include <optional>

#include <QDateTime>
#include <QList>
#include <QString>

namespace pylo::hub {

// Distinct users on one day, over the 7 days and over the 30 days ending that day.
struct DauWauMauPoint {
    QDateTime date;
    qint64 dau = 0;
    qint64 wau = 0;
    qint64 mau = 0;
    friend bool operator==(const DauWauMauPoint &, const DauWauMauPoint &) = default;
};

// One day's average times to useful content, in milliseconds; absent when nothing recorded that
// time on that day (a day without a figure is not a day of 0 ms).
struct TtucTrendPoint {
    QDateTime date;
    std::optional<qint64> scheduleMs;
    std::optional<qint64> newsMs;
    std::optional<qint64> loginMs;
    friend bool operator==(const TtucTrendPoint &, const TtucTrendPoint &) = default;
};

// Sessions by platform; total is the sum of the other three.
struct PlatformBreakdown {
    qint64 windows = 0;
    qint64 android = 0;
    qint64 other = 0;
    qint64 total = 0;
    friend bool operator==(const PlatformBreakdown &, const PlatformBreakdown &) = default;
};

struct TopErrorItem {
    QString message;  // at most 60 characters
    QString category; // the event name of the group's first event
    qint64 count = 0;
    QDateTime lastSeen;
    friend bool operator==(const TopErrorItem &, const TopErrorItem &) = default;
};

struct FeatureAdoptionItem {
    QString key;
    QString label;
    qint64 count = 0;
    double percent = 0; // 0 to 100
    friend bool operator==(const FeatureAdoptionItem &, const FeatureAdoptionItem &) = default;
};

// The figures of the local analytics dashboard over one period ending at generatedAt.
// isDemonstration: the period held no event at all, so every figure is the fixed sample set
// the dashboard shows (and says so) instead of empty charts; otherwise every figure is measured.
struct AdminAnalyticsData {
    QList<DauWauMauPoint> dauWauMau;
    QList<TtucTrendPoint> ttucTrend;
    PlatformBreakdown platforms;
    QList<TopErrorItem> topErrors;
    QList<FeatureAdoptionItem> featureAdoption;
    QDateTime generatedAt;
    bool isDemonstration = false;
    friend bool operator==(const AdminAnalyticsData &, const AdminAnalyticsData &) = default;
};

} // namespace pylo::hub
