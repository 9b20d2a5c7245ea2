#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include <QFuture>
#include <QPromise>
#include <QStringList>
#include <QVariantMap>
#include <qcoro/qcorofuture.h>

#include "auth_test_support.h"
#include "core/analytics/analytics_repository.h"
#include "domain/repositories/news_repository.h"
#include "domain/usecases/news_use_cases.h"
#include "network/network_info.h"
#include "presentation/analytics/utils/analytics_router_observer.h"
#include "presentation/auth/bloc/auth_bloc.h"
#include "presentation/news/bloc/news_bloc.h"
#include "presentation/router/app_router.h"
#include "presentation/schedule/bloc/schedule_bloc.h"
#include "presentation/shell/view/main_frame_controller.h"
#include "presentation/shell/view/shell_navigation.h"
#include "presentation/theme/bloc/theme_bloc.h"
#include "presentation/widgets/search_focus_registry.h"
#include "state/state_holder.h"
#include "test_await.h"

// Stand-ins of the main-tab frame's suites: the router's tab shell, the connectivity monitor, an
// analytics store with a stored consent, a schedule holder the test puts into a state, and an
// observer that lists the events the frame sends to its holders.
namespace frame_test {

using pylo::core::Json;

class RecordingNavigation final : public pylo::hub::ShellNavigation {
public:
    int index = 0;
    bool poppable = false;
    int pops = 0;
    QStringList pushed;
    std::vector<int> switches;
    pylo::core::StreamController<int> changes;

    int currentBranchIndex() const override { return index; }
    void goBranch(int next) override {
        switches.push_back(next);
        index = next;
        changes.add(next);
    }
    pylo::core::Stream<int> branchIndexChanges() const override { return changes.stream(); }
    bool canPop() const override { return poppable; }
    void pop() override { ++pops; }
    void push(const QString &location) override { pushed << location; }
};

// isOnline() answers once the test says what.
class ManualNetworkInfo final : public pylo::core::NetworkInfo {
public:
    pylo::core::StreamController<bool> status;
    QPromise<bool> firstAnswer;

    ManualNetworkInfo() { firstAnswer.start(); }
    ~ManualNetworkInfo() override {
        if (!m_answered)
            answer(true);
    }
    void answer(bool online) {
        m_answered = true;
        firstAnswer.addResult(online);
        firstAnswer.finish();
    }
    QCoro::Task<bool> isOnline() override {
        QFuture<bool> future = firstAnswer.future();
        const bool online = co_await future;
        co_return online;
    }
    pylo::core::Stream<bool> onStatusChanged() const override { return status.stream(); }
    // Answers the first check if the test did not and lets every caller run on: a caller waiting
    // on the answer holds this object, so its destructor alone would never end that wait.
    static void settle(std::shared_ptr<ManualNetworkInfo> &network) {
        if (!network->m_answered)
            network->answer(true);
        pylo::test::spinUntil([&] { return network.use_count() == 1; });
    }

private:
    bool m_answered = false;
};

// The recording analytics store of the sign-in suites with a consent the test sets and reads.
class ConsentAnalytics final : public auth_test::RecordingAnalytics {
public:
    bool consentReadFails = false;
    pylo::hub::AnalyticsConsent consent = pylo::hub::AnalyticsConsent::granted;
    std::vector<pylo::hub::AnalyticsConsent> stored;
    int consentReads = 0;

    QCoro::Task<pylo::hub::AnalyticsConsent> getConsent() override {
        ++consentReads;
        if (consentReadFails)
            throw std::runtime_error("preferences unreadable");
        const pylo::hub::AnalyticsConsent now = consent;
        co_return now;
    }
    QCoro::Task<> setConsent(pylo::hub::AnalyticsConsent next) override {
        stored.push_back(next);
        consent = next;
        co_return;
    }

    QStringList named(const QString &name) const {
        QStringList out;
        for (const auto &e : events)
            if (e.name == name)
                out << QString::fromStdString(e.props.dump());
        return out;
    }
};

// The shell's schedule holder without its data layer, put into whatever state the test needs.
class PlacedSchedule final : public pylo::hub::ScheduleBloc {
public:
    PlacedSchedule() : ScheduleBloc(Inert{}) {}
    void put(pylo::hub::ScheduleState next) { applyState(std::move(next), nullptr); }
};

inline pylo::hub::ScheduleLoaded loadedWeek(int activeDay, int days = 6) {
    pylo::hub::ScheduleLoaded loaded;
    loaded.week.weekStart = QStringLiteral("2026-03-02");
    for (int i = 0; i < days; ++i)
        loaded.week.days.append(pylo::hub::ScheduleDay{});
    loaded.activeDayIndex = activeDay;
    return loaded;
}

// Lists the events of the holders built while it is installed, by holder name.
class EventLog final : public pylo::core::StateHolderObserver {
public:
    std::vector<std::pair<QString, QString>> events;
    void onEvent(const pylo::core::StateHolderBase &holder, const pylo::core::EventRecord &event) override {
        events.emplace_back(holder.holderName(), event.textForm.isEmpty() ? event.typeName : event.textForm);
    }
    QStringList of(const QString &holderName) const {
        QStringList out;
        for (const auto &[holder, text] : events)
            if (holder == holderName)
                out << text;
        return out;
    }
};

inline pylo::hub::User person(bool admin = false) {
    pylo::hub::User u;
    u.id = 7;
    u.firstname = QStringLiteral("Иван");
    u.lastname = QStringLiteral("Петров");
    u.name = QStringLiteral("Петров Иван");
    u.username = QStringLiteral("ivanov.ii");
    u.isAdmin = admin;
    return u;
}

inline std::shared_ptr<pylo::hub::AuthBloc> authBlocOver(const std::shared_ptr<auth_test::FakeAuthRepository> &repo) {
    return std::make_shared<pylo::hub::AuthBloc>(pylo::hub::LoginUseCase(repo), pylo::hub::LogoutUseCase(repo),
                                                 pylo::hub::CheckSessionUseCase(repo), repo);
}

// The news tab's data as the frame's suites need it: nothing cached, every sync answered at once
// with nothing new. The feed's own roads are the news suites' business.
class QuietNewsRepository final : public pylo::hub::NewsRepository {
public:
    pylo::core::StreamController<pylo::core::Result<QList<pylo::hub::NewsItem>>> list{true};
    pylo::core::StreamController<pylo::core::Result<pylo::hub::NewsDetail>> detail{true};
    QCoro::Task<pylo::core::Result<pylo::core::Unit>> syncNewsList(int, int) override {
        co_return pylo::core::Result<pylo::core::Unit>(pylo::core::Right(pylo::core::Unit{}));
    }
    pylo::core::Stream<pylo::core::Result<QList<pylo::hub::NewsItem>>> watchNewsList(int, int) override {
        return list.stream();
    }
    QCoro::Task<pylo::core::Result<pylo::core::Unit>> syncNewsDetails(QString) override {
        co_return pylo::core::Result<pylo::core::Unit>(pylo::core::Right(pylo::core::Unit{}));
    }
    pylo::core::Stream<pylo::core::Result<pylo::hub::NewsDetail>> watchNewsDetails(QString) override {
        return detail.stream();
    }
};

inline std::shared_ptr<pylo::hub::NewsBloc> quietNewsBloc() {
    auto repository = std::make_shared<QuietNewsRepository>();
    return std::make_shared<pylo::hub::NewsBloc>(std::make_shared<pylo::hub::GetNewsListUseCase>(repository),
                                                 std::make_shared<pylo::hub::GetNewsDetailUseCase>(repository));
}

// The main-tab frame's own parts around a schedule holder the suite places: its controller over
// stand-ins of the tab shell, the connectivity monitor and the analytics store, and a router. The
// frame's view takes properties() (and a branchDelegate of the suite's).
struct FrameParts {
    std::shared_ptr<auth_test::FakeAuthRepository> authRepo = std::make_shared<auth_test::FakeAuthRepository>();
    std::shared_ptr<pylo::hub::AuthBloc> auth = authBlocOver(authRepo);
    std::shared_ptr<pylo::hub::NewsBloc> news = quietNewsBloc();
    std::shared_ptr<ManualNetworkInfo> network = std::make_shared<ManualNetworkInfo>();
    std::shared_ptr<ConsentAnalytics> analytics = std::make_shared<ConsentAnalytics>();
    std::shared_ptr<RecordingNavigation> navigation = std::make_shared<RecordingNavigation>();
    std::shared_ptr<pylo::hub::ScheduleBloc> schedule;
    std::unique_ptr<pylo::hub::AppRouter> router;
    std::unique_ptr<pylo::hub::MainFrameController> controller;

    FrameParts(std::shared_ptr<pylo::hub::ThemeBloc> theme, std::shared_ptr<pylo::hub::ScheduleBloc> scheduleBloc,
               pylo::hub::SearchFocusRegistry *searchRegistry)
        : schedule(std::move(scheduleBloc)) {
        router = std::make_unique<pylo::hub::AppRouter>(
            auth, std::make_shared<pylo::hub::AnalyticsRouterObserver>(analytics, nullptr));
        pylo::hub::MainFrameController::Dependencies d;
        d.authBloc = auth;
        d.themeBloc = std::move(theme);
        d.scheduleBloc = schedule;
        d.newsBloc = news;
        d.networkInfo = network;
        d.analytics = analytics;
        d.navigation = navigation;
        d.searchRegistry = searchRegistry;
        controller = std::make_unique<pylo::hub::MainFrameController>(std::move(d));
    }
    ~FrameParts() {
        controller.reset();
        ManualNetworkInfo::settle(network);
        authRepo->answerUnanswered();
        auth->close();
    }
    QVariantMap properties() {
        return {{QStringLiteral("router"), QVariant::fromValue<QObject *>(router.get())},
                {QStringLiteral("controller"), QVariant::fromValue<QObject *>(controller.get())},
                {QStringLiteral("scheduleBloc"), QVariant::fromValue<QObject *>(schedule.get())},
                {QStringLiteral("newsBloc"), QVariant::fromValue<QObject *>(news.get())}};
    }
};

} // namespace frame_test
