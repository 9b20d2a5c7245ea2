#include "app/end_on_signals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include "app/app_log.h"

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>

#include <sys/socket.h>
#include <unistd.h>
#endif

namespace pylo::hub {

#ifdef Q_OS_UNIX
namespace {

// A signal handler may do next to nothing: it writes the signal's number into a socket, and the
// event loop reads it there. Both ends are the process's own.
int g_signalSocket[2] = {-1, -1};

void noteSignal(int number) {
    const int saved = errno;
    const char byte = static_cast<char>(number);
    [[maybe_unused]] const ssize_t written = ::write(g_signalSocket[0], &byte, 1);
    errno = saved;
}

constexpr int kEndingSignals[] = {SIGTERM, SIGINT};

} // namespace

EndOnSignals::EndOnSignals(QObject *parent) : QObject(parent) {
    if (g_signalSocket[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalSocket) != 0) {
        qCWarning(rootLog) << "The ending signals cannot be taken; they end the program where it is";
        return;
    }
    m_notifier = new QSocketNotifier(g_signalSocket[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &EndOnSignals::takeSignal);
    struct sigaction action = {};
    action.sa_handler = &noteSignal;
    sigemptyset(&action.sa_mask);
    // Once taken, the signal is the default one again: a second one ends the process at once.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (const int number : kEndingSignals)
        sigaction(number, &action, nullptr);
}

EndOnSignals::~EndOnSignals() {
    if (!m_notifier)
        return;
    for (const int number : kEndingSignals)
        std::signal(number, SIG_DFL);
    delete m_notifier;
    m_notifier = nullptr;
    ::close(g_signalSocket[0]);
    ::close(g_signalSocket[1]);
    g_signalSocket[0] = g_signalSocket[1] = -1;
}

void EndOnSignals::takeSignal() {
    char byte = 0;
    if (::read(g_signalSocket[1], &byte, 1) != 1)
        return;
    qCInfo(rootLog).noquote() << "Ending on" << (byte == SIGTERM ? "SIGTERM" : "SIGINT");
    QCoreApplication::exit(0);
}
#else
EndOnSignals::EndOnSignals(QObject *parent) : QObject(parent) {}
EndOnSignals::~EndOnSignals() = default;
void EndOnSignals::takeSignal() {}
#endif

} // namespace pylo::hub
