#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include "core/analytics/analytics_repository.h"
#include "utils/shared_result.h"

namespace pylo::hub {

// The question whether anonymous usage statistics may be recorded. The view
// (AnalyticsConsentDialog.qml, which takes it as its AnalyticsConsentQuestion) is visible while
// `open` holds and answers through allow(), decline() or dismiss(). It only asks: storing the
// answer is the caller's.
class AnalyticsConsentDialog : public QObject {
    Q_OBJECT
    // Named apart from the view that shows it.
    QML_NAMED_ELEMENT(AnalyticsConsentQuestion)
    QML_UNCREATABLE("The consent question belongs to the main-tab frame")
    Q_PROPERTY(bool open READ isOpen NOTIFY openChanged)

public:
    explicit AnalyticsConsentDialog(QObject *parent = nullptr);
    // A dialog that goes while open answers "no answer": whoever awaits show() goes on.
    ~AnalyticsConsentDialog() override;

    bool isOpen() const { return m_pending.has_value(); }

    // Opens the dialog; true for "Разрешить", false for "Отклонить", none when it was closed any
    // other way. Asking while it is open waits for the same answer.
    QCoro::Task<std::optional<bool>> show();

    Q_INVOKABLE void allow() { answer(true); }
    Q_INVOKABLE void decline() { answer(false); }
    // Closed without a choice (the window went away, say).
    Q_INVOKABLE void dismiss() { answer(std::nullopt); }

signals:
    void openChanged();

private:
    void answer(std::optional<bool> choice);

    std::optional<core::SharedResult<std::optional<bool>>> m_pending;
};

// When to ask, and what to store: the main-tab frame runs check() after its first frame and after
// each new login. The question is put only while the frame is shown, no question of its own is
// open, the user is signed in and the consent is still unknown; an answer is stored only if the
// frame is still shown, and no answer stores nothing, so the next check asks again.
class AnalyticsConsentPrompt : public QObject {
    Q_OBJECT

public:
    AnalyticsConsentPrompt(std::shared_ptr<AnalyticsRepository> repository, AnalyticsConsentDialog *dialog,
                           std::function<bool()> isShown, std::function<bool()> isAuthenticated, QObject *parent = nullptr);

    // Answers the consent stored by this check, none when nothing was stored.
    QCoro::Task<std::optional<AnalyticsConsent>> check();

private:
    std::shared_ptr<AnalyticsRepository> m_repository;
    QPointer<AnalyticsConsentDialog> m_dialog;
    std::function<bool()> m_isShown;
    std::function<bool()> m_isAuthenticated;
};

} // namespace pylo::hub
