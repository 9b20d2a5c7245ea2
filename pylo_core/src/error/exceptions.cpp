/*
 * Turns a stored exception into text by rethrowing it; the Exception handler must precede that of
 * its base std::exception, which would otherwise win.
 */
#include "error/exceptions.h"

namespace pylo::core {

QString textFormOf(const std::exception_ptr &error) {
    if (!error)
        return QStringLiteral("null");
    try {
        std::rethrow_exception(error);
    } catch (const Exception &e) {
        return e.textForm();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

} // namespace pylo::core
