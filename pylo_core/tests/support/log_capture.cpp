/*
 * Hooks Qt's process-wide message handler and appends each message to one mutex-guarded list
 * before passing it on. Captures must end in reverse order of creation, since each puts back the
 * handler it found.
 */
#include "log_capture.h"

#include <QMutexLocker>

namespace pylo::test {

namespace {
QMutex g_mutex;
QStringList g_lines;
LogCapture *g_active = nullptr;
QtMessageHandler g_previous = nullptr;
int g_depth = 0; // nested captures share one record
} // namespace

LogCapture::LogCapture() {
    QMutexLocker lock(&g_mutex);
    // Starting a nested capture also empties what the outer one has recorded.
    g_lines.clear();
    g_active = this;
    m_previous = qInstallMessageHandler(&LogCapture::handler);
    // Only the outermost capture sets the forwarding target: a nested one finds this same handler
    // installed, and forwarding to it would recurse without end.
    if (g_depth++ == 0)
        g_previous = m_previous;
}

LogCapture::~LogCapture() {
    qInstallMessageHandler(m_previous);
    QMutexLocker lock(&g_mutex);
    if (--g_depth == 0)
        g_active = nullptr;
}

void LogCapture::handler(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    {
        QMutexLocker lock(&g_mutex);
        if (g_active)
            g_lines << QString::fromUtf8(context.category ? context.category : "default") + QStringLiteral(": ") + message;
    }
    if (g_previous)
        g_previous(type, context, message);
}

QStringList LogCapture::lines() const {
    QMutexLocker lock(&g_mutex);
    return g_lines;
}

int LogCapture::count(const QString &fragment) const {
    int n = 0;
    // Scans a copy, without the lock; a line holding the fragment twice counts once.
    for (const auto &l : lines())
        if (l.contains(fragment))
            ++n;
    return n;
}

void LogCapture::clear() {
    QMutexLocker lock(&g_mutex);
    g_lines.clear();
}

} // namespace pylo::test
