#pragma once

#include <QAccessible>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <qqml.h>

class QQuickItem;
class QQuickWindow;

namespace pylo::hub {

// Qt Quick keeps a Text out of the accessibility tree unless its view gives it an Accessible
// property, so a screen reader would hear a page's buttons and never its titles, hints, empty
// states and figures. While an assistive technology listens, every shown Text of the window
// that its view left alone becomes a label named by its text (the plain text of rich text),
// kept up to date as the text changes. A Text its view named or marked ignored stays as it is,
// and so does one that the item above it in the tree is named or described by already.
class AccessibleTexts final : public QObject, private QAccessible::ActivationObserver {
    Q_OBJECT

public:
    // Watches `window` for as long as both live.
    static void install(QQuickWindow *window);
    ~AccessibleTexts() override;

private:
    explicit AccessibleTexts(QQuickWindow *window);
    // A screen reader that starts while the window stands still finds its texts all the same:
    // the window is looked at then, not only at its next frame.
    void accessibilityActiveChanged(bool active) override;
    void sweep();
    void visit(QQuickItem *item);
    void learnAttachedType(QQuickItem *item);
    // Whether the nearest item above `text` in the tree already says it (a card or a banner
    // named by it): then the text would be heard twice.
    bool saidByItsOwner(QQuickItem *text) const;
    void expose(QQuickItem *text);

    QQuickWindow *m_window;
    QTimer m_delay;
    // How Qt Quick makes the `Accessible` object of an item; learnt from the first item of a
    // view that carries one.
    QQmlAttachedPropertiesFunc m_attach = nullptr;
};

// Keeps one Text's accessible name equal to its text.
class AccessibleTextName final : public QObject {
    Q_OBJECT

public:
    AccessibleTextName(QQuickItem *text, QObject *accessible);

public slots:
    void update();

private:
    QPointer<QQuickItem> m_text;
    QPointer<QObject> m_accessible;
};

} // namespace pylo::hub
