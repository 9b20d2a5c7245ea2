/*
 * Builds the options for opening a database file, with its location wrapped in a callable, so the
 * folder is looked up when the path is asked for and not when the options are made.
 */
#include "data/datasources/local/local_database_file.h"

#include <QDir>
#include <QStandardPaths>

namespace pylo::hub {

QString localDatabasePath(const std::optional<QString> &directory, const QString &fileName) {
    const QString folder = directory ? *directory : QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QDir(folder).filePath(fileName);
}

core::sql::DatabaseOptions localDatabaseOptions(std::optional<QString> directory, QString fileName,
                                                core::sql::MigrationPlan plan, QString logChannel) {
    core::sql::DatabaseOptions o;
    // The lambda owns the directory and the name, because both parameters are gone by the time it
    // is called.
    o.path = [directory = std::move(directory), fileName = std::move(fileName)] {
        return localDatabasePath(directory, fileName);
    };
    o.migrations = std::move(plan);
    o.logChannel = std::move(logChannel);
    return o;
}

} // namespace pylo::hub
