#include "presentation/widgets/snack_bar_host.h"

#include <algorithm>

#include "platform/log_channels.h"

namespace pylo::hub {

namespace {

const QLoggingCategory &snackBarLog() { return core::logChannel(QStringLiteral("PYLO_HUB_SNACK_BAR")); }

} // namespace

void SnackBarHost::record(Message message) {
    m_messages.append(message);
    if (m_messages.size() > kKeptMessages)
        m_messages.remove(0, m_messages.size() - kKeptMessages);
    ++m_shownCount;
    emit shown(message.text, message.durationMs, int(message.kind), message.actionText);
}

void SnackBarHost::dropAction() {
    QObject::disconnect(m_ownerGone);
    m_action = QJSValue();
    m_actionOwner.clear();
}

void SnackBarHost::show(const QString &text, int durationMs, Kind kind) {
    if (text.trimmed().isEmpty())
        return;
    // The message replaces the one shown, and with it that one's action.
    dropAction();
    record(Message{text, std::max(durationMs, 1000), kind, QString()});
}

void SnackBarHost::showAction(QObject *owner, const QString &text, const QString &actionText, const QJSValue &onAction,
                              Kind kind) {
    if (text.trimmed().isEmpty())
        return;
    dropAction();
    if (owner && onAction.isCallable() && !actionText.trimmed().isEmpty()) {
        m_action = onAction;
        m_actionOwner = owner;
        m_ownerGone = connect(owner, &QObject::destroyed, this, [this] {
            dropAction();
            emit withdrawn();
        });
        record(Message{text, kUntilDismissed, kind, actionText});
    } else {
        record(Message{text, 4000, kind, QString()});
    }
}

void SnackBarHost::triggerAction() {
    QJSValue action = m_action;
    const bool ownerAlive = !m_actionOwner.isNull();
    dropAction();
    if (!ownerAlive || !action.isCallable())
        return;
    const QJSValue result = action.call();
    if (result.isError())
        qCWarning(snackBarLog()).noquote() << "A snack bar's action failed:" << result.toString();
}

void SnackBarHost::dismiss() {
    dropAction();
    // Asked from code the bar is still up: the overlay takes it down as when its owner goes. From
    // the overlay (its close mark, its time) the bar is already down and hiding it again is nothing.
    emit withdrawn();
}

void SnackBarHost::withdrawFrom(QObject *owner) {
    if (!owner || m_actionOwner.data() != owner)
        return;
    dismiss();
}

void SnackBarHost::setBottomInset(qreal inset) {
    inset = std::max<qreal>(inset, 0);
    if (qFuzzyCompare(inset + 1, m_bottomInset + 1))
        return;
    m_bottomInset = inset;
    emit bottomInsetChanged();
}

} // namespace pylo::hub
