#pragma once

#include <memory>
#include <optional>

#include <QString>

#include <qcoro/qcorotask.h>

#include "sql/database.h"
#include "sql/table.h"

class QLoggingCategory;

namespace pylo::hub {

class CustomThemesDao;

// The channel of AppDatabase::kLogChannel, for what is logged about the user's database outside
// its statements.
const QLoggingCategory &appDatabaseLog();

// The signed-in user's offline store: one SQLite file per user ("pylo_hub_<id>.db" in the
// documents directory) with six tables at schema version 9. Creating it touches no file; the
// file opens, and is created or upgraded, at the first statement. Each upgrade step runs in its
// own transaction: a step that really fails leaves the file at the version before it (the
// step runs again at the next opening), and a file that is not a database is moved aside.
class AppDatabase {
public:
    static constexpr int kSchemaVersion = 9;
    static inline const QString kLogChannel = QStringLiteral("AppDatabase");

    // `directory` replaces the documents directory (tests use a temporary one).
    explicit AppDatabase(QString userId, std::optional<QString> directory = std::nullopt);
    ~AppDatabase();
    AppDatabase(const AppDatabase &) = delete;
    AppDatabase &operator=(const AppDatabase &) = delete;

    const QString &userId() const { return m_userId; }
    static QString fileName(const QString &userId) { return QStringLiteral("pylo_hub_") + userId + QStringLiteral(".db"); }
    // Where the file is, asking the platform for the documents directory when none was given.
    QString filePath() const;

    // The tables, in the order a new file creates them.
    static const core::sql::TableDef &cachedScheduleWeeks();
    static const core::sql::TableDef &appSettings();
    static const core::sql::TableDef &newsCache();
    static const core::sql::TableDef &newsDetailCache();
    static const core::sql::TableDef &userProfileCache();
    static const core::sql::TableDef &customThemes();

    static core::sql::MigrationPlan migrationPlan();

    // Where the data access objects send their statements.
    core::sql::Database &sql() { return *m_sql; }

    // Made at its first use and kept by this database.
    CustomThemesDao &customThemesDao();

    // Closes the file once the statements issued before have run; every watched query ends.
    QCoro::Task<void> close();

private:
    QString m_userId;
    std::optional<QString> m_directory;
    std::unique_ptr<core::sql::Database> m_sql;
    std::unique_ptr<CustomThemesDao> m_customThemes;
};

} // namespace pylo::hub
