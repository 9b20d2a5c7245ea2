/*
 * Lets a test change what the server answers and then wait, by count, until the repositories have
 * passed it on. Backend::start() brings up the server and its routes, the storage, the client and
 * the repositories, in that order; makeBloc() wraps the repositories in counting decorators, and
 * stop() takes things down again. Route handlers read Backend's fields when a request comes, so a
 * change made after start() shows in the next answer. Decorators and test share one Answers
 * object; start() replaces it, so a bloc made earlier goes on counting in the old one.
 */
#pragma once

#include <memory>

#include <QTemporaryDir>
#include <QtTest>

#include "auth_test_support.h"
#include "data/datasources/remote/auth_api_service.h"
#include "data/datasources/remote/schedule_api_service.h"
#include "data/datasources/remote/settings_api_service.h"
#include "data/datasources/remote/teacher_api_service.h"
#include "data/repositories/schedule_repository_impl.h"
#include "data/repositories/settings_repository_impl.h"
#include "data/repositories/teacher_repository_impl.h"
#include "presentation/workmode/bloc/work_mode_bloc.h"
#include "repo_test_support.h"

// The work-mode and teacher views over the real settings, schedule and teacher repositories:
// HTTPS to an in-process stand-in, a real per-user database on disk, the server's settings
// storage kept in memory by the stand-in's handlers. Each list route answers what the test put
// in `faculties`, `groupsByFaculty` and `teachers`; a faculty not in the map has no groups.
namespace workmode_test {

using pylo::core::Json;

// Thin wrappers around the real repositories that count the answers the holder has been given,
// so a test waits for "the lists have come back" rather than for time.
struct Answers {
    int choiceReads = 0; // the stored choice (one batch read of the settings)
    // The kinds share one counter: faculties, one faculty's groups and the teachers, each read
    // once, make 3. An answer that carries a failure counts as well.
    int lists = 0;       // faculty, group and teacher lists
};

// Counts just the batch read in getSettings(); reads of a single key, writes and session calls go
// straight to the real repository.
class CountingSettings final : public pylo::hub::SettingsRepository {
public:
    CountingSettings(std::shared_ptr<pylo::hub::SettingsRepository> real, std::shared_ptr<Answers> answers)
        : m_real(std::move(real)), m_answers(std::move(answers)) {}
    QCoro::Task<pylo::core::Result<std::optional<QString>>> getSetting(QString key) override {
        return m_real->getSetting(key);
    }
    QCoro::Task<pylo::core::Result<std::optional<QString>>> getStoredSetting(QString key) override {
        return m_real->getStoredSetting(key);
    }
    QCoro::Task<pylo::core::Result<pylo::hub::SettingsMap>> getSettings(QStringList keys) override {
        // The real read is started here, and its task is handed to a coroutine that counts when it
        // ends.
        return counted(m_real->getSettings(keys), m_answers);
    }
    QCoro::Task<pylo::core::Result<pylo::core::Unit>> setSetting(QString key, QString value) override {
        return m_real->setSetting(key, value);
    }
    QCoro::Task<pylo::core::Result<pylo::core::Unit>> deleteSetting(QString key) override {
        return m_real->deleteSetting(key);
    }
    QCoro::Task<pylo::core::Result<QList<pylo::hub::UserSession>>> getSessions() override { return m_real->getSessions(); }
    QCoro::Task<pylo::core::Result<pylo::core::Unit>> revokeSession(qint64 id) override { return m_real->revokeSession(id); }
    QCoro::Task<pylo::core::Result<pylo::core::Unit>> revokeAllOtherSessions() override {
        return m_real->revokeAllOtherSessions();
    }

private:
    // Static, with the task and the counter passed by value: the coroutine keeps what it needs in
    // its own frame and does not depend on this wrapper while it is suspended.
    static QCoro::Task<pylo::core::Result<pylo::hub::SettingsMap>>
    counted(QCoro::Task<pylo::core::Result<pylo::hub::SettingsMap>> read, std::shared_ptr<Answers> answers) {
        pylo::core::Result<pylo::hub::SettingsMap> answer = co_await std::move(read);
        // Reached when the read has ended with a success or a failure; an exception from it would
        // pass by without being counted.
        ++answers->choiceReads;
        co_return answer;
    }
    std::shared_ptr<pylo::hub::SettingsRepository> m_real;
    std::shared_ptr<Answers> m_answers;
};

// The list counterpart of counted(), shared by the schedule and teacher wrappers; T is deduced
// from the task. It takes its arguments by value for the same reason.
template <typename T>
QCoro::Task<pylo::core::Result<T>> countedList(QCoro::Task<pylo::core::Result<T>> read, std::shared_ptr<Answers> answers) {
    pylo::core::Result<T> answer = co_await std::move(read);
    ++answers->lists;
    co_return answer;
}

// Counts the faculty and group lists. Week schedules, their syncs and their streams are forwarded
// uncounted, so background work on a week does not disturb a test waiting for lists.
class CountingSchedule final : public pylo::hub::ScheduleRepository {
public:
    CountingSchedule(std::shared_ptr<pylo::hub::ScheduleRepository> real, std::shared_ptr<Answers> answers)
        : m_real(std::move(real)), m_answers(std::move(answers)) {}
    QCoro::Task<pylo::core::Result<QList<pylo::hub::Faculty>>> getFaculties() override {
        return countedList(m_real->getFaculties(), m_answers);
    }
    QCoro::Task<pylo::core::Result<QList<pylo::hub::Group>>> getGroups(QString facultyName) override {
        return countedList(m_real->getGroups(facultyName), m_answers);
    }
    QCoro::Task<pylo::core::Result<pylo::core::Unit>> syncWeeklySchedule(QString f, QString g, qint64 o, bool s) override {
        return m_real->syncWeeklySchedule(f, g, o, s);
    }
    QCoro::Task<pylo::core::Result<pylo::hub::ScheduleWeek>> getWeekSchedule(QString f, QString g, qint64 o) override {
        return m_real->getWeekSchedule(f, g, o);
    }
    pylo::core::Stream<pylo::core::Result<pylo::hub::ScheduleWeek>> watchWeeklySchedule(QString f, QString g,
                                                                                        qint64 o) override {
        return m_real->watchWeeklySchedule(f, g, o);
    }

private:
    std::shared_ptr<pylo::hub::ScheduleRepository> m_real;
    std::shared_ptr<Answers> m_answers;
};

// Counts the teacher list alone; a single teacher's card and schedules are forwarded as they are.
class CountingTeachers final : public pylo::hub::TeacherRepository {
public:
    CountingTeachers(std::shared_ptr<pylo::hub::TeacherRepository> real, std::shared_ptr<Answers> answers)
        : m_real(std::move(real)), m_answers(std::move(answers)) {}
    QCoro::Task<pylo::core::Result<QList<pylo::hub::TeacherInfo>>> getTeachers() override {
        return countedList(m_real->getTeachers(), m_answers);
    }
    QCoro::Task<pylo::core::Result<pylo::hub::TeacherInfo>> getTeacherInfo(QString name) override {
        return m_real->getTeacherInfo(name);
    }
    QCoro::Task<pylo::core::Result<pylo::core::Unit>> syncTeacherWeeklySchedule(QString n, qint64 o, bool s) override {
        return m_real->syncTeacherWeeklySchedule(n, o, s);
    }
    QCoro::Task<pylo::core::Result<pylo::hub::ScheduleWeek>> getTeacherSchedule(QString n, qint64 o) override {
        return m_real->getTeacherSchedule(n, o);
    }
    pylo::core::Stream<pylo::core::Result<pylo::hub::ScheduleWeek>> watchTeacherWeeklySchedule(QString n,
                                                                                               qint64 o) override {
        return m_real->watchTeacherWeeklySchedule(n, o);
    }

private:
    std::shared_ptr<pylo::hub::TeacherRepository> m_real;
    std::shared_ptr<Answers> m_answers;
};

// Used as start(), then makeBloc(), then stop(), and it can be started again after that. The route
// handlers capture `this`, so a Backend has to stay in place while its server runs.
struct Backend {
    pylo::test::TestCerts certs = pylo::test::TestCerts::fromEnvironment();
    QTemporaryDir dir;
    // Numbers the database paths, one for each start().
    int databases = 0;
    std::unique_ptr<pylo::standin::StandinServer> server;
    repo_test::StorageRoutes storageRoutes;
    std::shared_ptr<repo_test::CountingStorage> storage;
    std::shared_ptr<repo_test::SwitchableNetworkInfo> net;
    std::shared_ptr<pylo::hub::SettingsRepository> settings;
    std::shared_ptr<pylo::hub::ScheduleRepository> schedule;
    std::shared_ptr<pylo::hub::TeacherRepository> teachers;
    std::shared_ptr<Answers> answers = std::make_shared<Answers>();

    QStringList faculties;
    // Looked up by the faculty name exactly as it arrives in the request's query.
    std::map<QString, QStringList> groupsByFaculty;
    // Sent as it stands. It starts as an array so that an empty list goes out as [] and not as
    // null.
    Json teacherList = Json::array();
    // The card answered for a teacher's name; a name not in it answers 404.
    std::map<QString, Json> cards;

    // Answers false, with nothing started, when the certificates or the temporary directory cannot
    // be used. The client needs the server's address and the repositories need client and storage,
    // which fixes the order below.
    bool start() {
        if (!certs.isValid() || !dir.isValid())
            return false;
        server = pylo::test::startStandin(certs);
        // Drops the settings stored during an earlier run, so storeOnServer() has to be called
        // after start() for its value to last.
        storageRoutes = repo_test::StorageRoutes{};
        storageRoutes.attach(*server);
        using pylo::standin::ReceivedRequest;
        using pylo::standin::ScriptedAnswer;
        // Ids are positions counted from 1: faculties A and B get 1 and 2, and reordering the list
        // changes them.
        server->route("GET", "/api/schedule/faculties", [this](const ReceivedRequest &) {
            Json list = Json::array();
            int id = 0;
            for (const QString &f : faculties)
                list.push_back(Json{{"id", ++id}, {"name", f.toStdString()}});
            return ScriptedAnswer::json(200, Json{{"faculties", list}});
        });
        // An unknown faculty, or a request without one, is answered with status 200 and an empty
        // list rather than an error.
        server->route("GET", "/api/schedule/groups", [this](const ReceivedRequest &r) {
            Json list = Json::array();
            const auto it = groupsByFaculty.find(r.queryValue(QStringLiteral("faculty")).value_or(QString()));
            int id = 0;
            if (it != groupsByFaculty.end())
                for (const QString &g : it->second)
                    list.push_back(Json{{"id", ++id}, {"name", g.toStdString()}});
            return ScriptedAnswer::json(200, Json{{"groups", list}});
        });
        server->route("GET", "/api/teachers", [this](const ReceivedRequest &) {
            return ScriptedAnswer::json(200, Json{{"teachers", teacherList}});
        });
        server->route("GET", "/api/teachers/:name", [this](const ReceivedRequest &r) {
            // The name is the last segment of the path; it has to equal a key of `cards` exactly.
            const QString name = r.segments.isEmpty() ? QString() : r.segments.last();
            const auto it = cards.find(name);
            if (it == cards.end())
                return ScriptedAnswer::json(404, Json{{"error", "Не найдено"}});
            return ScriptedAnswer::json(200, Json{{"teacher", it->second}});
        });
        // A fresh object, not a reset one: counts from before a restart cannot leak into the new
        // run.
        answers = std::make_shared<Answers>();
        // The path ends in 1 at the first start and in 2 at the second, so a restart does not find
        // the lists cached by the run before.
        storage = std::make_shared<repo_test::CountingStorage>(dir.filePath(QString::number(++databases)));
        storage->initDatabase(QStringLiteral("7"));
        net = std::make_shared<repo_test::SwitchableNetworkInfo>();
        auto client = repo_test::makeClient(certs, server->baseUrl());
        using namespace pylo::hub;
        settings = std::make_shared<SettingsRepositoryImpl>(std::make_shared<SettingsApiServiceImpl>(client),
                                                            std::make_shared<AuthApiServiceImpl>(client), storage, net);
        schedule = std::make_shared<ScheduleRepositoryImpl>(std::make_shared<ScheduleApiServiceImpl>(client), storage);
        const QString base = server->baseUrl().toString();
        teachers = std::make_shared<TeacherRepositoryImpl>(std::make_shared<TeacherApiServiceImpl>(client), net, storage,
                                                           ServerAddresses{base, base, base});
        return true;
    }

    // The three settings use cases share one wrapper. Each call makes new wrappers over the same
    // repositories and the same Answers, so two blocs add to the same counts. A bloc also keeps
    // those repositories alive, so it should be released before stop().
    std::shared_ptr<pylo::hub::WorkModeBloc> makeBloc() const {
        using namespace pylo::hub;
        auto counted = std::make_shared<CountingSettings>(settings, answers);
        return std::make_shared<WorkModeBloc>(
            std::make_shared<StorageGetMultipleUseCase>(counted), std::make_shared<StorageSetUseCase>(counted),
            std::make_shared<StorageDeleteUseCase>(counted), std::make_shared<CountingSchedule>(schedule, answers),
            std::make_shared<CountingTeachers>(teachers, answers));
    }

    void storeOnServer(const char *key, const QString &value) { storageRoutes.stored[key] = value.toStdString(); }
    QString onServer(const char *key) const {
        return storageRoutes.stored.contains(key) ? QString::fromStdString(storageRoutes.stored[key].get<std::string>())
                                                  : QStringLiteral("<none>");
    }

    // Background list refreshes end before the database and the server go.
    void stop() {
        pylo::test::drainEvents(10);
        // Backend's hold on the repositories goes first, since they work on the storage closed
        // next.
        settings.reset();
        schedule.reset();
        teachers.reset();
        // Null when start() gave up early, so stop() can be called after a failed start too.
        if (storage)
            pylo::test::await(storage->closeDatabase());
        storage.reset();
        server.reset();
    }
};

// Builds one teacher record. A null argument leaves its key out altogether, while an empty string
// is written as an empty value: teacherJson("A", nullptr, "B") gives {"name": "A", "department":
// "B"}. The name can be left out too, for a record that lacks one.
inline Json teacherJson(const char *name, const char *fullName = nullptr, const char *department = nullptr,
                        const char *photoUrl = nullptr) {
    // An object from the start, so a call with nothing but nulls gives {} and not null.
    Json t = Json::object();
    if (name)
        t["name"] = name;
    if (fullName)
        t["full_name"] = fullName;
    if (department)
        t["department"] = department;
    if (photoUrl)
        t["photo_url"] = photoUrl;
    return t;
}

} // namespace workmode_test
