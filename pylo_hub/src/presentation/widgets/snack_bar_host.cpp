#include "presentation/widgets/snack_bar_host.h"

#include <algorithm>

namespace pylo::hub {

void SnackBarHost::show(const QString &text, int durationMs, Kind kind) {
    if (text.trimmed().isEmpty())
        return;
    const Message message{text, std::max(durationMs, 1000), kind};
    m_messages.append(message);
    if (m_messages.size() > kKeptMessages)
        m_messages.remove(0, m_messages.size() - kKeptMessages);
    ++m_shownCount;
    emit shown(message.text, message.durationMs, int(message.kind));
}

} // namespace pylo::hub
