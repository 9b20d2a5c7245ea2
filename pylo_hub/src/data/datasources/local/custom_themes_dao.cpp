/*
 * Runs the statements on custom_themes for one AppDatabase. Each method builds its SQL, hands it
 * to the SQL database and then suspends until the outcome arrives, which the reads turn into row
 * objects and the single writes into an id, a flag or a count. The reads can select whole rows
 * because CustomTheme::fromRow looks the columns up by name.
 */
#include "data/datasources/local/custom_themes_dao.h"

#include "data/datasources/local/app_database.h"
#include "data/datasources/local/dao_support.h"

namespace pylo::hub {

using core::sql::Rows;
using core::sql::Statement;

QCoro::Task<QList<CustomTheme>> CustomThemesDao::getAllThemes() {
    auto pending = m_db.sql().query(Statement(QStringLiteral("SELECT * FROM \"custom_themes\"")));
    co_return dao::all<CustomTheme>(co_await std::move(pending));
}

QCoro::Task<std::optional<CustomTheme>> CustomThemesDao::getActiveTheme() {
    Statement s(QStringLiteral("SELECT * FROM \"custom_themes\" WHERE \"is_active\" = ?"), {true});
    auto pending = m_db.sql().query(std::move(s));
    co_return dao::singleOrNone<CustomTheme>(co_await std::move(pending), "custom_themes that are active");
}

QCoro::Task<std::optional<CustomTheme>> CustomThemesDao::getThemeById(qint64 id) {
    Statement s(QStringLiteral("SELECT * FROM \"custom_themes\" WHERE \"id\" = ?"), {id});
    auto pending = m_db.sql().query(std::move(s));
    co_return dao::singleOrNone<CustomTheme>(co_await std::move(pending), "custom_themes with one id");
}

QCoro::Task<qint64> CustomThemesDao::insertTheme(CustomThemesCompanion theme) {
    Statement s = AppDatabase::customThemes().insert(theme.toValues());
    auto pending = m_db.sql().execute(std::move(s));
    co_return (co_await std::move(pending)).lastInsertRowId;
}

QCoro::Task<bool> CustomThemesDao::updateTheme(qint64 id, CustomThemesCompanion theme) {
    Statement s = AppDatabase::customThemes().update(theme.toValues(), QStringLiteral("id"), id);
    auto pending = m_db.sql().execute(std::move(s));
    // SQLite counts a matched row even when the new values equal the old ones, so false means that
    // no row has this id.
    co_return (co_await std::move(pending)).changes > 0;
}

QCoro::Task<qint64> CustomThemesDao::deleteTheme(qint64 id) {
    Statement s(QStringLiteral("DELETE FROM \"custom_themes\" WHERE \"id\" = ?"), {id});
    auto pending = m_db.sql().execute(std::move(s));
    // An unknown id is not an error and gives 0.
    co_return (co_await std::move(pending)).changes;
}

QCoro::Task<void> CustomThemesDao::setActiveTheme(qint64 id) {
    // The clearing has to come first: with 3 active and 5 asked for, 3 is cleared and then 5 is
    // set, whereas the other order would clear 5 again. Asking for 3 itself clears it and sets it
    // back.
    std::vector<Statement> steps{
        Statement(QStringLiteral("UPDATE \"custom_themes\" SET \"is_active\" = ? WHERE \"is_active\" = ?"), {false, true}),
        Statement(QStringLiteral("UPDATE \"custom_themes\" SET \"is_active\" = ? WHERE \"id\" = ?"), {true, id})};
    auto pending = m_db.sql().batch(std::move(steps));
    co_await std::move(pending);
}

} // namespace pylo::hub
