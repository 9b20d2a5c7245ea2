#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>

#include <qcoro/qcorotimer.h>

#include "interfaces/secure_token_storage.h"
#include "utils/shared_result.h"

namespace pylo::test {

// An in-memory token store for the HTTP suites (the real keyring has its own suite); reads can be
// slowed down to show that requests wait for the initial load.
class MemoryTokenStore final : public pylo::core::SecureTokenStorage {
public:
    std::optional<QString> access;
    std::optional<QString> refresh;
    std::optional<QString> userId;
    std::chrono::milliseconds readDelay{0};
    bool failReads = false;
    // When set, reads wait until the test completes it: a store that has not answered yet.
    std::optional<pylo::core::SharedResult<void>> readGate;
    // The next this-many saves throw a value from outside our exception family.
    int throwingSaves = 0;
    int saves = 0;
    int clears = 0;

    QCoro::Task<std::optional<QString>> getAccessToken() override { co_return co_await read(&access); }
    QCoro::Task<std::optional<QString>> getRefreshToken() override { co_return co_await read(&refresh); }
    QCoro::Task<std::optional<QString>> getUserId() override { co_return co_await read(&userId); }
    QCoro::Task<void> saveTokens(QString a, std::optional<QString> r) override {
        ++saves;
        if (throwingSaves > 0) {
            --throwingSaves;
            throw std::runtime_error("the store broke");
        }
        access = a;
        if (r)
            refresh = r;
        co_return;
    }
    QCoro::Task<void> clearTokens() override {
        ++clears;
        access.reset();
        refresh.reset();
        co_return;
    }
    QCoro::Task<void> saveUserId(QString id) override {
        userId = id;
        co_return;
    }

private:
    QCoro::Task<std::optional<QString>> read(std::optional<QString> *slot) {
        if (readDelay.count() > 0)
            co_await QCoro::sleepFor(readDelay);
        if (readGate) {
            pylo::core::SharedResult<void> gate = *readGate;
            co_await gate;
        }
        // A failing platform store answers none, as the real store does after logging.
        if (failReads)
            co_return std::nullopt;
        // A copy: QCoro 0.8 moves from an lvalue given to co_return, which would empty the store.
        std::optional<QString> value = *slot;
        co_return value;
    }
};

} // namespace pylo::test
