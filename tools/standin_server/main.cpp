// The stand-in server as a process of its own, for ./run.sh and for tests that drive it from outside.

#include <csignal>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QSocketNotifier>

#include "addon_store.h"
#include "calendar_weeks.h"
#include "standin_server.h"
#include "themes_service.h"
#include "user_storage.h"

namespace {

int signalPipe[2] = {-1, -1};

// Only async-signal-safe work here: the event loop picks the byte up and quits.
extern "C" void onTerminationSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
}

bool installSignalHandlers() {
    if (::pipe(signalPipe) != 0)
        return false;
    for (int fd : signalPipe) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    return ::sigaction(SIGINT, &action, nullptr) == 0 && ::sigaction(SIGTERM, &action, nullptr) == 0;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("standin_server"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Local stand-in of the API server, on 127.0.0.1 only."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port to listen on (0: any free one)."),
                                        QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption certOption(QStringLiteral("cert"), QStringLiteral("Server certificate (PEM)."),
                                        QStringLiteral("FILE"));
    const QCommandLineOption keyOption(QStringLiteral("key"), QStringLiteral("Private key (PEM, unencrypted)."),
                                       QStringLiteral("FILE"));
    const QCommandLineOption fixturesOption(
        QStringLiteral("fixtures"), QStringLiteral("Directory with routes.json and its files."), QStringLiteral("DIR"));
    const QCommandLineOption noTlsOption(QStringLiteral("no-tls"), QStringLiteral("Plain HTTP instead of HTTPS."));
    const QCommandLineOption controlOption(QStringLiteral("control"),
                                           QStringLiteral("Serve the /__standin/ routes for scripting from outside."));
    const QCommandLineOption setOption(QStringLiteral("set"),
                                       QStringLiteral("Also answer from the fixture set sets/NAME, ahead of the "
                                                      "sample data (repeatable; the first given wins). "
                                                      "\"hostile\": what a hostile server sends."),
                                       QStringLiteral("NAME"));
    parser.addOptions({portOption, certOption, keyOption, fixturesOption, noTlsOption, controlOption, setOption});
    parser.process(app);

    pylo::standin::StandinServer::Options options;
    bool portOk = false;
    const uint port = parser.value(portOption).toUInt(&portOk);
    if (!portOk || port > 65535) {
        std::fprintf(stderr, "standin_server: bad --port value\n");
        return 2;
    }
    options.port = static_cast<quint16>(port);
    options.tls = !parser.isSet(noTlsOption);
    options.controlRoutes = parser.isSet(controlOption);
    options.certificateFile = parser.value(certOption);
    options.keyFile = parser.value(keyOption);
    if (parser.isSet(fixturesOption))
        options.fixturesDir = parser.value(fixturesOption);
    options.fixtureSets = parser.values(setOption);
    // An area served from state reads its files from the first set that has the area's folder.
    const auto areaDir = [&options](const QString &area) -> QString {
        for (const QString &set : options.fixtureSets) {
            QString dir = options.fixturesDir + QStringLiteral("/sets/") + set + QLatin1Char('/') + area;
            if (QFileInfo(dir).isDir())
                return dir;
        }
        return options.fixturesDir + QLatin1Char('/') + area;
    };
    if (options.tls && (options.certificateFile.isEmpty() || options.keyFile.isEmpty())) {
        std::fprintf(stderr, "standin_server: --cert and --key are required unless --no-tls is given\n");
        return 2;
    }

    if (!installSignalHandlers()) {
        std::perror("standin_server: signal handlers");
        return 1;
    }
    QSocketNotifier notifier(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, &app, [] {
        char byte = 0;
        while (::read(signalPipe[0], &byte, 1) > 0) {
        }
        QCoreApplication::quit();
    });

    pylo::standin::StandinServer server(options);
    // The themes service's catalog pages, likes and uploads answer from state, not from files.
    const auto themesService =
        pylo::standin::ThemesService::install(server, options.fixturesDir + QStringLiteral("/themes/catalog.json"));
    // What the program stores on the server (the work mode, favourites) is kept for the run, so
    // a choice made in the window is what the next read of it answers.
    pylo::standin::serveUserStorage(server);
    // The store and the developer's cabinet likewise: an install, a toggle or a saved manifest
    // shows in the next list.
    pylo::standin::serveAddonStore(server, areaDir(QStringLiteral("store")));
    // The weeks are the calendar's, so today's lessons run live in the window.
    pylo::standin::serveCalendarWeeks(server, options.fixturesDir + QStringLiteral("/schedule/week.json"),
                                      options.fixturesDir + QStringLiteral("/schedule/teacher_week.json"));
    if (!server.listen()) {
        std::fprintf(stderr, "standin_server: %s\n", qPrintable(server.errorString()));
        return 1;
    }
    std::printf("standin_server listening on %s\n", qPrintable(server.baseUrl().toString()));
    std::fflush(stdout);

    return QCoreApplication::exec();
}
