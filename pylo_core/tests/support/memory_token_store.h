#pragma once

#include <chrono>
#include <coroutine>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include <qcoro/qcorotimer.h>

#include "interfaces/secure_token_storage.h"
#include "utils/shared_result.h"

namespace pylo::test {

// An in-memory token store for the HTTP suites (the real keyring has its own suite); reads can be
// slowed down to show that requests wait for the initial load, or held as by a store that does
// not answer.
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
    // Reads wait until releaseHeldReads(): a store that does not answer.
    bool holdReads = false;
    int saves = 0;
    int clears = 0;

    ~MemoryTokenStore() override { releaseHeldReads(); }

    // Lets every held read answer now. Whoever owns the store calls it before letting it go: a
    // held reader keeps the store alive, so its destructor alone would never end the wait.
    void releaseHeldReads() {
        auto held = std::move(m_held);
        m_held.clear();
        for (auto reader : held)
            reader.resume();
    }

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
    struct Held {
        std::vector<std::coroutine_handle<>> *held;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> reader) { held->push_back(reader); }
        void await_resume() const noexcept {}
    };

    QCoro::Task<std::optional<QString>> read(std::optional<QString> *slot) {
        if (holdReads)
            co_await Held{&m_held};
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

    std::vector<std::coroutine_handle<>> m_held;
};

} // namespace pylo::test
