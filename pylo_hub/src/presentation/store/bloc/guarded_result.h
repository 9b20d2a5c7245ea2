#pragma once

#include <exception>

#include <QLoggingCategory>
#include <QString>
#include <qcoro/qcorotask.h>

#include "error/failure.h"

namespace pylo::hub {

// The answer of a repository call, or, when an answer of the wrong shape escaped it as a
// programming error, `defaultMessage` as a server failure (the error is logged on `channel`).
// The add-on screens use it so that a broken answer ends in their error state instead of a
// spinner that never stops.
template <typename T>
QCoro::Task<core::Result<T>> guardedResult(QCoro::Task<core::Result<T>> call, QString defaultMessage,
                                           const QLoggingCategory &channel) {
    try {
        co_return co_await std::move(call);
    } catch (const std::exception &e) {
        qCWarning(channel).noquote() << "unreadable answer:" << e.what();
    }
    co_return core::Left(core::ServerFailure(defaultMessage));
}

} // namespace pylo::hub
