/*
 * Checks how a captured exception becomes a Failure that can be shown to the user, and what is
 * written to the log on the way. Each row of the main table gives an error with an optional
 * default message and channel, and states the expected kind, text, status and number of log lines.
 * The same error is sent through an inheriting class and through the free function, and both must
 * agree. While they run, a message handler stores the log in a global list, which is then searched
 * for the secrets planted in the request and response. The remaining tests cover the equality and
 * hashing of failures and the helpers that look inside an exception pointer.
 */
#include <QtTest>

#include <exception>
#include <optional>
#include <stdexcept>
#include <vector>

#include "error/app_exception.h"
#include "error/failure_mapper.h"
#include "network/http_types.h"
#include "sql/sql_errors.h"

using namespace pylo::core;

// Test columns carry their values through Qt's meta-type system, so the types used in them are
// declared here, at global scope.
Q_DECLARE_METATYPE(std::exception_ptr)
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(pylo::core::Failure::Kind)

namespace pylo::core {
// Readable QCOMPARE output; the status is not part of toString(), so it is added here.
char *toString(const Failure &f) {
    // QCOMPARE finds this function through the namespace of Failure. Without the status, two
    // failures that differ only in that code would print the same text.
    QString s = f.toString();
    if (f.statusCode())
        s += QStringLiteral(" status=%1").arg(*f.statusCode());
    // The test framework releases the text with delete[], which matches the allocation made by
    // qstrdup().
    return qstrdup(s.toUtf8().constData());
}
} // namespace pylo::core

namespace {

struct LogRecord {
    QtMsgType type;
    // The context holds a bare pointer to the category name, so the record takes its own copy of
    // the bytes.
    QByteArray category;
    QString message;
};

// Qt accepts only a plain function as message handler, one that cannot carry state, so the records
// have to live outside the test object.
std::vector<LogRecord> g_records;

// While installed, this receives every Qt message of the process and prints none. It is therefore
// kept in place only around the calls under test.
void captureMessage(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    g_records.push_back({type, QByteArray(context.category), message});
}

// Repositories reach the mapper through inheritance; this stands for one of them.
class SomeRepository : public FailureMapper {
public:
    // Passes its arguments on unchanged, so any difference from the free function would come from
    // the inherited one.
    Failure map(std::exception_ptr e, std::optional<QString> d, std::optional<QString> channel) const {
        return mapExceptionToFailure(std::move(e), std::move(d), std::move(channel));
    }
};

// One marker is used in every sensitive place, so a single search of a log line covers the query,
// the headers, the cookie and the bodies.
const QString kSecret = QStringLiteral("s3cr3t-t0ken");

// A request and answer that carry secrets; none of them may reach the log.
HttpRequest request() {
    HttpRequest r;
    r.method = "POST";
    r.baseUrl = QUrl(QStringLiteral("https://127.0.0.1:8443/api"));
    r.path = QStringLiteral("/devices");
    r.query = {{QStringLiteral("token"), kSecret}};
    r.setHeader("Authorization", "Bearer " + kSecret.toUtf8());
    r.body = Json{{"password", kSecret.toStdString()}};
    return r;
}

// An empty status stands for an answer whose status is not known, which has a wording of its own
// in the table.
HttpResponse response(std::optional<int> status) {
    HttpResponse r;
    r.statusCode = status;
    r.headers["set-cookie"] = "session=" + kSecret.toUtf8();
    // The secret is present both in the raw bytes and in the parsed body, so logging either of
    // them would be noticed.
    r.raw = "{\"token\":\"" + kSecret.toUtf8() + "\"}";
    r.body = Json{{"token", kSecret.toStdString()}};
    return r;
}

// The exception pointer holds an object of the deduced type E, so an error has to be passed as its
// concrete class. Any copyable value will do, even the plain 42 used further down.
template <typename E> std::exception_ptr ptr(E e) { return std::make_exception_ptr(std::move(e)); }

// Each transport error built here carries the request with the secrets, so the log check is
// meaningful for all of these rows.
std::exception_ptr transport(TransportErrorKind kind, std::optional<HttpResponse> resp = std::nullopt,
                             std::exception_ptr cause = nullptr, std::optional<QString> message = std::nullopt) {
    return ptr(TransportError(request(), kind, std::move(resp), std::move(cause), message));
}

} // namespace

class TstFailureMapper : public QObject {
    Q_OBJECT

private slots:
    void mapsEveryKindOfError_data();
    void mapsEveryKindOfError();
    void failureEqualityHashAndText();
    void inspectsThrownValues_data();
    void inspectsThrownValues();
};

// The order of the row groups follows the decisions of the mapper: local database errors,
// transport errors with an already classified cause, other transport errors, bare errors, and
// finally the defaults. The last column is 2 where a transport error and then its cause are
// logged, and 1 elsewhere.
void TstFailureMapper::mapsEveryKindOfError_data() {
    QTest::addColumn<std::exception_ptr>("error");
    QTest::addColumn<std::optional<QString>>("defaultMessage");
    QTest::addColumn<std::optional<QString>>("channel");
    QTest::addColumn<Failure::Kind>("kind");
    QTest::addColumn<QString>("message");
    QTest::addColumn<std::optional<int>>("status");
    QTest::addColumn<int>("logLines");

    const QString d = QStringLiteral("Не удалось загрузить устройства");
    const std::optional<QString> od = d;
    // The channel becomes the logging category, which the test compares with the category of every
    // captured line.
    const std::optional<QString> repo = QStringLiteral("DeviceRepository");
    const std::optional<QString> none;
    const std::optional<int> noStatus;
    using K = Failure::Kind;
    using TK = TransportErrorKind;

    // Most texts are the caller's default message followed by a reason. Errors with a message
    // meant for the user replace the whole text instead, so the default does not appear in those
    // rows.
    const QString offline = d + QStringLiteral(": отсутствует подключение к интернету или сервер недоступен");
    const QString tlsTransport =
        d + QStringLiteral(": не удалось установить защищённое соединение. Проверьте интернет-подключение.");
    const QString timeout = d + QStringLiteral(": превышено время ожидания ответа");

    // The user's own database: SQLite's English text and its code never reach the user.
    const QString localData = d + QStringLiteral(": не удалось прочитать или сохранить данные на этом компьютере");
    QTest::newRow("a database that cannot be opened")
        << std::make_exception_ptr(sql::SqlError(14, 14, QStringLiteral("unable to open database file"))) << od << repo
        << K::Cache << localData << noStatus << 1;
    // The database rows differ in error code and class but share one answer: a Cache failure with
    // the same text and no status.
    QTest::newRow("a full disk") << std::make_exception_ptr(
                                        sql::SqlError(13, 13, QStringLiteral("database or disk is full")))
                                 << od << repo << K::Cache << localData << noStatus << 1;
    QTest::newRow("a closed database") << std::make_exception_ptr(sql::DatabaseClosedError()) << od << repo << K::Cache
                                       << localData << noStatus << 1;

    // A transport error whose cause an interceptor already classified.
    QTest::newRow("transport with token-expired cause")
        << transport(TK::BadResponse, response(401),
                     ptr(TokenExpiredException(QStringLiteral("Сессия истекла. Войдите заново."))))
        << od << repo << K::Auth << QStringLiteral("Сессия истекла. Войдите заново.") << noStatus << 2;
    // The status comes from the ServerException inside and not from the response around it. The
    // badResponse row below has a response with a code but no such cause, and its failure has no
    // status.
    QTest::newRow("transport with server-exception cause keeps status")
        << transport(TK::BadResponse, response(503), ptr(ServerException(QStringLiteral("Сервер перегружен"), 503))) << od
        << repo << K::Server << QStringLiteral("Сервер перегружен") << std::optional<int>(503) << 2;
    // The cause's own text wins over the generic timeout text that the ReceiveTimeout kind would
    // give by itself.
    QTest::newRow("transport with network-timeout cause")
        << transport(TK::ReceiveTimeout, std::nullopt, ptr(NetworkTimeoutException(QStringLiteral("Сервер не ответил"))))
        << od << repo << K::Timeout << QStringLiteral("Сервер не ответил") << noStatus << 2;

    // Transport errors classified by cause, kind and text.
    QTest::newRow("connectionError without cause")
        << transport(TK::ConnectionError) << od << repo << K::Timeout << offline << noStatus << 1;
    // The kind says nothing here, so the cause alone leads to the offline text. Being offline is
    // reported as a Timeout failure and not as a Server one.
    QTest::newRow("socket cause") << transport(TK::Unknown, std::nullopt,
                                               ptr(SocketError(QStringLiteral("Connection refused"))))
                                  << od << repo << K::Timeout << offline << noStatus << 1;
    // With no cause to inspect, the words in the error's message decide.
    QTest::newRow("SocketException in the message")
        << transport(TK::Unknown, std::nullopt, nullptr, QStringLiteral("SocketException: Connection reset by peer")) << od
        << repo << K::Timeout << offline << noStatus << 1;
    // The kind alone would give the timeout text, as the connectionTimeout row shows. Both answers
    // are Timeout failures, so only the text reveals that the cause was looked at first.
    QTest::newRow("socket cause wins over a timeout kind")
        << transport(TK::ConnectionTimeout, std::nullopt, ptr(SocketError(QStringLiteral("Host unreachable")))) << od << repo
        << K::Timeout << offline << noStatus << 1;
    // The message speaks of a handshake, which points to TLS, but the type of the cause counts for
    // more than words in a text.
    QTest::newRow("socket cause wins over a tls marker")
        << transport(TK::Unknown, std::nullopt, ptr(SocketError(QStringLiteral("reset"))),
                     QStringLiteral("Connection terminated during handshake"))
        << od << repo << K::Timeout << offline << noStatus << 1;
    // Here the order changes the kind too: looking at ReceiveTimeout first would give a Timeout
    // failure instead of a Server one.
    QTest::newRow("tls cause wins over a timeout kind")
        << transport(TK::ReceiveTimeout, std::nullopt, ptr(TlsHandshakeError(QStringLiteral("handshake failed")))) << od
        << repo << K::Server << tlsTransport << noStatus << 1;
    QTest::newRow("tls handshake cause") << transport(TK::Unknown, std::nullopt,
                                                      ptr(TlsHandshakeError(QStringLiteral("handshake failed"))))
                                         << od << repo << K::Server << tlsTransport << noStatus << 1;
    // A response is attached, yet the certificate problem decides, so TLS has to be examined
    // before the response status.
    QTest::newRow("tls certificate cause with a response")
        << transport(TK::BadCertificate, response(200), ptr(TlsCertificateError(QStringLiteral("self-signed")))) << od
        << repo << K::Server << tlsTransport << noStatus << 1;
    QTest::newRow("CERTIFICATE_VERIFY_FAILED in the message")
        << transport(TK::Unknown, std::nullopt, nullptr, QStringLiteral("CERTIFICATE_VERIFY_FAILED: unable to get issuer"))
        << od << repo << K::Server << tlsTransport << noStatus << 1;
    // The marker may also sit in the text of the cause, even when the cause is an ordinary
    // runtime_error.
    QTest::newRow("certificate has expired in the cause text")
        << transport(TK::Unknown, std::nullopt, ptr(std::runtime_error("certificate has expired"))) << od << repo
        << K::Server << tlsTransport << noStatus << 1;
    QTest::newRow("connectionTimeout") << transport(TK::ConnectionTimeout) << od << repo << K::Timeout << timeout << noStatus
                                       << 1;
    QTest::newRow("sendTimeout") << transport(TK::SendTimeout) << od << repo << K::Timeout << timeout << noStatus << 1;
    // A timeout kind is decisive even when a response with status 200 came along.
    QTest::newRow("receiveTimeout with a response")
        << transport(TK::ReceiveTimeout, response(200)) << od << repo << K::Timeout << timeout << noStatus << 1;
    // The code 502 appears in the text for the user, but the failure's status field stays empty.
    QTest::newRow("badResponse 502 carries no status")
        << transport(TK::BadResponse, response(502)) << od << repo << K::Server
        << d + QStringLiteral(": ошибка сервера (502)") << noStatus << 1;
    QTest::newRow("response without status") << transport(TK::BadResponse, response(std::nullopt)) << od << repo << K::Server
                                             << d + QStringLiteral(": ошибка сервера (неизвестно)") << noStatus << 1;
    // Nothing recognisable: the transport error itself goes to the type rows, not its cause.
    QTest::newRow("cancel without response")
        << transport(TK::Cancel, std::nullopt, nullptr, QStringLiteral("Запрос отменён")) << od << repo << K::Server
        << offline << noStatus << 1;
    // The same HttpProtocolError gives a different text when it arrives bare, as a later row
    // shows. This one proves that an unrecognised cause is not mapped on its own.
    QTest::newRow("unknown with protocol cause")
        << transport(TK::Unknown, std::nullopt, ptr(HttpProtocolError(QStringLiteral("garbled")))) << od << repo << K::Server
        << offline << noStatus << 1;

    // Bare errors, by type.
    QTest::newRow("ServerException with status")
        << ptr(ServerException(QStringLiteral("Внутренняя ошибка"), 500)) << od << repo << K::Server
        << QStringLiteral("Внутренняя ошибка") << std::optional<int>(500) << 1;
    // The status is optional in the exception and is passed on as it is, so a missing one stays
    // missing and does not become zero.
    QTest::newRow("ServerException without status")
        << ptr(ServerException(QStringLiteral("Внутренняя ошибка"))) << od << repo << K::Server
        << QStringLiteral("Внутренняя ошибка") << noStatus << 1;
    QTest::newRow("ServerHtmlException") << ptr(ServerHtmlException(QStringLiteral("Сервер вернул HTML"))) << od << repo
                                         << K::Server << QStringLiteral("Сервер вернул HTML") << noStatus << 1;
    QTest::newRow("NetworkTimeoutException") << ptr(NetworkTimeoutException(QStringLiteral("Нет ответа"))) << od << repo
                                             << K::Timeout << QStringLiteral("Нет ответа") << noStatus << 1;
    QTest::newRow("TokenExpiredException") << ptr(TokenExpiredException(QStringLiteral("Войдите заново"))) << od << repo
                                           << K::Auth << QStringLiteral("Войдите заново") << noStatus << 1;
    // This class has no answer of its own, so its text form is appended to the default message,
    // and that form includes the class name.
    QTest::newRow("RateLimitException falls to the text form")
        << ptr(RateLimitException(QStringLiteral("Слишком много запросов"))) << od << repo << K::Server
        << d + QStringLiteral(": RateLimitException: Слишком много запросов") << noStatus << 1;
    // A bare socket error has the shorter text, without the remark that the server may be
    // unavailable, which belongs to transport errors.
    QTest::newRow("bare SocketError") << ptr(SocketError(QStringLiteral("Network is unreachable"))) << od << repo
                                      << K::Timeout << d + QStringLiteral(": отсутствует подключение к интернету")
                                      << noStatus << 1;
    // TLS errors also have two wordings, one inside a transport error and one for the bare error;
    // the derived certificate error shares the bare one.
    const QString tlsBare = d + QStringLiteral(": ошибка защищённого соединения. Проверьте интернет-подключение.");
    QTest::newRow("bare TlsError") << ptr(TlsError(QStringLiteral("x"))) << od << repo << K::Server << tlsBare << noStatus
                                   << 1;
    QTest::newRow("bare TlsCertificateError")
        << ptr(TlsCertificateError(QStringLiteral("x"))) << od << repo << K::Server << tlsBare << noStatus << 1;
    const QString protocol = d + QStringLiteral(": ошибка передачи данных по сети");
    QTest::newRow("HttpProtocolError") << ptr(HttpProtocolError(QStringLiteral("x"))) << od << repo << K::Server << protocol
                                       << noStatus << 1;
    // The error holds the code 418, but it is mapped like the other protocol errors, so the code
    // reaches neither the text nor the status.
    QTest::newRow("HttpStatusError") << ptr(HttpStatusError(QStringLiteral("x"), 418)) << od << repo << K::Server << protocol
                                     << noStatus << 1;
    QTest::newRow("HttpRedirectError") << ptr(HttpRedirectError(QStringLiteral("loop"))) << od << repo << K::Server
                                       << protocol << noStatus << 1;
    QTest::newRow("AsyncTimeoutError") << ptr(AsyncTimeoutError(QStringLiteral("x"))) << od << repo << K::Timeout << timeout
                                       << noStatus << 1;
    QTest::newRow("std::runtime_error") << ptr(std::runtime_error("boom")) << od << repo << K::Server
                                        << d + QStringLiteral(": boom") << noStatus << 1;
    // Here the marker sits in a plain error and not in a transport error. The answer is then the
    // offline text with the Server kind, not one of the two TLS texts.
    QTest::newRow("HandshakeException in a plain error")
        << ptr(std::runtime_error("HandshakeException: wrong version number")) << od << repo << K::Server << offline
        << noStatus << 1;
    QTest::newRow("programming error") << ptr(StateError("already disposed")) << od << repo << K::Server
                                       << d + QStringLiteral(": already disposed") << noStatus << 1;
    // A thrown int has no what() to read, so a fixed text takes the place of the description.
    QTest::newRow("non-std value") << ptr(42) << od << repo << K::Server << d + QStringLiteral(": Unknown error") << noStatus
                                   << 1;
    // A null pointer is accepted as input. It must not be rethrown, and it still yields a failure
    // and one log line.
    QTest::newRow("null pointer") << std::exception_ptr() << od << repo << K::Server << d + QStringLiteral(": null")
                                  << noStatus << 1;

    // Defaults for the message and the channel.
    const QString dd = QStringLiteral("Произошла ошибка при выполнении операции");
    // With neither argument given, the mapper supplies its own message, repeated here as dd, and
    // logs under FailureMapper.
    QTest::newRow("default message and channel")
        << ptr(std::runtime_error("boom")) << none << none << K::Server << dd + QStringLiteral(": boom") << noStatus << 1;
    // Both log lines must use the default channel, so the step down to the cause may not lose or
    // change the arguments.
    QTest::newRow("default message, recursion on the default channel")
        << transport(TK::BadResponse, response(401), ptr(TokenExpiredException(QStringLiteral("Сессия истекла")))) << none
        << none << K::Auth << QStringLiteral("Сессия истекла") << noStatus << 2;
    QTest::newRow("default message, channel named explicitly")
        << transport(TK::ConnectionError) << none << std::optional<QString>(QStringLiteral("FailureMapper")) << K::Timeout
        << dd + QStringLiteral(": отсутствует подключение к интернету или сервер недоступен") << noStatus << 1;
}

// The row is turned into an expected Failure, the mapper runs twice under the capturing handler,
// and only then are results and log compared.
void TstFailureMapper::mapsEveryKindOfError() {
    QFETCH(std::exception_ptr, error);
    QFETCH(std::optional<QString>, defaultMessage);
    QFETCH(std::optional<QString>, channel);
    QFETCH(Failure::Kind, kind);
    QFETCH(QString, message);
    QFETCH(std::optional<int>, status);
    QFETCH(int, logLines);

    // Of the four kinds only the server failure is built with the row's status. The switch
    // replaces this starting value for the others.
    Failure expected = ServerFailure(message, status);
    switch (kind) {
    case Failure::Kind::Server:
        break;
    case Failure::Kind::Auth:
        expected = AuthFailure(message);
        break;
    case Failure::Kind::Timeout:
        expected = TimeoutFailure(message);
        break;
    case Failure::Kind::Cache:
        expected = CacheFailure(message);
        break;
    default:
        // This returns before the handler is installed, so a wrong row cannot leave the capture
        // switched on.
        QFAIL("the mapper answers only server, auth, timeout and local data failures");
    }

    g_records.clear();
    // Nothing between here and the restoring call can return early. A failing check would do so
    // and leave the capturing handler in place for the following rows.
    const QtMessageHandler previous = qInstallMessageHandler(captureMessage);
    const Failure viaBase = SomeRepository().map(error, defaultMessage, channel);
    // The records of the first call are copied, because the list is cleared and filled again by
    // the second.
    const std::vector<LogRecord> records = g_records;
    g_records.clear();
    const Failure viaFunction = mapExceptionToFailure(error, defaultMessage, channel);
    qInstallMessageHandler(previous);

    QCOMPARE(viaBase, expected);
    // For the kinds other than Server the expected failure ignores the status column, so this line
    // checks that the column is empty there and that the failure has no status.
    QCOMPARE(viaBase.statusCode(), status);
    QCOMPARE(viaFunction, expected);
    // The free function must log as many lines as the inherited one; their content is examined
    // only for the first call.
    QCOMPARE(g_records.size(), records.size());

    // The same two fallbacks as in the mapper are repeated here, so a change to either default has
    // to be made in both places.
    const QString d = defaultMessage.value_or(QStringLiteral("Произошла ошибка при выполнении операции"));
    const QByteArray category = channel.value_or(QStringLiteral("FailureMapper")).toUtf8();
    QCOMPARE(int(records.size()), logLines);
    // The loop covers the second line of a classified cause too: it has the same level, category
    // and opening words, and it must be just as free of the secret.
    for (const LogRecord &r : records) {
        QCOMPARE(r.type, QtWarningMsg);
        QCOMPARE(r.category, category);
        QVERIFY2(r.message.startsWith(QStringLiteral("Exception encountered: ") + d), qPrintable(r.message));
        QVERIFY2(!r.message.contains(kSecret), qPrintable(r.message));
    }
    // The error's text form travels with the line, so the log says what actually happened.
    if (error)
        QVERIFY2(records.front().message.contains(textFormOf(error)), qPrintable(records.front().message));
}

// Kind, message and status all take part in equality, and a missing status differs from 500. In
// the text form the status does not appear.
void TstFailureMapper::failureEqualityHashAndText() {
    const QString m = QStringLiteral("Ошибка");
    QCOMPARE(ServerFailure(m, 500), ServerFailure(m, 500));
    // Equal failures must have equal hashes, otherwise the set below would keep the duplicate.
    QCOMPARE(qHash(ServerFailure(m, 500)), qHash(ServerFailure(m, 500)));
    QVERIFY(ServerFailure(m, 500) != ServerFailure(m, 404));
    QVERIFY(ServerFailure(m, 500) != ServerFailure(m));
    QVERIFY(ServerFailure(m) != AuthFailure(m));
    QVERIFY(TimeoutFailure(m) != AuthFailure(m));
    QVERIFY(ServerFailure(m) != ServerFailure(m + QLatin1Char('!')));

    // Four values go in and three remain: the repeated 500 is dropped, while 404 and the
    // authorisation failure stay apart despite the shared message.
    QSet<Failure> set{ServerFailure(m, 500), ServerFailure(m, 500), ServerFailure(m, 404), AuthFailure(m)};
    QCOMPARE(set.size(), 3);

    QCOMPARE(ServerFailure(m, 500).toString(), QStringLiteral("ServerFailure(message: Ошибка)"));
    QCOMPARE(ServerFailure(m).toString(), QStringLiteral("ServerFailure(message: Ошибка)"));
    QCOMPARE(AuthFailure(m).toString(), QStringLiteral("AuthFailure(message: Ошибка)"));
    QCOMPARE(TimeoutFailure(m).toString(), QStringLiteral("TimeoutFailure(message: Ошибка)"));
}

// The three flags ask whether the thrown object belongs to the Exception family, is a
// TransportError, or is a SocketError. One object may answer yes to more than one.
void TstFailureMapper::inspectsThrownValues_data() {
    QTest::addColumn<std::exception_ptr>("error");
    QTest::addColumn<bool>("isOurs");
    QTest::addColumn<bool>("isTransport");
    QTest::addColumn<bool>("isSocket");
    HttpRequest request;
    request.path = QStringLiteral("/api/x");
    // With nothing thrown, every question is answered no and no copy is made.
    QTest::newRow("none") << std::exception_ptr() << false << false << false;
    QTest::newRow("socket error") << std::make_exception_ptr(SocketError(QStringLiteral("reset"))) << true << false << true;
    // The socket error is only the cause. The inspection looks at the outermost object, so
    // isSocket is false here.
    QTest::newRow("transport error") << std::make_exception_ptr(
                                            TransportError(request, TransportErrorKind::ConnectionError, std::nullopt,
                                                           std::make_exception_ptr(SocketError(QStringLiteral("reset")))))
                                     << true << true << false;
    // StateError stands outside the Exception family, which is how a programming error is told
    // apart from an expected failure.
    QTest::newRow("programming error") << std::make_exception_ptr(StateError("bad state")) << false << false << false;
    QTest::newRow("not an exception class") << std::make_exception_ptr(42) << false << false << false;
}

void TstFailureMapper::inspectsThrownValues() {
    QFETCH(std::exception_ptr, error);
    QFETCH(bool, isOurs);
    QFETCH(bool, isTransport);
    QFETCH(bool, isSocket);
    QCOMPARE(exceptionIs<Exception>(error), isOurs);
    QCOMPARE(exceptionIs<TransportError>(error), isTransport);
    QCOMPARE(exceptionIs<SocketError>(error), isSocket);
    // A type that does not match yields an empty optional instead of an exception, so the caller
    // can ask and copy in one step.
    std::optional<TransportError> copy = exceptionCopy<TransportError>(error);
    QCOMPARE(copy.has_value(), isTransport);
    // The copy stands on its own: it outlives every pointer to the thrown object.
    error = nullptr;
    if (copy) {
        QCOMPARE(copy->kind(), TransportErrorKind::ConnectionError);
        QCOMPARE(copy->request().path, QStringLiteral("/api/x"));
        // The cause inside the copy can still be inspected, and here the socket error that the
        // outer check did not see is found.
        QVERIFY(exceptionIs<SocketError>(copy->cause()));
    }
}

QTEST_GUILESS_MAIN(TstFailureMapper)
#include "tst_failure_mapper.moc"
