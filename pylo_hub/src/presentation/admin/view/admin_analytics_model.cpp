/*
 * Prepares the analytics dashboard for QML: AdminState.analyticsData becomes ready-made texts,
 * colours and bar lengths, worked out anew at each read. The getters go through data(), which
 * falls back to an empty value, so they need no null checks of their own. In the other direction,
 * attached(), reload(), choosePeriod() and clear() add events to the holder. The model itself
 * keeps only the chosen period and whether a clearing runs; refresh() uses the latter to bring the
 * period back in line with the holder's reload.
 */
#include "presentation/admin/view/admin_analytics_model.h"

#include <QVariantMap>

#include "presentation/admin/view/admin_page_model.h"
#include "presentation/admin/view/analytics_chart_geometry.h"

namespace pylo::hub {

using namespace admin;

namespace chart = analytics_chart;

namespace {
// data() returns a reference, so the value it falls back on has to outlive the call.
const AdminAnalyticsData kNoData;

// Keys are read as Latin-1 text; a key given twice keeps its last value.
QVariantMap item(std::initializer_list<std::pair<const char *, QVariant>> fields) {
    QVariantMap m;
    for (const auto &[k, v] : fields)
        m.insert(QLatin1String(k), v);
    return m;
}
} // namespace

// The reference may point into the current state, so use it at once and don't hold it across a
// state change.
const AdminAnalyticsData &AdminAnalyticsModel::data() const {
    return state().analyticsData ? *state().analyticsData : kNoData;
}

// Loaded figures win over a running load: a reload leaves the dashboard up, and the spinner shows
// just when there is nothing to display yet. A first load that fails ends in Empty.
AdminTabModel::View AdminAnalyticsModel::view() const {
    if (state().analyticsData)
        return View::Dashboard;
    return state().analyticsLoading ? View::Spinner : View::Empty;
}

bool AdminAnalyticsModel::demonstration() const { return data().isDemonstration; }

QString AdminAnalyticsModel::subtitle() const {
    if (!state().analyticsData)
        return {};
    return QStringLiteral("Обновлено в ") + data().generatedAt.toString(QStringLiteral("HH:mm:ss")) +
           QStringLiteral(" (Локальный анализ)");
}

// The last point is taken as today, so dauWauMau has to run from oldest to newest. An empty trend
// falls back to a default point, which keeps all three tiles in place.
QVariantList AdminAnalyticsModel::userTiles() const {
    const auto &points = data().dauWauMau;
    const DauWauMauPoint today = points.isEmpty() ? DauWauMauPoint{} : points.last();
    return {item({{"label", QStringLiteral("DAU")},
                  {"value", QString::number(today.dau)},
                  {"caption", QStringLiteral("За сегодня")},
                  {"color", QStringLiteral("#2196F3")}}),
            item({{"label", QStringLiteral("WAU")},
                  {"value", QString::number(today.wau)},
                  {"caption", QStringLiteral("За 7 дней")},
                  {"color", QStringLiteral("#3F51B5")}}),
            item({{"label", QStringLiteral("MAU")},
                  {"value", QString::number(today.mau)},
                  {"caption", QStringLiteral("За 30 дней")},
                  {"color", QStringLiteral("#9C27B0")}})};
}

QVariantList AdminAnalyticsModel::ttucItems() const {
    const auto &points = data().ttucTrend;
    const TtucTrendPoint today = points.isEmpty() ? TtucTrendPoint{} : points.last();
    // Nothing recorded today: no figure, rather than a "0 мс" nobody measured.
    const auto ms = [](const std::optional<qint64> &v) {
        return v ? QString::number(*v) + QStringLiteral(" мс") : kNoFigure;
    };
    // The measured flag goes with the text: a recorded 0 gives "0 мс" and true, an absent value
    // gives the dash and false.
    const auto entry = [&](const QString &label, const std::optional<qint64> &v, const QString &color) {
        return item({{"label", label}, {"value", ms(v)}, {"measured", v.has_value()}, {"color", color}});
    };
    return {entry(QStringLiteral("Расписание"), today.scheduleMs, QStringLiteral("#FF9800")),
            entry(QStringLiteral("Новости"), today.newsMs, QStringLiteral("#009688")),
            entry(QStringLiteral("Вход"), today.loginMs, QStringLiteral("#FF5722"))};
}

QVariantList AdminAnalyticsModel::platformRows() const {
    const PlatformBreakdown &p = data().platforms;
    const auto row = [&](const QString &label, qint64 count, const QString &color, const QString &icon) {
        // With no sessions, 0/0 would be NaN, which the clamp below would not bring into range.
        // Otherwise 30 of 120 sessions give 0.25.
        const double part = p.total == 0 ? 0.0 : static_cast<double>(count) / static_cast<double>(p.total);
        return item({{"label", label},
                     {"figures", QString(QString::number(count) + QStringLiteral(" сессий (") +
                                         chart::share(count, p.total) + QStringLiteral("%)"))},
                     {"share", std::clamp(part, 0.0, 1.0)},
                     {"color", color},
                     {"icon", icon}});
    };
    QVariantList rows{row(QStringLiteral("Windows"), p.windows, QStringLiteral("#2196F3"), QStringLiteral("desktop")),
                      row(QStringLiteral("Android"), p.android, QStringLiteral("#4CAF50"), QStringLiteral("android"))};
    // Windows and Android keep their rows even at zero; this one appears only when something was
    // counted.
    if (p.other > 0)
        rows.append(row(QStringLiteral("Другие (macOS / Linux)"), p.other, QStringLiteral("#9C27B0"),
                        QStringLiteral("deviceOther")));
    return rows;
}

// percent is on a scale of 0 to 100 and share on one of 0 to 1: 42.5 becomes 0.425.
QVariantList AdminAnalyticsModel::featureRows() const {
    QVariantList rows;
    for (const FeatureAdoptionItem &f : data().featureAdoption)
        rows.append(item({{"label", f.label},
                          {"figures", QString(QString::number(f.count) + QStringLiteral(" переходов (") +
                                              chart::oneDecimal(f.percent) + QStringLiteral("%)"))},
                          {"share", std::clamp(f.percent / 100.0, 0.0, 1.0)}}));
    return rows;
}

QVariantList AdminAnalyticsModel::errorRows() const {
    QVariantList rows;
    for (const TopErrorItem &e : data().topErrors)
        rows.append(item({{"count", QString(QString::number(e.count) + QStringLiteral("×"))},
                          {"message", e.message},
                          {"details", QString(QStringLiteral("Категория: ") + e.category + QStringLiteral(" • ") +
                                              e.lastSeen.toLocalTime().toString(QStringLiteral("dd.MM HH:mm")))}}));
    return rows;
}

// The 1 is this tab's number for loadForTab(), which may answer with no event; then nothing is
// requested.
void AdminAnalyticsModel::attached() {
    if (auto load = AdminPageModel::loadForTab(1, state(), m_period))
        add(std::move(*load));
}

void AdminAnalyticsModel::reload() { add(LoadAdminAnalytics{m_period}); }

void AdminAnalyticsModel::choosePeriod(int days) {
    // The period on screen is already loaded (or loading); only the other one is asked for.
    if ((days != 7 && days != 30) || days == m_period)
        return;
    // The period changes before the answer arrives, so the control moves at once. From 30, a call
    // with 7 loads 7 days, a second 7 does nothing, and 14 is ignored.
    m_period = days;
    emit changed();
    add(LoadAdminAnalytics{m_period});
}

void AdminAnalyticsModel::clear() {
    // Raised before the event goes out, because refresh() ignores every state that comes while it
    // is down.
    m_clearing = true;
    add(ClearAdminAnalytics{});
}

// Follows a clearing to its end; outside one the chosen period is left alone.
void AdminAnalyticsModel::refresh() {
    if (!m_clearing)
        return;
    if (state().successMessage == AdminBloc::kAnalyticsCleared) {
        // The holder reloads 30 days after a clearing: the control marks the figures it brings.
        m_clearing = false;
        m_period = 30;
    } else if (!state().analyticsLoading) {
        // No success text and no analytics load running: the wait ends and the period stays as
        // chosen.
        m_clearing = false;
    }
}

} // namespace pylo::hub
