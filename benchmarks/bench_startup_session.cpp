// A returning user's stored session, written the way the program keeps it, for the start-up
// measurement: `seed` signs in against the server of PYLO_API_BASE_URL (the tokens and the user
// id go to the keyring, the profile to the user's database), chooses a student group, answers
// the usage-data question and stores this week's timetable and the teacher list as the first
// online session does; `forget` removes the keyring's entries again, so that the next start is a
// new user's. The home, the configuration and the server come from the environment, as for the
// program. Exit code 0 when everything was written.
#include <cstdio>

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTimer>

#include "app/composition.h"
#include "core/analytics/analytics_repository.h"
#include "di/injection.h"
#include "di/service_locator.h"
#include "domain/repositories/auth_repository.h"
#include "domain/repositories/settings_repository.h"
#include "domain/repositories/teacher_repository.h"
#include "domain/usecases/get_week_schedule_use_case.h"
#include "platform/app_config.h"
#include "platform/secret_store.h"
#include "utils/detach.h"

namespace {

Q_LOGGING_CATEGORY(lcSeed, "PYLO_BENCH_SESSION")

using pylo::core::getIt;

// Answers what could not be written, or nothing.
QCoro::Task<const char *> seed() {
    co_await pylo::hub::registerServices(getIt());
    auto auth = getIt().get<pylo::hub::AuthRepository>();
    const auto signedIn = co_await auth->login(QStringLiteral("student"), QStringLiteral("student"));
    if (signedIn.isLeft())
        co_return ("the sign-in failed");
    auto settings = getIt().get<pylo::hub::SettingsRepository>();
    const std::pair<const char *, const char *> choices[] = {
        {"work_mode", "student"}, {"faculty_name", "Факультет информационных технологий"}, {"group_name", "ИС-21_1"}};
    for (const auto &[key, value] : choices)
        if ((co_await settings->setSetting(QString::fromUtf8(key), QString::fromUtf8(value))).isLeft())
            co_return ("a work-mode setting was not stored");
    co_await getIt().get<pylo::hub::AnalyticsRepository>()->setConsent(pylo::hub::AnalyticsConsent::denied);
    if ((co_await getIt().get<pylo::hub::TeacherRepository>()->getTeachers()).isLeft())
        co_return ("the teacher list was not stored");
    if ((co_await getIt().get<pylo::hub::GetWeekScheduleUseCase>()->sync(0)).isLeft())
        co_return ("this week's timetable was not stored");
    const auto week = co_await getIt().get<pylo::hub::GetWeekScheduleUseCase>()->get(0);
    if (week.isLeft())
        co_return ("this week's timetable cannot be read back");
    co_return nullptr;
}

QCoro::Task<const char *> forget() {
    const pylo::core::AppConfig config = pylo::core::AppConfig::load(QProcessEnvironment::systemEnvironment(), QString());
    co_await pylo::hub::PlatformEdges::ofThisComputer(config).secretStore()->removeAll();
    co_return nullptr;
}

QCoro::Task<> run(bool seeding) {
    const char *failed = "an error was thrown";
    try {
        // Not one await of a conditional expression: GCC's coroutine frame mishandles the
        // branches' tasks, and the helper crashed as soon as its work was done.
        if (seeding)
            failed = co_await seed();
        else
            failed = co_await forget();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_startup_session: %s\n", e.what());
    }
    if (failed)
        std::fprintf(stderr, "bench_startup_session: %s\n", failed);
    QCoreApplication::exit(failed ? 1 : 0);
}

} // namespace

int main(int argc, char **argv) {
    QGuiApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Pylo"));
    QCoreApplication::setApplicationName(QStringLiteral("Pylo Hub"));
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (mode != QLatin1String("seed") && mode != QLatin1String("forget")) {
        std::fprintf(stderr, "usage: bench_startup_session seed|forget\n");
        return 2;
    }
    QTimer::singleShot(0, &app, [mode] { pylo::core::detach(run(mode == QLatin1String("seed")), lcSeed()); });
    const int code = QGuiApplication::exec();
    getIt().reset();
    pylo::core::settleDetachedWork(std::chrono::seconds(2));
    return code;
}
