#pragma once

#include <functional>

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlError>
#include <QSet>
#include <QUrl>

class QQmlEngine;

namespace pylo::hub {

// Hears what the QML engine reports and picks out the views it could not make inside a page: a
// loader or a delegate whose file does not compile (a type it does not import, say), or a view
// made without a property it requires. The engine only logs those and the page goes on without
// the view; here each goes to the view-error handler, once per run and file, with every error of
// its report. What goes wrong in a view that was made (a binding that throws) is left to the log.
class ViewErrorWatch final : public QObject {
    Q_OBJECT

public:
    using Handler = std::function<void(const QString &typeName, const QString &text)>;

    ViewErrorWatch(QQmlEngine *engine, Handler handler, QObject *parent = nullptr);

    // Failures of this file are reported by whoever makes it (the root view's own screen).
    void leaveOut(const QUrl &file);

private:
    void heard(const QList<QQmlError> &errors);
    void judge();
    // The file of `error` does not compile, or a view of it was made without a property it
    // requires.
    bool cannotBeMade(const QQmlError &error);
    bool compiles(const QUrl &file);

    QPointer<QQmlEngine> m_engine;
    Handler m_handler;
    // The engine's reports not judged yet: each is one failure with all its errors.
    QList<QList<QQmlError>> m_heard;
    QSet<QUrl> m_done;
    QHash<QUrl, bool> m_compiles;
};

} // namespace pylo::hub
