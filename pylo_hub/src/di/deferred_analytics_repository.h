#pragma once

#include <functional>
#include <memory>

#include "core/analytics/analytics_repository.h"

namespace pylo::hub {

// Stands for the analytics repository in objects built before it: each call goes to the one
// that `resolve` answers at that moment. The time-to-content tracker needs this, as it takes its
// start time early in the registration, before the repository exists; it records only later.
class DeferredAnalyticsRepository final : public AnalyticsRepository {
public:
    explicit DeferredAnalyticsRepository(std::function<std::shared_ptr<AnalyticsRepository>()> resolve)
        : m_resolve(std::move(resolve)) {}

    QCoro::Task<> track(QString name, core::Json props) override {
        return m_resolve()->track(std::move(name), std::move(props));
    }
    QCoro::Task<> trackTiming(QString name, std::chrono::microseconds duration, core::Json props) override {
        return m_resolve()->trackTiming(std::move(name), duration, std::move(props));
    }
    QCoro::Task<> startSession() override { return m_resolve()->startSession(); }
    QCoro::Task<AnalyticsConsent> getConsent() override { return m_resolve()->getConsent(); }
    QCoro::Task<> setConsent(AnalyticsConsent consent) override { return m_resolve()->setConsent(consent); }
    QCoro::Task<> flush() override { return m_resolve()->flush(); }

private:
    std::function<std::shared_ptr<AnalyticsRepository>()> m_resolve;
};

} // namespace pylo::hub
