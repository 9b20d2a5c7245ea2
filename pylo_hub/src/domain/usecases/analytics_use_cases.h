#pragma once

#include <chrono>
#include <memory>

#include "core/analytics/analytics_repository.h"

namespace pylo::hub {

// Thin entry points over AnalyticsRepository, one per purpose, for callers that take use cases
// rather than the repository. Like the repository, none of them fails to its caller.

class TrackEventUseCase {
public:
    explicit TrackEventUseCase(std::shared_ptr<AnalyticsRepository> repository) : m_repository(std::move(repository)) {}
    QCoro::Task<> operator()(QString name, core::Json props = core::Json::object()) const {
        return m_repository->track(std::move(name), std::move(props));
    }

private:
    std::shared_ptr<AnalyticsRepository> m_repository;
};

class TrackTimingUseCase {
public:
    explicit TrackTimingUseCase(std::shared_ptr<AnalyticsRepository> repository) : m_repository(std::move(repository)) {}
    QCoro::Task<> operator()(QString name, std::chrono::microseconds duration,
                             core::Json props = core::Json::object()) const {
        return m_repository->trackTiming(std::move(name), duration, std::move(props));
    }

private:
    std::shared_ptr<AnalyticsRepository> m_repository;
};

class StartAnalyticsSessionUseCase {
public:
    explicit StartAnalyticsSessionUseCase(std::shared_ptr<AnalyticsRepository> repository)
        : m_repository(std::move(repository)) {}
    QCoro::Task<> operator()() const { return m_repository->startSession(); }

private:
    std::shared_ptr<AnalyticsRepository> m_repository;
};

class SetAnalyticsConsentUseCase {
public:
    explicit SetAnalyticsConsentUseCase(std::shared_ptr<AnalyticsRepository> repository)
        : m_repository(std::move(repository)) {}
    QCoro::Task<> operator()(AnalyticsConsent consent) const { return m_repository->setConsent(consent); }

private:
    std::shared_ptr<AnalyticsRepository> m_repository;
};

class GetAnalyticsConsentUseCase {
public:
    explicit GetAnalyticsConsentUseCase(std::shared_ptr<AnalyticsRepository> repository)
        : m_repository(std::move(repository)) {}
    QCoro::Task<AnalyticsConsent> operator()() const { return m_repository->getConsent(); }

private:
    std::shared_ptr<AnalyticsRepository> m_repository;
};

// Records how long a loading indicator of `holderName` was shown: "spinner.<holderName>" with
// `result` "loaded" or "error".
class MeasureSpinnerUseCase {
public:
    explicit MeasureSpinnerUseCase(std::shared_ptr<AnalyticsRepository> repository) : m_repository(std::move(repository)) {}
    QCoro::Task<> operator()(const QString &holderName, std::chrono::microseconds shown, bool failed) const;

private:
    std::shared_ptr<AnalyticsRepository> m_repository;
};

// Waits until everything recorded so far is stored (nothing is uploaded anywhere).
class FlushAnalyticsUseCase {
public:
    explicit FlushAnalyticsUseCase(std::shared_ptr<AnalyticsRepository> repository) : m_repository(std::move(repository)) {}
    QCoro::Task<> operator()() const { return m_repository->flush(); }

private:
    std::shared_ptr<AnalyticsRepository> m_repository;
};

// A session records no end of its own; ending one waits until its events are stored, so a
// closing program loses none of them.
class EndAnalyticsSessionUseCase {
public:
    explicit EndAnalyticsSessionUseCase(std::shared_ptr<AnalyticsRepository> repository)
        : m_repository(std::move(repository)) {}
    QCoro::Task<> operator()() const { return m_repository->flush(); }

private:
    std::shared_ptr<AnalyticsRepository> m_repository;
};

} // namespace pylo::hub
