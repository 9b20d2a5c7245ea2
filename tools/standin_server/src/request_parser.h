#pragma once

#include <deque>
#include <optional>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QList>

namespace pylo::standin {

// Turns the bytes of one connection into HTTP/1.x requests as they arrive. After an error
// it takes nothing more: the connection is answered with a failure and closed.
class RequestParser {
public:
    enum class Error { None, BadRequest, HeadersTooLarge, BodyTooLarge };

    struct Request {
        QByteArray method;
        QByteArray target; // as sent
        QByteArray version;
        std::vector<std::pair<QByteArray, QByteArray>> headers; // names in lower case
        QByteArray body;
        bool keepAlive = true;
    };

    static constexpr qsizetype maxHeadBytes = qsizetype{64} * 1024;
    static constexpr qint64 maxBodyBytes = qint64{64} * 1024 * 1024;

    void feed(const QByteArray &data);
    std::optional<Request> next();
    Error error() const { return m_error; }
    // True once per request whose head asked for "100-continue" while its body is still due.
    bool takeContinueRequest();

private:
    enum class Phase { Head, Body, ChunkSize, ChunkData, ChunkEnd, Trailers };

    void parse();
    std::optional<QByteArray> takeLine(qsizetype limit);
    bool parseRequestLine(const QByteArray &line);
    bool parseHeader(const QByteArray &line);
    bool startBody();
    bool takeBody();
    void finish();
    void fail(Error error);

    QByteArray m_buf;
    qsizetype m_pos = 0;
    Phase m_phase = Phase::Head;
    Error m_error = Error::None;
    bool m_haveRequestLine = false;
    qsizetype m_headBytes = 0;
    qint64 m_remaining = 0;
    bool m_continueWanted = false;
    Request m_current;
    std::deque<Request> m_ready;
};

} // namespace pylo::standin
