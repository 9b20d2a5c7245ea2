/*
 * Turns JSON answers into cache text and back, builds the keys of cached weeks, tells an
 * unreachable server from other failures, and wraps the settings calls of the local storage. The
 * three cache wrappers swallow whatever the storage throws, so a caller sees a missing value or a
 * write that did nothing, while decodeObject reports bad text by throwing.
 */
#include "data/repositories/repository_support.h"

#include "data/datasources/local/local_storage_contract.h"
#include "error/app_exception.h"
#include "network/http_types.h"

namespace pylo::hub::repo {

QString encodeCompact(const core::Json &answer) {
    // Invalid UTF-8 cannot come out of the parser, so replacing never changes a real answer.
    return QString::fromStdString(answer.dump(-1, ' ', false, core::Json::error_handler_t::replace));
}

core::Json decodeObject(std::string_view text) {
    std::optional<core::Json> parsed = core::json::parseWithin(text);
    if (!parsed)
        throw CacheDataError(QStringLiteral("сохранённые данные не являются JSON"));
    // Valid JSON is not enough: a text such as [1] parses but is refused here, so callers may look
    // up members without checking.
    if (!parsed->is_object())
        throw CacheDataError(QStringLiteral("сохранённые данные не являются JSON-объектом"));
    // The move is explicit because *parsed is not a plain local name, and returning it as it
    // stands would copy the whole tree.
    return std::move(*parsed);
}

bool isUnreachable(const std::exception_ptr &error) {
    if (core::exceptionIs<core::NetworkTimeoutException>(error) || core::exceptionIs<core::SocketError>(error))
        return true;
    // A transport error may only wrap the real reason, so its cause is tested as well as its own
    // kind.
    if (const auto transport = core::exceptionCopy<core::TransportError>(error)) {
        const auto kind = transport->kind();
        return kind == core::TransportErrorKind::ConnectionError || kind == core::TransportErrorKind::ConnectionTimeout ||
               core::exceptionIs<core::NetworkTimeoutException>(transport->cause()) ||
               core::exceptionIs<core::SocketError>(transport->cause());
    }
    return false;
}

// Faculty A, group B and offset -1 give A_B_-1.
QString groupWeekKey(const QString &faculty, const QString &group, qint64 weekOffset) {
    return faculty + QLatin1Char('_') + group + QLatin1Char('_') + QString::number(weekOffset);
}

QString teacherWeekKey(const QString &teacher, qint64 weekOffset) {
    return QStringLiteral("teacher_") + teacher + QLatin1Char('_') + QString::number(weekOffset);
}

QCoro::Task<std::optional<QString>> readCache(std::shared_ptr<LocalStorageContract> storage, QString key) {
    try {
        co_return co_await storage->getSetting(key);
    } catch (...) {
    }
    // A failed read ends here and looks just like a key that was never stored.
    co_return std::nullopt;
}

QCoro::Task<void> writeCache(std::shared_ptr<LocalStorageContract> storage, QString key, QString text) {
    try {
        co_await storage->setSetting(key, text);
    } catch (...) {
    }
}

QCoro::Task<void> dropCache(std::shared_ptr<LocalStorageContract> storage, QString key) {
    try {
        co_await storage->deleteSetting(key);
    } catch (...) {
    }
}

} // namespace pylo::hub::repo
