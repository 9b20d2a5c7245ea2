/*
 * Reads the newest release from the update service and streams an installer to disk, answering
 * each outcome as a Result instead of an exception. For a download, a client built for that one
 * call feeds the body to an InstallerFile as the request's sink. The coroutine then calls finish
 * after a 200, or discard after any error, so the file either stays complete or goes away.
 * Transport errors first pass through downloadError, which picks the exception type that the
 * failure mapper sees.
 */
#include "data/repositories/update_repository_impl.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/services/installer/update_exception.h"
#include "data/models/release_record_model.h"
#include "error/exceptions.h"
#include "error/failure_mapper.h"
#include "network/http_client.h"
#include "utils/json_read.h"

namespace pylo::hub {

using core::Json;
using core::Left;
using core::Result;
using core::Right;
using core::Unit;

namespace {

// Writes a 200 answer's body into a new file at the download's path, with the progress.
class InstallerFile final : public core::ResponseSink {
public:
    InstallerFile(QString path, DownloadProgress onProgress)
        : m_path(std::move(path)), m_onProgress(std::move(onProgress)) {}

    // Anything but 200 fails before a file exists.
    void begin(int status, const core::HttpHeaders &, qint64 total) override {
        if (status != 200)
            throw UpdateException(QStringLiteral("Сервер вернул статус ") + QString::number(status));
        // Zero or less means that no length is known, and finish then skips its length check.
        m_total = total;
        const QString folder = QFileInfo(m_path).absolutePath();
        if (!QDir().mkpath(folder))
            throw core::PlatformError(QStringLiteral("mkdir"), folder);
        // A new file only: an existing file or a symbolic link at the path is not written through.
        m_file.setFileName(m_path);
        // When something already stands at the path, the open fails and m_created stays false, so
        // the later discard leaves that entry alone.
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            throw UpdateException(QStringLiteral("Не удалось создать файл: ") + m_file.errorString());
        m_created = true;
    }

    void write(QByteArrayView chunk) override {
        // A short write counts as a failure too. QFile buffers, so a full disk may show only at
        // the flush in finish.
        if (m_file.write(chunk.data(), chunk.size()) != chunk.size())
            throw UpdateException(QStringLiteral("Не удалось записать файл: ") + m_file.errorString());
        m_received += chunk.size();
        if (m_onProgress)
            m_onProgress(m_received, m_total);
    }

    // The whole announced body, on disk.
    void finish() {
        // Without a successful begin there is no file, so an answer that never reached the sink
        // cannot pass as a download.
        if (!m_created)
            throw UpdateException(QStringLiteral("Сервер не прислал файл"));
        // With 1000 bytes announced and 900 received this throws; with a total of 0 any length is
        // accepted.
        if (m_total > 0 && m_received != m_total)
            throw core::HttpProtocolError(QStringLiteral("the body ended early"));
        // Flushing first makes a failed write of the buffered bytes visible, as close returns no
        // result.
        if (!m_file.flush())
            throw UpdateException(m_file.errorString());
        m_file.close();
    }

    // A failed download leaves nothing behind.
    void discard() {
        // Closing comes before the removal because some platforms refuse to delete an open file.
        // It does no harm when the file was never opened.
        m_file.close();
        if (m_created)
            QFile::remove(m_path);
    }

private:
    QString m_path;
    DownloadProgress m_onProgress;
    QFile m_file;
    // True only once this object has created the file, which is what gives discard the right to
    // delete it.
    bool m_created = false;
    qint64 m_received = 0;
    qint64 m_total = 0;
};

// The download's failures in the words its callers and the user read, whichever layer saw them.
std::exception_ptr downloadError(const core::TransportError &e) {
    const QString text = e.transportMessage().value_or(e.textForm());
    switch (e.kind()) {
    case core::TransportErrorKind::ConnectionTimeout:
    case core::TransportErrorKind::SendTimeout:
    case core::TransportErrorKind::ReceiveTimeout:
        return std::make_exception_ptr(core::AsyncTimeoutError(text));
    case core::TransportErrorKind::ConnectionError:
        return std::make_exception_ptr(core::SocketError(text));
    case core::TransportErrorKind::BadCertificate:
        return std::make_exception_ptr(core::TlsError(text));
    default:
        // Tested before the cause: an answer over the size limit keeps this message even when the
        // error carries an underlying exception.
        if (e.transportMessage() == core::kAnswerTooLarge)
            return std::make_exception_ptr(UpdateException(core::kAnswerTooLarge));
        // A redirect that was not followed says why in the user's words.
        if (core::exceptionIs<core::HttpRedirectError>(e.cause()))
            return std::make_exception_ptr(UpdateException(text));
        // An exception carried inside the transport error comes out as itself, with its own type
        // and text.
        if (e.cause())
            return e.cause();
        return std::make_exception_ptr(core::HttpProtocolError(text));
    }
}

} // namespace

UpdateRepositoryImpl::UpdateRepositoryImpl(std::shared_ptr<UpdateApiService> api, ServerAddresses addresses,
                                           DownloadOptions downloadOptions)
    : m_api(std::move(api)), m_addresses(std::move(addresses)), m_download(std::move(downloadOptions)) {}

QCoro::Task<Result<std::optional<AppRelease>>> UpdateRepositoryImpl::getLatestRelease(QString channel, QString platform) {
    // Locals hold what is needed after the suspension, so the coroutine does not reach through
    // `this` once the request is under way.
    auto api = m_api;
    const ServerAddresses addresses = m_addresses;
    std::exception_ptr failure;
    try {
        const Json answer = co_await api->getLatestRelease(channel, platform);
        // A missing, null or empty list is a successful answer of "no release", while a value of
        // another type is a failure. Only the first record is read, so the order of the service's
        // answer decides which release is offered.
        const auto items = answer.find("items");
        if (items == answer.end() || items->is_null())
            co_return Right(std::optional<AppRelease>());
        if (!items->is_array())
            throw core::JsonTypeError("the release answer's items are not a list");
        if (items->empty())
            co_return Right(std::optional<AppRelease>());
        const Json &first = items->front();
        if (!first.is_object())
            throw core::JsonTypeError("the first release record is not an object");
        co_return Right(
            std::optional<AppRelease>(ReleaseRecordModelMapper::toDomain(ReleaseRecordModel::fromJson(first), addresses)));
    } catch (...) {
        // Everything, reading errors included: a release that cannot be read is no update.
        failure = std::current_exception();
    }
    co_return Left(core::mapExceptionToFailure(failure, kCheckFailure));
}

QCoro::Task<Result<Unit>> UpdateRepositoryImpl::downloadRelease(DownloadProgress onProgress, QString filePath, QString url) {
    const DownloadOptions options = m_download;
    // Shared with the request as its sink; this second owner keeps the file reachable for finish
    // or discard after the request has been moved away.
    auto file = std::make_shared<InstallerFile>(filePath, std::move(onProgress));
    std::exception_ptr failure;
    try {
        // An address without a scheme, such as "/app.apk", parses but is relative, so it is
        // refused before any request is made.
        QUrl address(url, QUrl::StrictMode);
        if (url.isEmpty() || !address.isValid() || address.isRelative())
            throw UpdateException(QStringLiteral("Неверный адрес загрузки"));
        core::HttpClientOptions clientOptions;
        // With the defaults this is 15 seconds for the connection and 30 seconds for each of the
        // other two waits.
        clientOptions.timeouts = {options.connectTimeout, options.inactivityTimeout, options.inactivityTimeout};
        clientOptions.acceptAnyStatus = true; // refusals are read here
        clientOptions.extraCaCertificates = options.extraCaCertificates;
        clientOptions.maxResponseBytes = options.maxBytes;
        // Redirects as usual, but never away from HTTPS, whatever the first address was.
        clientOptions.redirects = core::RedirectRule::httpsOnly;
        core::HttpClient client(clientOptions);
        core::HttpRequest request = client.newRequest("GET", address.toString(QUrl::FullyEncoded));
        request.setHeader("user-agent", kUserAgent);
        request.sink = file;
        core::HttpResponse answer;
        try {
            answer = co_await client.fetch(std::move(request));
        } catch (const core::TransportError &e) {
            std::rethrow_exception(downloadError(e));
        }
        // A missing status becomes 0 and is refused like any other status that is not 200.
        const int status = answer.statusCode.value_or(0);
        if (status != 200)
            throw UpdateException(QStringLiteral("Сервер вернул статус ") + QString::number(status));
        // Runs inside the try block, so a short body or a failed flush also ends in discard below.
        file->finish();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return Right(core::unit);
    file->discard();
    co_return Left(core::mapExceptionToFailure(failure, kDownloadFailure, kLogger));
}

} // namespace pylo::hub
