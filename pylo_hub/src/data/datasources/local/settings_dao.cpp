/*
 * Runs the key-value reads, writes and deletes on app_settings as SQL on the shared AppDatabase,
 * with keys bound as parameters and never spliced into the text. The coroutines start their
 * statement through m_db, then await a pending result held in their own frame. watchMultiple is no
 * coroutine: it wraps a database watch in a stream that converts each result set to AppSetting
 * rows.
 */
#include "data/datasources/local/settings_dao.h"

#include "data/datasources/local/dao_support.h"
#include "sql/watch_stream.h"

namespace pylo::hub {

using core::sql::Rows;
using core::sql::Statement;
using core::sql::Value;

// Coroutines here build their statement and hand it over before the first suspension; after it
// they touch nothing but their own locals, so they may outlive this object.

QCoro::Task<std::optional<QString>> SettingsDao::getSetting(QString key) {
    Statement s(QStringLiteral("SELECT \"value\" FROM \"app_settings\" WHERE \"key\" = ?"), {std::move(key)});
    auto pending = m_db.sql().query(std::move(s));
    const Rows rows = co_await std::move(pending);
    // A missing key gives nullopt, which keeps it distinct from a key stored with an empty value.
    if (rows.isEmpty())
        co_return std::nullopt;
    co_return rows.front().text("value");
}

QCoro::Task<void> SettingsDao::setSetting(QString key, QString value) {
    Statement s = AppDatabase::appSettings().upsert(AppSetting{std::move(key), std::move(value)}.toValues());
    auto pending = m_db.sql().execute(std::move(s));
    co_await std::move(pending);
}

QCoro::Task<void> SettingsDao::deleteSetting(QString key) {
    Statement s(QStringLiteral("DELETE FROM \"app_settings\" WHERE \"key\" = ?"), {std::move(key)});
    auto pending = m_db.sql().execute(std::move(s));
    co_await std::move(pending);
}

core::Stream<QList<AppSetting>> SettingsDao::watchMultiple(QStringList keys) {
    QStringList marks;
    std::vector<Value> args;
    for (auto &k : keys) {
        // Marks and args grow together, so three keys give "?, ?, ?" with three bound values in
        // the same order.
        marks << QStringLiteral("?");
        args.emplace_back(std::move(k));
    }
    Statement s(QStringLiteral("SELECT * FROM \"app_settings\" WHERE \"key\" IN (%1)").arg(marks.join(QStringLiteral(", "))),
                std::move(args));
    return core::sql::mapStream<QList<AppSetting>>(m_db.sql().watch(std::move(s)), &dao::all<AppSetting>);
}

} // namespace pylo::hub
