#pragma once

#include <algorithm>
#include <deque>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include <QFuture>
#include <QPromise>
#include <QStringList>
#include <qcoro/qcorofuture.h>

#include "core/analytics/analytics_repository.h"
#include "domain/repositories/auth_repository.h"
#include "error/exceptions.h"
#include "platform/platform_info.h"
#include "test_await.h"

// Fakes of the sign-in suites: an auth repository whose answers the test releases one by one,
// a computer with a fixed name and an analytics repository that keeps what it was given.
namespace auth_test {

using pylo::core::Json;
using pylo::core::Result;
using pylo::core::Unit;

// One call of the fake repository: waits until the test answers it (or answers at once when the
// fake was told the answer beforehand).
template <typename T> struct PendingCall {
    QPromise<void> gate;
    std::optional<Result<T>> answer;
    bool breaks = false; // throws a programming error instead of answering
    bool answered = false;
    bool settled = false; // the caller has been handed the answer

    PendingCall() { gate.start(); }
    void answerWith(Result<T> result) {
        answer.emplace(std::move(result));
        open();
    }
    void breakDown() {
        breaks = true;
        open();
    }

private:
    void open() {
        answered = true;
        gate.finish();
    }
};

template <typename T> QCoro::Task<Result<T>> waitFor(std::shared_ptr<PendingCall<T>> call) {
    if (!call->answered) {
        QFuture<void> opened = call->gate.future();
        co_await opened;
    }
    call->settled = true;
    if (call->breaks)
        throw pylo::core::StateError("the fake repository broke");
    Result<T> answer = *call->answer; // QCoro 0.8 moves from an lvalue given to co_return
    co_return answer;
}

class FakeAuthRepository final : public pylo::hub::AuthRepository {
public:
    struct Credentials {
        QString userName;
        QString password;
    };
    std::vector<Credentials> logins;
    std::deque<std::shared_ptr<PendingCall<pylo::hub::AuthResult>>> loginCalls;
    std::deque<std::shared_ptr<PendingCall<pylo::hub::User>>> checkCalls;
    std::deque<std::shared_ptr<PendingCall<Unit>>> logoutCalls;
    // Answers given before the call is made; the next call takes the first.
    std::deque<Result<pylo::hub::AuthResult>> presetLogins;
    std::deque<Result<pylo::hub::User>> presetChecks;
    std::deque<Result<Unit>> presetLogouts;

    pylo::core::StreamController<std::optional<pylo::hub::User>> users{true};
    pylo::core::StreamController<Unit> expiries;

    QCoro::Task<Result<pylo::hub::AuthResult>> login(QString userName, QString password) override {
        logins.push_back({userName, password});
        return waitFor(next(loginCalls, presetLogins));
    }
    QCoro::Task<Result<pylo::hub::User>> checkSession() override { return waitFor(next(checkCalls, presetChecks)); }
    QCoro::Task<Result<Unit>> logout() override { return waitFor(next(logoutCalls, presetLogouts)); }
    pylo::core::Stream<std::optional<pylo::hub::User>> watchUser() const override { return users.stream(); }
    pylo::core::Stream<Unit> onSessionExpired() const override { return expiries.stream(); }

    // Answers every call the test left open with a network failure and runs the event loop until
    // each caller has its answer. A fixture calls it before it lets the fake go: a caller still
    // waiting keeps its holder, and through it this fake, alive, so nothing would ever end the
    // wait and the callers' coroutine frames would stay suspended for ever.
    bool answerUnanswered() {
        answerOpen(loginCalls);
        answerOpen(checkCalls);
        answerOpen(logoutCalls);
        return pylo::test::spinUntil(
            [this] { return allSettled(loginCalls) && allSettled(checkCalls) && allSettled(logoutCalls); });
    }

private:
    template <typename T> static void answerOpen(std::deque<std::shared_ptr<PendingCall<T>>> &calls) {
        for (auto &call : calls)
            if (!call->answered)
                call->answerWith(pylo::core::Left(pylo::core::NetworkFailure(QStringLiteral("the test ended"))));
    }
    template <typename T> static bool allSettled(const std::deque<std::shared_ptr<PendingCall<T>>> &calls) {
        return std::all_of(calls.cbegin(), calls.cend(), [](const auto &call) { return call->settled; });
    }
    template <typename T>
    static std::shared_ptr<PendingCall<T>> next(std::deque<std::shared_ptr<PendingCall<T>>> &calls,
                                                std::deque<Result<T>> &presets) {
        auto call = std::make_shared<PendingCall<T>>();
        if (!presets.empty()) {
            call->answer.emplace(std::move(presets.front()));
            call->answered = true;
            presets.pop_front();
        }
        calls.push_back(call);
        return call;
    }
};

class FixedPlatformInfo final : public pylo::core::PlatformInfo {
public:
    explicit FixedPlatformInfo(QString name = QStringLiteral("Учебный ПК")) : m_name(std::move(name)) {}
    QCoro::Task<QString> getDeviceName() override {
        QString name = m_name; // QCoro 0.8 moves from an lvalue given to co_return
        co_return name;
    }

private:
    QString m_name;
};

struct Recorded {
    QString name;
    Json props;
    std::optional<qint64> durationUs; // set for timings

    QString text() const { return name + QLatin1Char(' ') + QString::fromStdString(props.dump()); }
};

// Keeps every event it is given; with `failing` each call throws, as a broken analytics store
// might, to show that recording can never change what a caller does.
class RecordingAnalytics : public pylo::hub::AnalyticsRepository {
public:
    std::vector<Recorded> events;
    bool failing = false;

    QCoro::Task<> track(QString name, Json props) override {
        if (failing)
            throw std::runtime_error("analytics store unavailable");
        events.push_back({name, props.is_null() ? Json::object() : props, std::nullopt});
        co_return;
    }
    QCoro::Task<> trackTiming(QString name, std::chrono::microseconds duration, Json props) override {
        if (failing)
            throw std::runtime_error("analytics store unavailable");
        events.push_back({name, props.is_null() ? Json::object() : props, duration.count()});
        co_return;
    }
    QCoro::Task<> startSession() override { co_return; }
    QCoro::Task<pylo::hub::AnalyticsConsent> getConsent() override { co_return pylo::hub::AnalyticsConsent::granted; }
    QCoro::Task<> setConsent(pylo::hub::AnalyticsConsent) override { co_return; }

    QStringList texts() const {
        QStringList out;
        for (const auto &e : events)
            out << e.text();
        return out;
    }
    // Everything recorded, as one text, for searching it for secrets.
    QString dump() const { return texts().join(QLatin1Char('\n')); }
};

} // namespace auth_test
