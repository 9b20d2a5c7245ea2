#include "app/view_error_watch.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QStringList>

namespace pylo::hub {

ViewErrorWatch::ViewErrorWatch(QQmlEngine *engine, Handler handler, QObject *parent)
    : QObject(parent), m_engine(engine), m_handler(std::move(handler)) {
    if (m_engine)
        connect(m_engine, &QQmlEngine::warnings, this, &ViewErrorWatch::heard);
}

void ViewErrorWatch::leaveOut(const QUrl &file) { m_done.insert(file); }

void ViewErrorWatch::heard(const QList<QQmlError> &errors) {
    const bool waiting = !m_heard.isEmpty();
    m_heard.append(errors);
    // Judged later, not from inside the engine's report: judging compiles files of the engine,
    // which may be in the middle of making a view right now.
    if (!waiting)
        QMetaObject::invokeMethod(this, &ViewErrorWatch::judge, Qt::QueuedConnection);
}

void ViewErrorWatch::judge() {
    const QList<QList<QQmlError>> reports = std::exchange(m_heard, {});
    for (const QList<QQmlError> &report : reports) {
        QUrl file;
        for (const QQmlError &error : report) {
            if (cannotBeMade(error)) {
                file = error.url();
                break;
            }
        }
        if (file.isEmpty() || m_done.contains(file))
            continue;
        m_done.insert(file);
        QStringList lines;
        for (const QQmlError &error : report)
            lines << error.toString();
        if (m_handler)
            m_handler(QStringLiteral("QmlComponentError"), lines.join(QLatin1Char('\n')));
    }
}

bool ViewErrorWatch::cannotBeMade(const QQmlError &error) {
    if (!error.url().isValid())
        return false;
    // The engine's own words for a view made without what it requires.
    if (error.description().startsWith(QLatin1String("Required property")))
        return true;
    return !compiles(error.url());
}

bool ViewErrorWatch::compiles(const QUrl &file) {
    if (const auto known = m_compiles.constFind(file); known != m_compiles.cend())
        return *known;
    if (!m_engine)
        return true;
    // The engine keeps what it compiled, a file it could not compile too: asking again is cheap.
    QQmlComponent probe(m_engine, file, QQmlComponent::PreferSynchronous);
    // A file still on its way (never one of ours) is taken as sound.
    const bool sound = !probe.isError();
    m_compiles.insert(file, sound);
    return sound;
}

} // namespace pylo::hub
