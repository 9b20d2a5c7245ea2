#pragma once

#include "network/interceptor.h"

namespace pylo::core {

// Turns the server's error conventions and the transport's failures into AppException kinds.
// It holds no state; one instance is shared.
class ErrorInterceptor final : public Interceptor {
public:
    unsigned phases() const override { return ResponsePhase | ErrorPhase; }

    QCoro::Task<ResponseAction> onResponse(HttpResponse &response, const HttpRequest &request) override;
    QCoro::Task<ErrorAction> onError(TransportError error) override;

    // The checks of a successful answer: throws ServerHtmlException for an HTML page and the
    // error body's exception for {"error": ...}. Also used for answers that bypass the chain.
    static void checkAnswer(const HttpResponse &response);

    static bool isHtmlBody(const HttpResponse &response);
    // The exception an error body stands for, or null when the body is not an error body.
    static std::exception_ptr errorBodyException(const HttpResponse &response);
};

} // namespace pylo::core
