#pragma once

#include <QJSValue>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace pylo::hub {

// The one place anything shows a snack bar: a short message at the bottom of the window. A page
// asks, the root view's SnackBarOverlay draws it, above the bottom tab bar of a narrow window and
// above any dialog. One at a time: a new message replaces the one shown. In QML:
//
//     SnackBarHost.show("У вас установлена последняя версия приложения", 2000)
//     SnackBarHost.show(errorText, 4000, SnackBarHost.Error)     // on the theme's error colour
//     SnackBarHost.show("Сохранено", 2000, SnackBarHost.Success)  // on green 0xFF4CAF50
//     SnackBarHost.show("Сохранено", 4000, SnackBarHost.Primary)  // on the theme's primary colour
//     // With an action and a close mark; it stays until one of them is pressed or another
//     // message replaces it, and goes with its owner (here the page).
//     SnackBarHost.showAction(page, "Не удалось обновить расписание", "Повторить",
//                             () => page.pageModel.refreshAfterSyncError())
//
// The connection's kinds (Online, Offline) carry their own colours and icon.
//
// Each QML engine has its own host. Suites read what was shown from `messages()` (see
// tests/support/page_test_support.h), with or without an overlay in the window.
class SnackBarHost : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString currentText READ currentText NOTIFY shown)
    Q_PROPERTY(int shownCount READ shownCount NOTIFY shown)
    // The action's text of the message shown last; empty when it has none.
    Q_PROPERTY(QString currentAction READ currentAction NOTIFY shown)
    // Room the overlay keeps free at the window's bottom: the frame's bottom tab bar, while the
    // frame shows it.
    Q_PROPERTY(qreal bottomInset READ bottomInset WRITE setBottomInset NOTIFY bottomInsetChanged)

public:
    enum Kind { Info, Error, Success, Primary, Online, Offline };
    Q_ENUM(Kind)

    // The duration of a message with an action: it stays until it is dismissed.
    static constexpr int kUntilDismissed = 0;

    struct Message {
        QString text;
        int durationMs = 4000;
        Kind kind = Info;
        QString actionText;
        friend bool operator==(const Message &, const Message &) = default;
    };

    // A long run keeps only the latest messages.
    static constexpr qsizetype kKeptMessages = 50;

    explicit SnackBarHost(QObject *parent = nullptr) : QObject(parent) {}

    // An empty text shows nothing; a duration below one second is taken as one second.
    Q_INVOKABLE void show(const QString &text, int durationMs = 4000, pylo::hub::SnackBarHost::Kind kind = Info);
    // A message with an action beside it and a close mark; pressing the action closes the message
    // and then calls `onAction` once. The message goes when `owner` goes (a page left, say).
    Q_INVOKABLE void showAction(QObject *owner, const QString &text, const QString &actionText, const QJSValue &onAction,
                                pylo::hub::SnackBarHost::Kind kind = Info);

    // From the overlay: the action of the message on screen was pressed (it runs once).
    Q_INVOKABLE void triggerAction();
    // The message on screen goes, with its action (not run): asked from code, or by the overlay
    // once its close mark or its time took the bar down. The next message shows as ever.
    Q_INVOKABLE void dismiss();
    // The message with an action that `owner` showed goes, if it is still the one on screen: what
    // it said no longer holds (a failed refresh mended since). Another's message stays.
    Q_INVOKABLE void withdrawFrom(QObject *owner);

    QString currentText() const { return m_messages.isEmpty() ? QString() : m_messages.constLast().text; }
    QString currentAction() const { return m_messages.isEmpty() ? QString() : m_messages.constLast().actionText; }
    int shownCount() const { return m_shownCount; }
    const QList<Message> &messages() const { return m_messages; }
    qreal bottomInset() const { return m_bottomInset; }
    void setBottomInset(qreal inset);

signals:
    // For the overlay: kind is a SnackBarHost.Kind; a duration of kUntilDismissed keeps it up.
    void shown(const QString &text, int durationMs, int kind, const QString &actionText);
    // The message on screen is to go (dismissed, or its owner went).
    void withdrawn();
    void bottomInsetChanged();

private:
    void record(Message message);
    void dropAction();

    QList<Message> m_messages;
    int m_shownCount = 0;
    qreal m_bottomInset = 0;
    QJSValue m_action;
    QPointer<QObject> m_actionOwner;
    QMetaObject::Connection m_ownerGone;
};

} // namespace pylo::hub
