/*
 * An interceptor that overrides none of these leaves calls unchanged: requests and answers pass
 * on, errors continue as they came.
 */
#include "network/interceptor.h"

namespace pylo::core {

QCoro::Task<RequestAction> Interceptor::onRequest(HttpRequest &) { co_return PassOn{}; }

QCoro::Task<ResponseAction> Interceptor::onResponse(HttpResponse &, const HttpRequest &) { co_return PassOn{}; }

QCoro::Task<ErrorAction> Interceptor::onError(TransportError error) { co_return error; }

} // namespace pylo::core
