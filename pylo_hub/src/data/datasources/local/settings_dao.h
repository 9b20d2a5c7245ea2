#pragma once

#include <optional>

#include <QList>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include "data/datasources/local/app_database.h"
#include "data/datasources/local/app_database_rows.h"
#include "utils/stream.h"

namespace pylo::hub {

// The user's key-value settings store (app_settings). Keys and values are taken as given.
class SettingsDao {
public:
    explicit SettingsDao(AppDatabase &db) : m_db(db) {}

    QCoro::Task<std::optional<QString>> getSetting(QString key);
    // Replaces the value of an existing key, adds a row for a new one.
    QCoro::Task<void> setSetting(QString key, QString value);
    QCoro::Task<void> deleteSetting(QString key);
    // The rows of the given keys that exist, in no particular order, again after every write to
    // the table.
    core::Stream<QList<AppSetting>> watchMultiple(QStringList keys);

private:
    AppDatabase &m_db;
};

} // namespace pylo::hub
