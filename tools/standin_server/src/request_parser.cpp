/*
 * Parses HTTP/1.x from bytes that may be split anywhere. They go into one buffer, and a loop over
 * the current phase consumes what it can, then returns to wait for more. Head lines fill
 * m_current, the blank line after them decides how the body is framed, and a finished request
 * moves to a queue drained by next(). Progress lives in the members, so a request may span many
 * feed() calls and one call may complete several. Requests queued before an error can still be
 * taken after it.
 */
#include "request_parser.h"

#include <algorithm>

namespace pylo::standin {

namespace {

bool isTokenChar(char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    return QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
}

// The empty check matters because all_of() is true for an empty range, and a request line starting
// with a space has an empty method.
bool isToken(QByteArrayView s) { return !s.isEmpty() && std::all_of(s.begin(), s.end(), isTokenChar); }

QByteArray trimmedOws(const QByteArray &s) {
    qsizetype b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t'))
        ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t'))
        --e;
    return s.mid(b, e - b);
}

// The comma-separated tokens of every header with this name, lower-cased.
std::vector<QByteArray> tokens(const std::vector<std::pair<QByteArray, QByteArray>> &headers, QByteArrayView name) {
    std::vector<QByteArray> out;
    for (const auto &[n, v] : headers) {
        // The comparison is exact: parseHeader() stores names in lower case, so the caller must
        // pass name in lower case too.
        if (n != name)
            continue;
        for (const QByteArray &part : v.split(',')) {
            const QByteArray t = trimmedOws(part).toLower();
            // Empty items are dropped, so "a,,b" gives two tokens. Repeated headers add to the
            // same list in the order received, as if joined by commas.
            if (!t.isEmpty())
                out.push_back(t);
        }
    }
    return out;
}

constexpr qsizetype maxChunkLine = 4096;

} // namespace

void RequestParser::feed(const QByteArray &data) {
    if (m_error != Error::None)
        return;
    m_buf.append(data);
    parse();
    // Consumed bytes are cut off once per feed() rather than once per line, which saves moving the
    // rest of the buffer each time. Between calls m_pos is therefore 0.
    if (m_pos > 0) {
        m_buf.remove(0, m_pos);
        m_pos = 0;
    }
}

std::optional<RequestParser::Request> RequestParser::next() {
    if (m_ready.empty())
        return std::nullopt;
    Request r = std::move(m_ready.front());
    m_ready.pop_front();
    return r;
}

bool RequestParser::takeContinueRequest() { return std::exchange(m_continueWanted, false); }

// The phase is left as it is, because m_error alone stops both feed() and the loop in parse(). The
// queue of finished requests is not touched.
void RequestParser::fail(Error error) {
    m_error = error;
    m_buf.clear();
    m_pos = 0;
    m_continueWanted = false;
}

// Gives nothing, and consumes nothing, both when no line feed has arrived and when the line is
// longer than limit. Callers tell the two apart by the number of buffered bytes. A lone line feed
// ends a line just as a carriage return and line feed do; the limit counts the carriage return but
// not the line feed.
std::optional<QByteArray> RequestParser::takeLine(qsizetype limit) {
    const qsizetype nl = m_buf.indexOf('\n', m_pos);
    if (nl < 0 || nl - m_pos > limit)
        return std::nullopt;
    QByteArray line = m_buf.mid(m_pos, nl - m_pos);
    m_pos = nl + 1;
    if (line.endsWith('\r'))
        line.chop(1);
    return line;
}

void RequestParser::parse() {
    while (m_error == Error::None) {
        const qsizetype buffered = m_buf.size() - m_pos;
        switch (m_phase) {
        case Phase::Head:
        case Phase::Trailers: {
            const qsizetype before = m_pos;
            auto line = takeLine(maxHeadBytes);
            if (!line) {
                // Bytes of an unfinished line count as well, so a line that never ends fails once
                // the head passes 64 KiB instead of growing the buffer.
                if (m_headBytes + buffered > maxHeadBytes)
                    fail(Error::HeadersTooLarge);
                return;
            }
            // The count includes line breaks, and finish() is what resets it. The trailers of a
            // chunked request therefore share the 64 KiB with its head.
            m_headBytes += m_pos - before;
            if (m_headBytes > maxHeadBytes) {
                fail(Error::HeadersTooLarge);
                return;
            }
            // Trailer fields are skipped without being checked or stored; only the blank line
            // matters, as it completes the request.
            if (m_phase == Phase::Trailers) {
                if (line->isEmpty())
                    finish();
                continue;
            }
            if (!m_haveRequestLine) {
                if (line->isEmpty()) // a stray line break between requests is allowed
                    continue;
                if (!parseRequestLine(*line)) {
                    fail(Error::BadRequest);
                    return;
                }
                m_haveRequestLine = true;
                continue;
            }
            if (!line->isEmpty()) {
                if (!parseHeader(*line)) {
                    fail(Error::BadRequest);
                    return;
                }
                continue;
            }
            // On true the loop goes on, either in the body phase that was chosen or at the head of
            // the next request if there was no body.
            if (!startBody())
                return;
            continue;
        }
        case Phase::Body:
        case Phase::ChunkData:
            if (!takeBody())
                return;
            if (m_phase == Phase::Body)
                finish();
            else
                m_phase = Phase::ChunkEnd;
            continue;
        case Phase::ChunkEnd: {
            if (buffered < 1)
                return;
            // Chunk data must be followed at once by a line break. "\r\n" yields an empty line and
            // passes, "x\n" yields "x" and fails, and three bytes without a line feed fail below.
            // A lone "\r" waits for more.
            auto line = takeLine(2);
            if (!line) {
                if (buffered > 2)
                    fail(Error::BadRequest);
                return;
            }
            if (!line->isEmpty()) {
                fail(Error::BadRequest);
                return;
            }
            m_phase = Phase::ChunkSize;
            continue;
        }
        case Phase::ChunkSize: {
            auto line = takeLine(maxChunkLine);
            if (!line) {
                if (buffered > maxChunkLine)
                    fail(Error::BadRequest);
                return;
            }
            QByteArray size = *line;
            // Chunk extensions are ignored: "1A;x=y" becomes "1A", a chunk of 26 bytes.
            if (const qsizetype semi = size.indexOf(';'); semi >= 0)
                size.truncate(semi);
            size = trimmedOws(size);
            // Fifteen hex digits stay below 2^60, so neither the conversion nor the sum with the
            // body size can overflow. Signs are refused separately because toLongLong() accepts
            // them and "-0" would pass the test for negative values.
            bool ok = !size.isEmpty() && size.size() <= 15;
            const qint64 n = ok ? size.toLongLong(&ok, 16) : 0;
            if (!ok || n < 0 || size.startsWith('+') || size.startsWith('-')) {
                fail(Error::BadRequest);
                return;
            }
            // Checked on the announced size, before any of the chunk is stored, and against the
            // total of all chunks so far. A body of exactly maxBodyBytes still fits.
            if (m_current.body.size() + n > maxBodyBytes) {
                fail(Error::BodyTooLarge);
                return;
            }
            if (n == 0) {
                m_phase = Phase::Trailers;
            } else {
                m_remaining = n;
                m_phase = Phase::ChunkData;
            }
            continue;
        }
        }
    }
}

// Takes no more than is due, so bytes of a following request stay in the buffer. With 10 bytes due
// and 4 buffered it stores 4, leaves 6 and returns false, which means wait for more.
bool RequestParser::takeBody() {
    const qint64 take = std::min<qint64>(m_remaining, m_buf.size() - m_pos);
    m_current.body.append(m_buf.constData() + m_pos, take);
    m_pos += take;
    m_remaining -= take;
    return m_remaining == 0;
}

// split() keeps empty parts, so a doubled space gives four parts and is refused. m_current is
// written only after every check has passed.
bool RequestParser::parseRequestLine(const QByteArray &line) {
    const QList<QByteArray> parts = line.split(' ');
    if (parts.size() != 3 || !isToken(parts[0]))
        return false;
    const QByteArray &target = parts[1];
    const QByteArray &version = parts[2];
    if (version != "HTTP/1.1" && version != "HTTP/1.0")
        return false;
    if (target.isEmpty() || std::any_of(target.begin(), target.end(), [](char c) {
            const auto u = static_cast<unsigned char>(c);
            return u <= 0x20 || u >= 0x7f;
        }))
        return false;
    const bool absolute = target.startsWith("http://") || target.startsWith("https://");
    if (!target.startsWith('/') && !absolute && target != "*")
        return false;
    m_current.method = parts[0];
    m_current.target = target;
    m_current.version = version;
    return true;
}

bool RequestParser::parseHeader(const QByteArray &line) {
    // Folded continuation lines are obsolete and a classic smuggling vector.
    if (line.startsWith(' ') || line.startsWith('\t'))
        return false;
    const qsizetype colon = line.indexOf(':');
    // Covers both a missing colon (-1) and an empty name (0). The token check below also refuses a
    // space before the colon, as in "Host : x".
    if (colon <= 0)
        return false;
    const QByteArray name = line.left(colon);
    if (!isToken(name))
        return false;
    const QByteArray value = trimmedOws(line.mid(colon + 1));
    if (std::any_of(value.begin(), value.end(), [](char c) {
            const auto u = static_cast<unsigned char>(c);
            // The cast keeps bytes from 0x80 up from turning negative where char is signed; they
            // are accepted in values, unlike in the request target.
            return (u < 0x20 && u != '\t') || u == 0x7f;
        }))
        return false;
    m_current.headers.emplace_back(name.toLower(), value);
    return true;
}

// Decides where the body ends. A transfer coding must finish with "chunked", or the end could not
// be found, and it may not come with a Content-Length, since the two could disagree. With neither,
// or with a length of 0, the request is complete at once. False is returned only after fail().
bool RequestParser::startBody() {
    const auto &headers = m_current.headers;
    const auto transfer = tokens(headers, "transfer-encoding");
    std::vector<QByteArray> lengths;
    for (const auto &[n, v] : headers) {
        if (n == "content-length")
            lengths.push_back(trimmedOws(v));
    }
    const auto expect = tokens(headers, "expect");
    const bool wantsContinue = std::find(expect.begin(), expect.end(), "100-continue") != expect.end();

    if (!transfer.empty()) {
        if (transfer.back() != "chunked" || !lengths.empty()) {
            fail(Error::BadRequest);
            return false;
        }
        m_phase = Phase::ChunkSize;
        m_continueWanted = wantsContinue;
        return true;
    }
    if (!lengths.empty()) {
        const QByteArray &first = lengths.front();
        // Eighteen digits fit in a qint64. Repeated lengths must be the same text, so "5" with
        // "05" is refused, and so is a single "5, 5", because a comma is no digit.
        const bool digits = !first.isEmpty() && first.size() <= 18 &&
                            std::all_of(first.begin(), first.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (!digits || std::any_of(lengths.begin(), lengths.end(), [&](const QByteArray &l) { return l != first; })) {
            fail(Error::BadRequest);
            return false;
        }
        const qint64 n = first.toLongLong();
        if (n > maxBodyBytes) {
            fail(Error::BodyTooLarge);
            return false;
        }
        if (n > 0) {
            m_remaining = n;
            m_phase = Phase::Body;
            m_continueWanted = wantsContinue;
            return true;
        }
    }
    finish();
    return true;
}

// HTTP/1.1 keeps the connection unless told "close"; HTTP/1.0 closes it unless told "keep-alive".
// The tokens are read before m_current is moved away, and all per-request state is then reset so
// that the next byte starts a new head. A "100-continue" wish not yet taken is dropped, as the
// body is already here.
void RequestParser::finish() {
    const auto connection = tokens(m_current.headers, "connection");
    auto has = [&](QByteArrayView t) { return std::find(connection.begin(), connection.end(), t) != connection.end(); };
    m_current.keepAlive = m_current.version == "HTTP/1.1" ? !has("close") : has("keep-alive");
    m_ready.push_back(std::move(m_current));
    m_current = Request{};
    m_phase = Phase::Head;
    m_haveRequestLine = false;
    m_headBytes = 0;
    m_remaining = 0;
    m_continueWanted = false;
}

} // namespace pylo::standin
