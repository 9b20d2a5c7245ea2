#include "data/repositories/update_repository_impl.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QTimer>

#include <qcoro/qcoronetworkreply.h>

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

// What one download has seen so far; the reply's handlers and the awaiting coroutine share it.
struct Download {
    QFile file;
    bool begun = false;
    bool created = false;
    qint64 received = 0;
    qint64 total = 0;
    qint64 maxBytes = 0;
    std::exception_ptr error;
    DownloadProgress onProgress;
};

void fail(Download &d, QNetworkReply *reply, std::exception_ptr error) {
    if (!d.error)
        d.error = std::move(error);
    if (reply->isRunning())
        reply->abort();
}

// The first answer that is not a redirect decides: anything but 200 fails before a file exists.
void begin(Download &d, QNetworkReply *reply, const QString &filePath) {
    if (d.begun || d.error)
        return;
    d.begun = true;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        return; // no answer at all; the reply's own error tells why
    if (status.toInt() != 200) {
        fail(d, reply, std::make_exception_ptr(UpdateException(QStringLiteral("Сервер вернул статус ") + status.toString())));
        return;
    }
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    const qint64 announced = length.isValid() ? length.toLongLong() : 0;
    if (d.maxBytes > 0 && announced > d.maxBytes) {
        fail(d, reply, std::make_exception_ptr(UpdateException(core::kAnswerTooLarge)));
        return;
    }
    d.total = announced >= 1 ? announced : 0;
    const QString folder = QFileInfo(filePath).absolutePath();
    if (!QDir().mkpath(folder)) {
        fail(d, reply, std::make_exception_ptr(core::PlatformError(QStringLiteral("mkdir"), folder)));
        return;
    }
    // A new file only: an existing file or a symbolic link at the path is not written through.
    d.file.setFileName(filePath);
    if (!d.file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        fail(d, reply,
             std::make_exception_ptr(UpdateException(QStringLiteral("Не удалось создать файл: ") + d.file.errorString())));
        return;
    }
    d.created = true;
}

void consume(Download &d, QNetworkReply *reply, const QString &filePath) {
    begin(d, reply, filePath);
    if (d.error || !d.created)
        return;
    // One more byte than may still come, so that going over the limit shows.
    const QByteArray chunk = reply->read(d.maxBytes > 0 ? d.maxBytes - d.received + 1 : reply->bytesAvailable());
    if (chunk.isEmpty())
        return;
    if (d.maxBytes > 0 && d.received + chunk.size() > d.maxBytes) {
        fail(d, reply, std::make_exception_ptr(UpdateException(core::kAnswerTooLarge)));
        return;
    }
    if (d.file.write(chunk) != chunk.size()) {
        fail(d, reply,
             std::make_exception_ptr(UpdateException(QStringLiteral("Не удалось записать файл: ") + d.file.errorString())));
        return;
    }
    d.received += chunk.size();
    if (d.onProgress)
        d.onProgress(d.received, d.total);
}

std::exception_ptr replyError(const QNetworkReply *reply) {
    const QString text = reply->errorString();
    switch (reply->error()) {
    case QNetworkReply::OperationCanceledError:
    case QNetworkReply::TimeoutError:
        // Only the inactivity time-out cancels without a reason of our own.
        return std::make_exception_ptr(core::AsyncTimeoutError(text));
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
        return std::make_exception_ptr(core::SocketError(text));
    case QNetworkReply::SslHandshakeFailedError:
        return std::make_exception_ptr(core::TlsError(text));
    default:
        return std::make_exception_ptr(core::HttpProtocolError(text));
    }
}

} // namespace

UpdateRepositoryImpl::UpdateRepositoryImpl(std::shared_ptr<UpdateApiService> api, ServerAddresses addresses,
                                           DownloadOptions downloadOptions)
    : m_api(std::move(api)), m_addresses(std::move(addresses)), m_download(std::move(downloadOptions)) {}

QCoro::Task<Result<std::optional<AppRelease>>> UpdateRepositoryImpl::getLatestRelease(QString channel,
                                                                                      QString platform) {
    auto api = m_api;
    const ServerAddresses addresses = m_addresses;
    std::exception_ptr failure;
    try {
        const Json answer = co_await api->getLatestRelease(channel, platform);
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

QCoro::Task<Result<Unit>> UpdateRepositoryImpl::downloadRelease(DownloadProgress onProgress, QString filePath,
                                                               QString url) {
    const DownloadOptions options = m_download;
    auto d = std::make_shared<Download>();
    d->onProgress = std::move(onProgress);
    d->maxBytes = options.maxBytes;
    QNetworkReply *reply = nullptr;
    try {
        const QUrl address(url, QUrl::StrictMode);
        if (url.isEmpty() || !address.isValid() || address.isRelative())
            throw UpdateException(QStringLiteral("Неверный адрес загрузки"));
        QNetworkRequest request(address);
        request.setRawHeader("User-Agent", kUserAgent);
        // Redirects as usual, but never away from HTTPS, whatever the first address was.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
        request.setTransferTimeout(static_cast<int>(options.inactivityTimeout.count()));
        if (!options.extraCaCertificates.isEmpty()) {
            QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
            tls.addCaCertificates(options.extraCaCertificates);
            request.setSslConfiguration(tls);
        }
        reply = core::threadNetworkAccessManager()->get(request);
    } catch (...) {
        co_return Left(core::mapExceptionToFailure(std::current_exception(), kDownloadFailure, kLogger));
    }

    QTimer connectDeadline;
    connectDeadline.setSingleShot(true);
    QObject::connect(&connectDeadline, &QTimer::timeout, reply, [d, reply] {
        fail(*d, reply, std::make_exception_ptr(core::AsyncTimeoutError(QStringLiteral("no answer in time"))));
    });
    connectDeadline.start(options.connectTimeout);
    QObject::connect(reply, &QNetworkReply::redirected, reply, [d, reply, &connectDeadline](const QUrl &next) {
        if (next.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0) {
            emit reply->redirectAllowed();
            return;
        }
        connectDeadline.stop();
        fail(*d, reply, std::make_exception_ptr(UpdateException(QStringLiteral("Перенаправление на адрес без HTTPS"))));
    });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [d, reply, filePath, &connectDeadline] {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status >= 300 && status < 400 && reply->hasRawHeader("Location"))
            return;
        connectDeadline.stop();
        begin(*d, reply, filePath);
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [d, reply, filePath, &connectDeadline] {
        connectDeadline.stop();
        consume(*d, reply, filePath);
    });

    if (reply->isRunning())
        co_await qCoro(reply).waitForFinished();
    connectDeadline.stop();
    if (!d->error) {
        consume(*d, reply, filePath);
        if (!d->error && reply->error() != QNetworkReply::NoError)
            d->error = replyError(reply);
        if (!d->error && !d->created)
            begin(*d, reply, filePath);
        if (!d->error && d->total > 0 && d->received != d->total)
            d->error = std::make_exception_ptr(core::HttpProtocolError(QStringLiteral("the body ended early")));
        if (!d->error && d->created && !d->file.flush())
            d->error = std::make_exception_ptr(UpdateException(d->file.errorString()));
        if (!d->error && !d->created)
            d->error = std::make_exception_ptr(UpdateException(QStringLiteral("Сервер не прислал файл")));
    }
    reply->disconnect();
    if (reply->isRunning())
        reply->abort();
    reply->deleteLater();
    d->file.close();
    if (!d->error)
        co_return Right(core::unit);
    if (d->created)
        QFile::remove(filePath);
    co_return Left(core::mapExceptionToFailure(d->error, kDownloadFailure, kLogger));
}

} // namespace pylo::hub
