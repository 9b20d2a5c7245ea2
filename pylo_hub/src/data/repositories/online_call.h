#pragma once

#include <exception>
#include <memory>
#include <utility>

#include <QString>
#include <qcoro/qcorotask.h>

#include "error/exceptions.h"
#include "error/failure.h"
#include "error/failure_mapper.h"
#include "network/network_info.h"

namespace pylo::hub::repo {

// The road of an online-only operation: offline, `offlineMessage` as a network failure and no
// request; else what `send()` (a callable answering a Task of the value) brings, its expected
// failures mapped with `defaultMessage` on `channel`. Programming errors (an answer of the wrong
// shape) pass through as the error of the result. `send` holds what it needs by value: it runs
// after this coroutine has suspended.
template <typename T, typename Send>
QCoro::Task<core::Result<T>> onlineCall(std::shared_ptr<core::NetworkInfo> networkInfo, QString offlineMessage,
                                        QString defaultMessage, QString channel, Send send) {
    std::exception_ptr failure;
    try {
        if (!co_await networkInfo->isOnline())
            co_return core::Left(core::NetworkFailure(offlineMessage));
        T value = co_await send();
        co_return core::Right(std::move(value));
    } catch (const core::Exception &) {
        failure = std::current_exception();
    }
    co_return core::Left(core::mapExceptionToFailure(failure, defaultMessage, channel));
}

} // namespace pylo::hub::repo
