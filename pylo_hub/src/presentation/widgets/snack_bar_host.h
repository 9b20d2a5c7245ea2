#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace pylo::hub {

// The one place pages show a snack bar: a short message at the bottom of the window that
// closes by itself. A page asks, the root view's SnackBarOverlay draws it (one at a time: a new
// message replaces the one shown). In QML:
//
//     SnackBarHost.show("У вас установлена последняя версия приложения", 2000)
//     SnackBarHost.show(errorText, 4000, SnackBarHost.Error)     // on the theme's error colour
//     SnackBarHost.show("Сохранено", 2000, SnackBarHost.Success)  // on green 0xFF4CAF50
//     SnackBarHost.show("Сохранено", 4000, SnackBarHost.Primary)  // on the theme's primary colour
//
// Each QML engine has its own host. Suites read what was shown from `messages()` (see
// tests/support/page_test_support.h), with or without an overlay in the window.
class SnackBarHost : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString currentText READ currentText NOTIFY shown)
    Q_PROPERTY(int shownCount READ shownCount NOTIFY shown)

public:
    enum Kind { Info, Error, Success, Primary };
    Q_ENUM(Kind)

    struct Message {
        QString text;
        int durationMs = 4000;
        Kind kind = Info;
        friend bool operator==(const Message &, const Message &) = default;
    };

    // A long run keeps only the latest messages.
    static constexpr qsizetype kKeptMessages = 50;

    explicit SnackBarHost(QObject *parent = nullptr) : QObject(parent) {}

    // An empty text shows nothing; a duration below one second is taken as one second.
    Q_INVOKABLE void show(const QString &text, int durationMs = 4000, pylo::hub::SnackBarHost::Kind kind = Info);

    QString currentText() const { return m_messages.isEmpty() ? QString() : m_messages.constLast().text; }
    int shownCount() const { return m_shownCount; }
    const QList<Message> &messages() const { return m_messages; }

signals:
    // For the overlay: kind is a SnackBarHost.Kind.
    void shown(const QString &text, int durationMs, int kind);

private:
    QList<Message> m_messages;
    int m_shownCount = 0;
};

} // namespace pylo::hub
