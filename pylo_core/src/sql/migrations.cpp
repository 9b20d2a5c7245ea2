/*
 * Compares the file's stored version with the plan's, then creates the schema, climbs step by
 * step, or only rewrites the number.
 */
#include "sql/migrations.h"

namespace pylo::core::sql {

void migrate(Connection &c, const MigrationPlan &plan, const QLoggingCategory &log) {
    const int stored = c.userVersion();
    if (stored == plan.version)
        return;
    if (stored == 0) {
        c.transaction([&] {
            if (plan.create)
                plan.create(c);
            c.setUserVersion(plan.version);
        });
        return;
    }
    qCInfo(log).noquote() << QStringLiteral("Upgrading database from %1 to %2").arg(stored).arg(plan.version);
    // Stored 2 with plan 4 runs steps 3 and 4; stored 5 with plan 3 runs none and falls through to
    // the re-marking below.
    for (int n = stored + 1; n <= plan.version; ++n) {
        try {
            c.transaction([&] {
                if (plan.step)
                    plan.step(c, n);
                c.setUserVersion(n);
            });
        } catch (const SqlError &e) {
            qCWarning(log).noquote() << QStringLiteral("Error during migration step %1").arg(n) << e.textForm();
            if (!plan.alreadyApplied || !plan.alreadyApplied(n, e))
                throw MigrationError(n, e);
            // The rollback also undid the version written with the step, so it is recorded here by
            // itself.
            c.transaction([&] { c.setUserVersion(n); });
        }
    }
    if (stored > plan.version)
        c.setUserVersion(plan.version);
}

} // namespace pylo::core::sql
