/*
 * Defines the tables of the per-user store, the plan that creates or upgrades its file, and the
 * object that owns the SQL database. The table definitions are shared: migrationPlan creates
 * tables from them, and CustomThemesDao builds its inserts and updates from customThemes().
 * Changing a definition therefore reaches new files at once, while an existing file changes only
 * through a higher kSchemaVersion and a step for it. The constructor hands the plan to the SQL
 * database, which callers then reach through sql() or the data access object.
 */
#include "data/datasources/local/app_database.h"

#include "data/datasources/local/custom_themes_dao.h"
#include "data/datasources/local/local_database_file.h"
#include "platform/log_channels.h"

namespace pylo::hub {

const QLoggingCategory &appDatabaseLog() { return core::logChannel(AppDatabase::kLogChannel); }

using core::sql::Column;
using core::sql::Connection;
using core::sql::Statement;
using core::sql::TableDef;

namespace {
void create(Connection &c, const TableDef &t) { c.execute(Statement(t.createSql())); }
} // namespace

// The default of 300 seconds repeats the initial ttlSeconds of CachedScheduleWeek; keep the two
// equal.
const TableDef &AppDatabase::cachedScheduleWeeks() {
    static const TableDef t(QStringLiteral("cached_schedule_weeks"),
                            {Column::text(QStringLiteral("cache_key")), Column::text(QStringLiteral("json_payload")),
                             Column::dateTime(QStringLiteral("cached_at")),
                             Column::integer(QStringLiteral("ttl_seconds")).defaultsTo(QStringLiteral("300"))},
                            QStringLiteral("cache_key"));
    return t;
}

const TableDef &AppDatabase::appSettings() {
    static const TableDef t(QStringLiteral("app_settings"),
                            {Column::text(QStringLiteral("key")), Column::text(QStringLiteral("value"))},
                            QStringLiteral("key"));
    return t;
}

// author_name comes last because step 5 adds it to older files, and SQLite appends an added column
// at the end. It is nullable, since rows already there have no value for it.
const TableDef &AppDatabase::newsCache() {
    static const TableDef t(QStringLiteral("news_cache"),
                            {Column::text(QStringLiteral("id")), Column::text(QStringLiteral("title")),
                             Column::text(QStringLiteral("preview_text")), Column::integer(QStringLiteral("date")).orNull(),
                             Column::text(QStringLiteral("image_url")).orNull(),
                             Column::text(QStringLiteral("url")).orNull(),
                             Column::text(QStringLiteral("author_name")).orNull()},
                            QStringLiteral("id"));
    return t;
}

const TableDef &AppDatabase::newsDetailCache() {
    static const TableDef t(QStringLiteral("news_detail_cache"),
                            {Column::text(QStringLiteral("id")), Column::text(QStringLiteral("title")),
                             Column::text(QStringLiteral("content_html")), Column::integer(QStringLiteral("date")).orNull(),
                             Column::text(QStringLiteral("image_url")).orNull(),
                             Column::text(QStringLiteral("author")).orNull(),
                             Column::text(QStringLiteral("gallery_urls")).orNull()},
                            QStringLiteral("id"));
    return t;
}

// is_admin and is_developer have no default, so an insert must give both, whereas is_banned may be
// left out and becomes false.
const TableDef &AppDatabase::userProfileCache() {
    static const TableDef t(
        QStringLiteral("user_profile_cache"),
        {Column::integer(QStringLiteral("id")), Column::text(QStringLiteral("lastname")).orNull(),
         Column::text(QStringLiteral("name")), Column::text(QStringLiteral("firstname")).orNull(),
         Column::text(QStringLiteral("username")), Column::boolean(QStringLiteral("is_admin")),
         Column::boolean(QStringLiteral("is_developer")), Column::text(QStringLiteral("moodle_username")).orNull(),
         Column::boolean(QStringLiteral("is_banned")).defaultsTo(false), Column::text(QStringLiteral("avatar")).orNull()},
        QStringLiteral("id"));
    return t;
}

// The schema does not limit how many rows are active; CustomThemesDao::setActiveTheme keeps to one
// by clearing before it sets.
const TableDef &AppDatabase::customThemes() {
    static const TableDef t(QStringLiteral("custom_themes"),
                            {Column::integer(QStringLiteral("id")), Column::text(QStringLiteral("json_payload")),
                             Column::boolean(QStringLiteral("is_active")).defaultsTo(false)},
                            QStringLiteral("id"));
    return t;
}

core::sql::MigrationPlan AppDatabase::migrationPlan() {
    core::sql::MigrationPlan plan;
    plan.version = kSchemaVersion;
    plan.create = [](Connection &c) {
        create(c, cachedScheduleWeeks());
        create(c, appSettings());
        create(c, newsCache());
        create(c, newsDetailCache());
        create(c, userProfileCache());
        create(c, customThemes());
    };
    // Each number is the version the step leads to: a file at version 7 runs 8 and then 9. The
    // steps use the current table definitions, not those of the version they lead to.
    plan.step = [](Connection &c, int step) {
        switch (step) {
        case 3:
            create(c, newsCache());
            create(c, newsDetailCache());
            // Files this old are expected to hold the settings table; one that does not gets it.
            create(c, appSettings());
            break;
        case 4:
            create(c, cachedScheduleWeeks());
            break;
        // A file coming from version 2 already got this column in step 3, so the statement fails
        // as a duplicate column and alreadyApplied accepts that.
        case 5:
            c.execute(Statement(newsCache().addColumnSql(QStringLiteral("author_name"))));
            break;
        case 6:
            create(c, userProfileCache());
            break;
        case 7:
            create(c, customThemes());
            break;
        case 8:
            c.execute(Statement(userProfileCache().addColumnSql(QStringLiteral("avatar"))));
            break;
        // The drops come first so that both tables are rebuilt with the current columns. Their
        // cached rows are lost; the other tables keep theirs.
        case 9:
            c.execute(Statement(newsCache().dropSql()));
            c.execute(Statement(newsDetailCache().dropSql()));
            create(c, newsCache());
            create(c, newsDetailCache());
            break;
        default:
            break;
        }
    };
    // Steps 3 and 6 create their tables with the columns that steps 5 and 8 add later.
    plan.alreadyApplied = [](int, const core::sql::SqlError &e) { return e.isDuplicateColumn(); };
    // A new table needs its name here as well as a line in plan.create and a step for existing
    // files.
    for (const TableDef *t :
         {&cachedScheduleWeeks(), &appSettings(), &newsCache(), &newsDetailCache(), &userProfileCache(), &customThemes()})
        plan.tables << t->name();
    return plan;
}

AppDatabase::AppDatabase(QString userId, std::optional<QString> directory)
    : m_userId(std::move(userId)), m_directory(std::move(directory)) {
    // Both parameters have been moved from by now, so only the members may be read here. A user id
    // of 42 gives pylo_hub_42.db.
    m_sql = std::make_unique<core::sql::Database>(
        localDatabaseOptions(m_directory, fileName(m_userId), migrationPlan(), kLogChannel));
}

// Defined here because destroying the unique_ptr needs the complete CustomThemesDao, which the
// header only declares.
AppDatabase::~AppDatabase() = default;

QString AppDatabase::filePath() const { return localDatabasePath(m_directory, fileName(m_userId)); }

CustomThemesDao &AppDatabase::customThemesDao() {
    if (!m_customThemes)
        m_customThemes = std::make_unique<CustomThemesDao>(*this);
    return *m_customThemes;
}

QCoro::Task<void> AppDatabase::close() { return m_sql->close(); }

} // namespace pylo::hub
