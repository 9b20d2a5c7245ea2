#pragma once

#include <optional>

#include <QList>

#include <qcoro/qcorotask.h>

#include "data/datasources/local/app_database_rows.h"

namespace pylo::hub {

class AppDatabase;

// The user's custom themes (custom_themes). At most one row is active. Belongs to its
// AppDatabase, which makes it at its first use.
class CustomThemesDao {
public:
    explicit CustomThemesDao(AppDatabase &db) : m_db(db) {}

    // In ascending id.
    QCoro::Task<QList<CustomTheme>> getAllThemes();
    // The active row, or none; more than one active row fails with a state error.
    QCoro::Task<std::optional<CustomTheme>> getActiveTheme();
    QCoro::Task<std::optional<CustomTheme>> getThemeById(qint64 id);
    // A plain insert of the present values; answers the id SQLite gave the row (one above the
    // largest). A companion without a payload is refused before any SQL runs.
    QCoro::Task<qint64> insertTheme(CustomThemesCompanion theme);
    // Sets the present values on that row; true when a row changed.
    QCoro::Task<bool> updateTheme(qint64 id, CustomThemesCompanion theme);
    // The number of rows deleted.
    QCoro::Task<qint64> deleteTheme(qint64 id);
    // In one transaction: every active row is cleared, then that row set active. An id that no
    // row has leaves no row active; a failure leaves the previous active row as it was.
    QCoro::Task<void> setActiveTheme(qint64 id);

private:
    AppDatabase &m_db;
};

} // namespace pylo::hub
