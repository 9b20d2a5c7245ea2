// The program whose root view is made only once the session has ended, or after 60 s: on a slow
// computer the root view may come after the server has refused the session that the check had
// just let through; the end-to-end suite puts the refusal there with it.
#include <chrono>
#include <variant>

#include <QDeadlineTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <qcoro/qcorosignal.h>

#include "app/startup.h"
#include "di/service_locator.h"
#include "presentation/auth/bloc/auth_bloc.h"

Q_IMPORT_QML_PLUGIN(PyloHubPlugin)

namespace {
QCoro::Task<void> afterTheSessionEnds() {
    const std::shared_ptr<pylo::hub::AuthBloc> auth = pylo::core::getIt().get<pylo::hub::AuthBloc>();
    const QDeadlineTimer deadline(std::chrono::seconds(60));
    while (!std::holds_alternative<pylo::hub::Unauthenticated>(auth->state()) && !deadline.hasExpired())
        co_await qCoro(auth.get(), &pylo::core::StateHolderBase::stateChanged,
                       std::chrono::milliseconds(deadline.remainingTime()));
}
} // namespace

int main(int argc, char **argv) { return pylo::hub::runApplication(argc, argv, {}, &afterTheSessionEnds); }
