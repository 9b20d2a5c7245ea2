#pragma once

#include <QtTest>

#include <memory>

#include <QDir>
#include <QTemporaryDir>

#include "data/datasources/local/analytics/analytics_dao.h"
#include "data/datasources/local/analytics/analytics_database.h"
#include "data/repositories/analytics_repository_impl.h"
#include "data/repositories/device_profile_provider.h"
#include "memory_token_store.h"
#include "platform/preferences_store.h"
#include "test_await.h"

// Shared by the analytics suites: a real analytics file and a real preferences file in a
// temporary directory, and the repository over them.
namespace analytics_test {

using pylo::core::Json;

// A clock the test moves by hand.
struct ManualClock {
    QDateTime now = QDateTime(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC);
    pylo::hub::NowFunction function() {
        return [this] { return now; };
    }
    void advance(qint64 ms) { now = now.addMSecs(ms); }
};

struct Bench {
    QTemporaryDir dir;
    std::shared_ptr<pylo::hub::AnalyticsDatabase> db;
    std::shared_ptr<pylo::core::PreferencesStore> prefs;
    std::shared_ptr<pylo::test::MemoryTokenStore> tokens = std::make_shared<pylo::test::MemoryTokenStore>();
    std::shared_ptr<pylo::hub::DeviceProfileProvider> profiles = std::make_shared<pylo::hub::DeviceProfileProvider>();

    explicit Bench(int busyTimeoutMs = 5000) {
        openDatabase(busyTimeoutMs);
        reopenPreferences();
    }
    // A read the store still holds ends with the bench, and its reader with it.
    ~Bench() { tokens->releaseHeldReads(); }
    void openDatabase(int busyTimeoutMs = 5000) {
        pylo::hub::AnalyticsDatabase::Options o;
        o.directory = dir.path();
        o.busyTimeoutMs = busyTimeoutMs;
        db = std::make_shared<pylo::hub::AnalyticsDatabase>(o);
    }
    // A new store over the same file: what the next start of the program reads.
    void reopenPreferences() {
        prefs.reset();
        prefs = std::make_shared<pylo::core::SettingsPreferencesStore>(dir.filePath(QStringLiteral("preferences.json")));
    }
    std::shared_ptr<pylo::hub::AnalyticsRepositoryImpl> repository(pylo::hub::AnalyticsRepositoryImpl::Options o = {}) {
        return std::make_shared<pylo::hub::AnalyticsRepositoryImpl>(db, profiles, tokens, prefs, std::move(o));
    }
    QList<pylo::hub::AnalyticsEvent> rows() {
        return pylo::test::await(db->analyticsDao().eventsSince(QDateTime::fromSecsSinceEpoch(0)));
    }
    QList<pylo::hub::AnalyticsEvent> rowsNamed(const QString &name) {
        QList<pylo::hub::AnalyticsEvent> out;
        for (const auto &r : rows())
            if (r.name == name)
                out << r;
        return out;
    }
};

inline Json props(const pylo::hub::AnalyticsEvent &row) { return Json::parse(row.propsJson.toStdString()); }

inline QString text(const Json &value) { return QString::fromStdString(value.dump()); }

} // namespace analytics_test
