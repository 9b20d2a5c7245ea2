#pragma once

#include <variant>

#include <qcoro/qcorotask.h>

#include "network/http_types.h"
#include "utils/async_lock.h"

namespace pylo::core {

// Ends the error phase at once with this error: no later interceptor sees it.
struct Rejection {
    TransportError error;
};

// Passes the request or answer on; interceptors change it in place before passing it on.
struct PassOn {};

// Request phase: pass the request on, resolve it with an answer, or reject it.
using RequestAction = std::variant<PassOn, HttpResponse, Rejection>;
// Response phase: pass the answer on, or turn it into an error (which then runs the error phase).
using ResponseAction = std::variant<PassOn, TransportError>;
// Error phase: pass the error (or another one) on, resolve the call with an answer, or reject.
using ErrorAction = std::variant<TransportError, HttpResponse, Rejection>;

// One link of an HttpClient's chain. Every phase visits the interceptors in chain order; an
// interceptor takes part only in the phases it names in phases(). A queued interceptor handles
// one call at a time per phase (the next call of that phase starts once the previous one has
// passed on, resolved or rejected); its phases queue independently of each other.
class Interceptor {
public:
    enum Phase : unsigned { RequestPhase = 1, ResponsePhase = 2, ErrorPhase = 4 };

    virtual ~Interceptor() = default;

    virtual unsigned phases() const = 0;
    virtual bool isQueued() const { return false; }

    // The references stay valid until the returned task ends: the chain awaits each call at once.
    virtual QCoro::Task<RequestAction> onRequest(HttpRequest &request);
    virtual QCoro::Task<ResponseAction> onResponse(HttpResponse &response, const HttpRequest &request);
    virtual QCoro::Task<ErrorAction> onError(TransportError error);

    AsyncLock &queueOf(Phase phase) {
        return phase == RequestPhase ? m_requestQueue : phase == ResponsePhase ? m_responseQueue : m_errorQueue;
    }

private:
    AsyncLock m_requestQueue;
    AsyncLock m_responseQueue;
    AsyncLock m_errorQueue;
};

} // namespace pylo::core
