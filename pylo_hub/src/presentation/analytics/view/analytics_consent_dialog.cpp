/*
 * Asks for consent to usage statistics and stores the answer. check() awaits the stored consent
 * and then the dialog's show(), which waits until answer() or the destructor completes the shared
 * result. While a coroutine waits, the prompt and the dialog may go, so check() holds a guard on
 * itself and its own copy of the repository.
 */
#include "presentation/analytics/view/analytics_consent_dialog.h"

#include <QPointer>

#include "core/analytics/analytics_log.h"
#include "error/exceptions.h"

namespace pylo::hub {

AnalyticsConsentDialog::AnalyticsConsentDialog(QObject *parent) : QObject(parent) {}

AnalyticsConsentDialog::~AnalyticsConsentDialog() {
    // Left waiting, the asker's coroutine would never end (and never be freed).
    if (m_pending)
        m_pending->complete(std::optional<bool>());
}

QCoro::Task<std::optional<bool>> AnalyticsConsentDialog::show() {
    if (!m_pending) {
        m_pending.emplace();
        emit openChanged();
    }
    // The result is copied out: the dialog may be gone by the time it is answered.
    core::SharedResult<std::optional<bool>> answer = *m_pending;
    const std::optional<bool> choice = co_await answer;
    co_return choice;
}

void AnalyticsConsentDialog::answer(std::optional<bool> choice) {
    // A second answer, or one with no question open, is ignored.
    if (!m_pending)
        return;
    // Cleared before the signal, so its handlers see isOpen() false. Completing comes last and on
    // a local, since the resumed asker may ask again or destroy the dialog.
    auto pending = std::move(*m_pending);
    m_pending.reset();
    emit openChanged();
    pending.complete(choice);
}

AnalyticsConsentPrompt::AnalyticsConsentPrompt(std::shared_ptr<AnalyticsRepository> repository,
                                               AnalyticsConsentDialog *dialog, std::function<bool()> isShown,
                                               std::function<bool()> isAuthenticated, QObject *parent)
    : QObject(parent), m_repository(std::move(repository)), m_dialog(dialog), m_isShown(std::move(isShown)),
      m_isAuthenticated(std::move(isAuthenticated)) {}

QCoro::Task<std::optional<AnalyticsConsent>> AnalyticsConsentPrompt::check() {
    QPointer<AnalyticsConsentPrompt> self(this);
    auto repository = m_repository;
    try {
        if (!m_dialog || m_dialog->isOpen() || !m_isShown() || !m_isAuthenticated())
            co_return std::nullopt;
        auto consentTask = repository->getConsent();
        const AnalyticsConsent consent = co_await std::move(consentTask);
        // What held before the wait may have changed meanwhile; self is tested first, as the
        // members are gone with the prompt.
        if (!self || consent != AnalyticsConsent::unknown || !m_dialog || m_dialog->isOpen() || !m_isShown())
            co_return std::nullopt;
        auto question = m_dialog->show();
        const std::optional<bool> choice = co_await std::move(question);
        if (!self || !choice || !m_isShown())
            co_return std::nullopt;
        const AnalyticsConsent decided = *choice ? AnalyticsConsent::granted : AnalyticsConsent::denied;
        auto store = repository->setConsent(decided);
        co_await std::move(store);
        // Reached only once the store has finished; a failed one ends in the catch and answers
        // none.
        co_return decided;
    } catch (...) {
        qCWarning(analyticsLog()).noquote() << "consent check failed:" << core::textFormOf(std::current_exception());
    }
    co_return std::nullopt;
}

} // namespace pylo::hub
