/*
 * Backs the About page by joining two asynchronous sources, the shared update holder and the
 * analytics consent, into properties and snack bar requests. Update states arrive through
 * stateChanged, are reduced to an AboutUpdateView and applied in applyUpdateView. Consent is read
 * once by a detached coroutine that ends in consentRead, and later choices are stored by another.
 * Either source may be null, and the page then keeps working without it.
 */
#include "presentation/settings/view/about_view_model.h"

#include <QLoggingCategory>
#include <QPointer>

#include "error/exceptions.h"
#include "platform/log_channels.h"
#include "presentation/update/bloc/update_bloc.h"
#include "presentation/widgets/snack_bar_host.h"
#include "utils/detach.h"

namespace pylo::hub {

namespace {

const QLoggingCategory &aboutLog() { return core::logChannel(QStringLiteral("PYLO_HUB_ABOUT")); }

} // namespace

// The site's own path stays as a prefix, while its query and fragment are dropped. With a base
// path of "/app/" and path "/privacy" the result's path is "/app/privacy"; trailing slashes are
// cut first so that the join does not double them. `path` must therefore begin with a slash.
QUrl AboutViewModel::sitePage(const QUrl &webBaseUrl, const QString &path, const QString &query) {
    if (!webBaseUrl.isValid() || webBaseUrl.host().isEmpty())
        return {};
    QUrl url = webBaseUrl.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment);
    QString base = url.path();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    url.setPath(base + path);
    if (!query.isEmpty())
        url.setQuery(query);
    return url;
}

AboutViewModel::AboutViewModel(std::shared_ptr<UpdateBloc> updateBloc, std::shared_ptr<AnalyticsRepository> analytics,
                               const QUrl &webBaseUrl, QObject *parent)
    : QObject(parent), m_updateBloc(std::move(updateBloc)), m_analytics(std::move(analytics)),
      m_siteUrl(sitePage(webBaseUrl, QStringLiteral("/"))),
      m_agreementUrl(sitePage(webBaseUrl, QStringLiteral("/articles/"), QStringLiteral("id=_user-agreement"))),
      m_privacyUrl(sitePage(webBaseUrl, QStringLiteral("/privacy"))) {
    if (m_updateBloc) {
        // What the holder shows now only sets the row's text: a result from before the page
        // opened is not announced again.
        m_update.checking = readAboutUpdateView(m_updateBloc->state()).checking;
        // Passing `this` as the context lets Qt drop the connection when the page's view model is
        // destroyed, though the holder may live on.
        connect(m_updateBloc.get(), &core::StateHolderBase::stateChanged, this, &AboutViewModel::readUpdateState);
    }
    // The read may finish after the page has closed, so the coroutine gets a QPointer instead of
    // `this`. Without a repository the loading phase ends here, with the consent still unknown.
    if (m_analytics)
        core::detach(readConsent(QPointer<AboutViewModel>(this), m_analytics), aboutLog());
    else
        consentRead(std::nullopt);
}

QString AboutViewModel::updateRowText() const {
    return m_update.checking ? QStringLiteral("Проверка обновлений...") : QStringLiteral("Проверить обновления");
}

QString AboutViewModel::consentSubtitle() const {
    return consentUnknown() ? QStringLiteral("Не определено (unknown)") : QStringLiteral("Помогите улучшить приложение");
}

// Does not set the checking flag itself; that changes when the holder's next state is read.
void AboutViewModel::checkForUpdates() {
    if (!m_updateBloc || m_update.checking)
        return;
    m_updateBloc->add(CheckForUpdatesRequested{true});
}

// The counter shows 1, 2, 3, 4 and then 0: the fifth tap resets it before either signal goes out,
// so the page does not see 5.
void AboutViewModel::tapVersion() {
    ++m_taps;
    if (m_taps >= kTapsForEasterEgg) {
        m_taps = 0;
        emit snackRequested(QStringLiteral("Вы нашли пасхалку! Вы восхитительны!"), 4000, SnackBarHost::Info);
    }
    emit versionTapsChanged();
}

// The switch moves at once and the store runs detached; if storing fails, the failure is logged
// and the chosen value stays shown. Choosing the current value again skips the signal but still
// stores it.
void AboutViewModel::setConsentOn(bool on) {
    if (m_consentLoading)
        return;
    const AnalyticsConsent next = on ? AnalyticsConsent::granted : AnalyticsConsent::denied;
    if (next != m_consent) {
        m_consent = next;
        emit consentChanged();
    }
    if (m_analytics)
        core::detach(storeConsent(m_analytics, next), aboutLog());
}

void AboutViewModel::readUpdateState() {
    if (m_updateBloc)
        applyUpdateView(readAboutUpdateView(m_updateBloc->state()));
}

// The view is saved before the signal, so slots that read the properties get the new values. The
// signal depends on `checking` alone because both properties it serves derive from that flag,
// while a reaction is handled on every call.
void AboutViewModel::applyUpdateView(const AboutUpdateView &view) {
    const bool checkingChanged = view.checking != m_update.checking;
    m_update = view;
    if (checkingChanged)
        emit updateStateChanged();
    switch (view.reaction) {
    case AboutUpdateView::Reaction::latestInstalled:
        emit snackRequested(QStringLiteral("У вас установлена последняя версия приложения"), 2000, SnackBarHost::Info);
        break;
    case AboutUpdateView::Reaction::failed:
        emit snackRequested(view.message, 4000, SnackBarHost::Error);
        break;
    case AboutUpdateView::Reaction::releaseOffered: // the root view's one dialog shows it
    case AboutUpdateView::Reaction::none:
        break;
    }
}

// An absent value leaves the consent as it was. Loading is cleared before the signal because
// consentLoading shares it; until then setConsentOn ignores input, so this late result cannot
// overwrite a choice made by the user.
void AboutViewModel::consentRead(std::optional<AnalyticsConsent> consent) {
    if (consent)
        m_consent = *consent;
    m_consentLoading = false;
    emit consentChanged();
}

// Static, with the repository held by value, so the coroutine needs no living view model while it
// waits. A failed read still reaches consentRead with no value, otherwise the page would stay in
// its loading phase.
QCoro::Task<> AboutViewModel::readConsent(QPointer<AboutViewModel> self, std::shared_ptr<AnalyticsRepository> analytics) {
    std::optional<AnalyticsConsent> consent;
    try {
        consent = co_await analytics->getConsent();
    } catch (...) {
        qCDebug(aboutLog()).noquote() << "consent not read:" << core::textFormOf(std::current_exception());
    }
    if (self)
        self->consentRead(consent);
}

// Takes no view model at all, so closing the page does not affect a store already under way.
QCoro::Task<> AboutViewModel::storeConsent(std::shared_ptr<AnalyticsRepository> analytics, AnalyticsConsent consent) {
    try {
        co_await analytics->setConsent(consent);
    } catch (...) {
        qCDebug(aboutLog()).noquote() << "consent not stored:" << core::textFormOf(std::current_exception());
    }
}

} // namespace pylo::hub
