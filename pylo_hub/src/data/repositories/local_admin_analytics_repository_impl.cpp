/*
 * Condenses locally recorded usage events into the admin dashboard's figures: active users,
 * response times, platforms, frequent errors and feature use. getAnalyticsData() reads the clock
 * once, fetches the rows since the start of the period and hands them to a pooled worker. There
 * aggregate() makes one pass over the events, filling per-day and per-group tables, and then
 * builds the chart points and rankings from them. The same moment bounds the period, keys the days
 * and places the points, so the three agree. When no event falls in the period, demonstration()
 * supplies the figures instead, using the same bucket table and series length.
 */
#include "data/repositories/local_admin_analytics_repository_impl.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include <QHash>
#include <QSet>
#include <QTimeZone>

#include "core/analytics/analytics_events.h"
#include "data/datasources/local/analytics/analytics_dao.h"
#include "data/datasources/local/analytics/analytics_database.h"
#include "data/datasources/local/dao_support.h"
#include "data/repositories/background.h"
#include "error/failure_mapper.h"
#include "utils/json_read.h"

namespace pylo::hub {

using core::Json;
using core::Left;
using core::Result;
using core::Right;

namespace ev = analytics::event;
namespace pr = analytics::prop;

namespace {

constexpr qsizetype kMaxMessage = 60;
// The cut leaves room for three dots: a message of 61 characters becomes 57 plus "...", exactly
// 60, while one of 60 stays whole.
constexpr qsizetype kCutMessage = 57;
constexpr int kTopErrors = 5;

// One feature group of the dashboard: an event belongs to it when its name starts with the prefix.
// The sample is the group's count in the demonstration set.
struct Bucket {
    const char16_t *label;
    const char *prefix;
    qint64 sample;
};
// In the order the dashboard lists equal counts.
const std::array<Bucket, 7> kBuckets{{{u"Расписание", "schedule_", 45},
                                      {u"Новости", "news_", 22},
                                      {u"Преподаватели", "teacher_", 14},
                                      {u"Магазин тем", "theme_", 10},
                                      {u"Расширения", "addon_", 8},
                                      {u"Рабочий режим", "workmode_", 5},
                                      {u"Обратная связь", "report_", 3}}};

// The first three values are indexes into the per-day array of three durations in aggregate(), so
// their order must match the reads of (*t)[0] to (*t)[2]. None lies outside that array and must be
// ruled out before indexing.
enum class Ttuc { Schedule, News, Login, None };

Ttuc ttucKind(const QString &name) {
    if (name == QLatin1String(ev::ttucScheduleReady))
        return Ttuc::Schedule;
    if (name == QLatin1String(ev::ttucNewsReady))
        return Ttuc::News;
    if (name == QLatin1String(ev::ttucLoginToContent))
        return Ttuc::Login;
    return Ttuc::None;
}

// These are the events whose props are searched for a platform. The platform figures therefore
// count events, not users or computers.
bool isSession(const QString &name) {
    return name == QLatin1String(ev::sessionStart) || name == QLatin1String(ev::appLaunch);
}

bool isError(const QString &name) {
    return name == QLatin1String(ev::crash) || name == QLatin1String(ev::uiCrash) || name == QLatin1String(ev::blocError) ||
           name == QLatin1String(ev::apiError);
}

// The props object, or nothing when the text is not one.
std::optional<Json> propsOf(const QString &text) {
    std::optional<Json> parsed = core::json::parseWithin(text.toStdString());
    if (!parsed || !parsed->is_object())
        return std::nullopt;
    return parsed;
}

// The first of `keys` present (and not null) in the object.
const Json *firstOf(const Json &object, std::initializer_list<const char *> keys) {
    // The order of the keys is their priority, and a null under an earlier key does not hide a
    // value under a later one. The returned pointer looks into the object, which must outlive its
    // use.
    for (const char *k : keys) {
        const auto it = object.find(k);
        if (it != object.end() && !it->is_null())
            return &*it;
    }
    return nullptr;
}

// Unreadable props, a missing duration and a fractional one such as 12.5 all answer 0. The caller
// still counts such an event as a measurement.
qint64 durationOf(const QString &props) {
    const std::optional<Json> object = propsOf(props);
    if (!object)
        return 0;
    const Json *value = firstOf(*object, {pr::durationMs, pr::duration, pr::ms});
    if (!value || !value->is_number_integer())
        return 0;
    return value->get<qint64>();
}

// Lower case is needed because aggregate() looks for lower-case fragments. An empty answer means
// the event names no platform, and it is then left out of the platform counts.
QString platformOf(const QString &props) {
    const std::optional<Json> object = propsOf(props);
    if (!object)
        return {};
    const Json *value = firstOf(*object, {pr::platform, pr::deviceType, pr::os});
    return value ? core::json::textForm(*value).toLower() : QString();
}

// The result is both the text shown and the key errors are grouped by. The event name stands in
// when the props hold no message. Because the cut happens before grouping, two long messages with
// the same first 57 characters fall into one group.
QString errorMessageOf(const QString &name, const QString &props) {
    QString message = name;
    if (const std::optional<Json> object = propsOf(props))
        if (const Json *value = firstOf(*object, {pr::error, pr::message, pr::exception, pr::bloc}))
            message = core::json::textForm(*value);
    if (message.size() > kMaxMessage)
        message = message.left(kCutMessage) + QStringLiteral("...");
    return message;
}

// The calendar date of `moment` where `now` is: every event and every point is keyed by the
// date of the one clock the period is measured on.
QDate dayIn(const QDateTime &moment, const QDateTime &now) {
    // The date depends on the zone: an event at 22:30 UTC belongs to the next day when the clock
    // runs at UTC+3, where it is 01:30.
    if (now.timeSpec() == Qt::LocalTime)
        return moment.toLocalTime().date();
    return moment.toTimeZone(now.timeZone()).date();
}

// Halves round away from zero: a sum of 301 over 2 events is 150.5 and gives 151. The count must
// not be zero; the caller checks that first.
qint64 roundedMean(qint64 sum, qint64 count) {
    return static_cast<qint64>(std::llround(static_cast<double>(sum) / static_cast<double>(count)));
}

// Counts distinct users over the given number of days ending with and including the last one. The
// sets are merged rather than their sizes added, so a user active on three of the days counts
// once.
qint64 unionSize(const QHash<QDate, QSet<QString>> &perDay, const QDate &last, int span) {
    QSet<QString> all;
    for (int back = 0; back < span; ++back) {
        const auto it = perDay.constFind(last.addDays(-back));
        if (it != perDay.constEnd())
            all.unite(*it);
    }
    return all.size();
}

// A negative period gives no points and one of 30 days gives 14. Only the charts are shortened:
// the platform, error and feature figures still cover the whole period.
int seriesLength(int days) { return std::clamp(days, 0, LocalAdminAnalyticsRepositoryImpl::kMaxSeriesDays); }

QList<FeatureAdoptionItem> featureItems(const std::array<qint64, 7> &counts) {
    qint64 sum = 0;
    for (qint64 c : counts)
        sum += c;
    QList<FeatureAdoptionItem> items;
    for (size_t b = 0; b < kBuckets.size(); ++b) {
        const QString label = QString::fromUtf16(kBuckets[b].label);
        // The share is taken of all bucket hits, not of all events. In the demonstration set the
        // samples add up to 107, so 45 gives about 42 percent. Without any hits the division would
        // be 0 by 0, hence the fixed zero.
        const double percent = sum == 0 ? 0.0 : static_cast<double>(counts[b]) / static_cast<double>(sum) * 100.0;
        items.append(FeatureAdoptionItem{label, label, counts[b], percent});
    }
    // The sort must be stable, since the order of the bucket table decides between equal counts.
    std::stable_sort(items.begin(), items.end(),
                     [](const FeatureAdoptionItem &a, const FeatureAdoptionItem &b) { return a.count > b.count; });
    return items;
}

} // namespace

LocalAdminAnalyticsRepositoryImpl::LocalAdminAnalyticsRepositoryImpl(std::shared_ptr<AnalyticsDatabase> database,
                                                                     QString apiHost, Now now)
    : m_database(std::move(database)), m_apiHost(std::move(apiHost)), m_now(std::move(now)) {
    // An empty function would throw when called, so the system clock takes its place here.
    if (!m_now)
        m_now = [] { return QDateTime::currentDateTime(); };
}

// The time of day is kept: 7 days before 10 March 15:00 is 3 March 15:00, not midnight. A negative
// number of days counts as zero, so the period starts at its end.
QDateTime LocalAdminAnalyticsRepositoryImpl::periodStart(const QDateTime &end, int days) {
    // Calendar days: a day of 23 or 25 hours still counts as one day.
    return end.addDays(-std::max(days, 0));
}

AdminAnalyticsData LocalAdminAnalyticsRepositoryImpl::demonstration(const QDateTime &now, int days, const QString &apiHost) {
    AdminAnalyticsData data;
    data.generatedAt = now;
    data.isDemonstration = true;
    // Counting down puts the oldest point first and today last, as in the measured series.
    for (int i = seriesLength(days) - 1; i >= 0; --i) {
        const QDateTime date = now.addDays(-i);
        const qint64 dau = i % 3 + 1;
        data.dauWauMau.append(DauWauMauPoint{date, dau, dau + 2, dau + 7});
        // The remainders vary the curve without randomness, so the same arguments give the same
        // set. For i = 13 the first value is 156 % 90 + 320 = 386.
        data.ttucTrend.append(TtucTrendPoint{date, (i * 12) % 90 + 320, (i * 8) % 60 + 210, (i * 15) % 120 + 450});
    }
    // The fourth number is the total and must stay the sum of the other three: 12 + 18 + 2 = 32.
    data.platforms = PlatformBreakdown{12, 18, 2, 32};
    data.topErrors = {
        TopErrorItem{QStringLiteral("SocketException: Connection refused (") + apiHost + QLatin1Char(')'),
                     QString::fromLatin1(ev::apiError), 5, now.addSecs(qint64{-35} * 60)},
        TopErrorItem{QStringLiteral("ScheduleBloc: Exception during offline sync fallback"),
                     QString::fromLatin1(ev::blocError), 2, now.addSecs(qint64{-3} * 3600)},
        TopErrorItem{QStringLiteral("RenderFlex overflowed by 14 pixels on bottom"), QString::fromLatin1(ev::uiCrash), 1,
                     now.addSecs(qint64{-12} * 3600)},
    };
    std::array<qint64, 7> samples{};
    for (size_t b = 0; b < kBuckets.size(); ++b)
        samples[b] = kBuckets[b].sample;
    data.featureAdoption = featureItems(samples);
    return data;
}

AdminAnalyticsData LocalAdminAnalyticsRepositoryImpl::aggregate(const QList<AnalyticsEvent> &rows, const QDateTime &now,
                                                                int days, const QString &apiHost) {
    const QDateTime start = periodStart(now, days);

    QHash<QDate, QSet<QString>> usersPerDay;
    struct Durations {
        qint64 sum = 0;
        qint64 count = 0;
    };
    QHash<QDate, std::array<Durations, 3>> ttucPerDay;
    PlatformBreakdown platforms;
    struct ErrorGroup {
        QString message;
        QString category;
        qint64 count = 0;
        QDateTime lastSeen;
    };
    QList<ErrorGroup> errors;
    // Maps a message to its position in the error list. Positions stay valid when the list grows
    // and moves its elements, which pointers would not, and the list itself remembers which error
    // was seen first.
    QHash<QString, qsizetype> errorIndex;
    std::array<qint64, 7> features{};
    qsizetype inPeriod = 0;

    for (const AnalyticsEvent &row : rows) {
        // An event exactly at the start still counts. The check is made here too, so the result
        // does not rely on the caller having filtered the rows.
        if (row.clientTs < start)
            continue;
        ++inPeriod;
        const QDate day = dayIn(row.clientTs, now);
        // A row without a user id is counted by its installation instead. The set keeps repeated
        // events of one user on a day from adding up.
        usersPerDay[day].insert(row.userId.value_or(row.installUuid));

        // An event takes at most one of these three branches. The feature count after them is
        // separate, so the same event may add to both.
        if (const Ttuc kind = ttucKind(row.name); kind != Ttuc::None) {
            Durations &d = ttucPerDay[day][static_cast<size_t>(kind)];
            d.sum += durationOf(row.propsJson);
            ++d.count;
        } else if (isSession(row.name)) {
            const QString platform = platformOf(row.propsJson);
            if (platform.contains(QLatin1String("win")) || platform.contains(QLatin1String("desktop")))
                ++platforms.windows;
            else if (platform.contains(QLatin1String("android")) || platform.contains(QLatin1String("mobile")))
                ++platforms.android;
            else if (!platform.isEmpty())
                ++platforms.other;
        } else if (isError(row.name)) {
            const QString message = errorMessageOf(row.name, row.propsJson);
            const auto found = errorIndex.constFind(message);
            if (found == errorIndex.constEnd()) {
                errorIndex.insert(message, errors.size());
                errors.append(ErrorGroup{message, row.name, 1, row.clientTs});
            } else {
                // Groups are formed by message alone: the category stays that of the first event
                // with this message. The reference is valid because nothing is appended while it
                // is in use.
                ErrorGroup &group = errors[*found];
                ++group.count;
                if (row.clientTs > group.lastSeen)
                    group.lastSeen = row.clientTs;
            }
        }

        for (size_t b = 0; b < kBuckets.size(); ++b) {
            if (row.name.startsWith(QLatin1String(kBuckets[b].prefix))) {
                ++features[b];
                // Stopping at the first matching prefix keeps an event from being counted in two
                // buckets.
                break;
            }
        }
    }

    // The test counts the events inside the period, so a list holding nothing but older rows also
    // leads to the demonstration set.
    if (inPeriod == 0)
        return demonstration(now, days, apiHost);

    AdminAnalyticsData data;
    data.generatedAt = now;
    for (int i = seriesLength(days) - 1; i >= 0; --i) {
        const QDateTime date = now.addDays(-i);
        // This date is in the zone of the clock, just as dayIn() produced the keys, so the lookups
        // below find the matching day.
        const QDate day = date.date();
        // Only the rows of the period take part: the earlier points of a short period see
        // only its own days.
        const auto users = usersPerDay.constFind(day);
        const qint64 dau = users == usersPerDay.constEnd() ? 0 : users->size();
        data.dauWauMau.append(DauWauMauPoint{date, dau, unionSize(usersPerDay, day, 7), unionSize(usersPerDay, day, 30)});

        TtucTrendPoint point{date, std::nullopt, std::nullopt, std::nullopt};
        if (const auto t = ttucPerDay.constFind(day); t != ttucPerDay.constEnd()) {
            const auto mean = [](const Durations &d) {
                // A day's entry exists as soon as one kind was measured, so the other kinds may
                // have no events. Those stay empty instead of being divided by zero.
                return d.count == 0 ? std::nullopt : std::optional<qint64>(roundedMean(d.sum, d.count));
            };
            point.scheduleMs = mean((*t)[0]);
            point.newsMs = mean((*t)[1]);
            point.loginMs = mean((*t)[2]);
        }
        data.ttucTrend.append(point);
    }

    platforms.total = platforms.windows + platforms.android + platforms.other;
    data.platforms = platforms;

    // Errors with equal counts keep the order in which they first appeared in the rows, which also
    // decides who makes the cut below.
    std::stable_sort(errors.begin(), errors.end(),
                     [](const ErrorGroup &a, const ErrorGroup &b) { return a.count > b.count; });
    for (qsizetype e = 0; e < errors.size() && e < kTopErrors; ++e)
        data.topErrors.append(TopErrorItem{errors[e].message, errors[e].category, errors[e].count, errors[e].lastSeen});

    data.featureAdoption = featureItems(features);
    return data;
}

QCoro::Task<Result<AdminAnalyticsData>> LocalAdminAnalyticsRepositoryImpl::getAnalyticsData(int days) {
    // The database pointer and the host are copied into the coroutine, so nothing after the first
    // suspension reads this object.
    auto database = m_database;
    const QString apiHost = m_apiHost;
    const QDateTime now = m_now();
    std::exception_ptr failure;
    try {
        core::sql::Rows rows = co_await database->analyticsDao().eventRowsSince(periodStart(now, days));
        // The rows are turned into events, condensed and released on the worker: over a busy
        // month that is a hundred thousand rows the window must not wait for.
        // A named task: GCC 12 destroys a capturing lambda written inside a co_await expression
        // twice, and here the second release of its strings raced the worker's copy.
        auto aggregating = inBackground([rows = std::move(rows), now, days, apiHost]() mutable {
            // The exchange moves the rows out of the job and leaves its captured list empty. This
            // is why the lambda has to be mutable.
            const QList<AnalyticsEvent> events = dao::all<AnalyticsEvent>(std::exchange(rows, {}));
            return aggregate(events, now, days, apiHost);
        });
        AdminAnalyticsData data = co_await std::move(aggregating);
        co_return Right(std::move(data));
    } catch (...) {
        failure = std::current_exception();
    }
    co_return Left(core::mapExceptionToFailure(failure, kReadFailure, kLogger));
}

QCoro::Task<Result<core::Unit>> LocalAdminAnalyticsRepositoryImpl::clearAnalyticsData() {
    // The copied pointer keeps the database alive while the clearing is awaited, even if the
    // repository goes away. An exception from it becomes a failure value instead of reaching the
    // caller.
    auto database = m_database;
    std::exception_ptr failure;
    try {
        co_await database->analyticsDao().clearAll();
        co_return Right(core::unit);
    } catch (...) {
        failure = std::current_exception();
    }
    co_return Left(core::mapExceptionToFailure(failure, kClearFailure, kLogger));
}

} // namespace pylo::hub
