#include "presentation/widgets/accessible_texts.h"

#include <QAccessible>
#include <QMetaProperty>
#include <QQuickItem>
#include <QQuickWindow>

#include "presentation/widgets/safe_text_document.h"

namespace pylo::hub {

namespace {

// Set on a Text once it was looked at, so that later sweeps pass over it.
constexpr char kLookedAt[] = "_pyloAccessibleTextLookedAt";
constexpr char kAttachedClass[] = "QQuickAccessibleAttached";
// How long after a frame the shown items are looked at: new items come in bursts (a page, a
// list's delegates), and a running animation draws a frame every few milliseconds.
constexpr int kSweepDelayMs = 200;

// The values of Text.textFormat.
enum TextFormatValue {
    PlainTextFormat = 0,
    RichTextFormat = 1,
    AutoTextFormat = 2,
    MarkdownTextFormat = 3,
    StyledTextFormat = 4
};

QString plainTextOf(const QObject &text) {
    QString raw = text.property("text").toString();
    switch (text.property("textFormat").toInt()) {
    case RichTextFormat:
    case StyledTextFormat:
        return SafeTextDocument::plainTextOfHtml(raw);
    case AutoTextFormat:
        return Qt::mightBeRichText(raw) ? SafeTextDocument::plainTextOfHtml(raw) : raw;
    case MarkdownTextFormat:
        return SafeTextDocument::plainTextOfMarkdown(raw);
    default:
        return raw;
    }
}

} // namespace

void AccessibleTexts::install(QQuickWindow *window) {
    if (window)
        new AccessibleTexts(window);
}

AccessibleTexts::AccessibleTexts(QQuickWindow *window) : QObject(window), m_window(window) {
    m_delay.setSingleShot(true);
    m_delay.setInterval(kSweepDelayMs);
    connect(&m_delay, &QTimer::timeout, this, &AccessibleTexts::sweep);
    // Whatever changes on screen draws a frame; nothing is done while nobody listens.
    connect(window, &QQuickWindow::afterAnimating, this, [this] {
        if (!m_delay.isActive() && QAccessible::isActive())
            m_delay.start();
    });
    QAccessible::installActivationObserver(this);
    if (QAccessible::isActive())
        m_delay.start();
}

AccessibleTexts::~AccessibleTexts() { QAccessible::removeActivationObserver(this); }

void AccessibleTexts::accessibilityActiveChanged(bool active) {
    if (active && !m_delay.isActive())
        m_delay.start();
}

void AccessibleTexts::sweep() {
    QQuickItem *content = m_window->contentItem();
    if (!content)
        return;
    // Learnt before the texts are looked at: a text ahead of the first item that carries an
    // Accessible object would otherwise wait for a sweep that a still window never asks for.
    if (!m_attach)
        learnAttachedType(content);
    visit(content);
}

void AccessibleTexts::visit(QQuickItem *item) {
    // What is not shown is not read; it is looked at when it shows, which draws a frame.
    if (!item->isVisible())
        return;
    if (m_attach && item->inherits("QQuickText"))
        expose(item);
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children)
        visit(child);
}

void AccessibleTexts::learnAttachedType(QQuickItem *item) {
    const QObjectList &children = item->children();
    for (const QObject *child : children) {
        if (qstrcmp(child->metaObject()->className(), kAttachedClass) == 0) {
            m_attach = qmlAttachedPropertiesFunction(item, child->metaObject());
            return;
        }
    }
    const QList<QQuickItem *> below = item->childItems();
    for (QQuickItem *child : below) {
        if (m_attach)
            return;
        learnAttachedType(child);
    }
}

bool AccessibleTexts::saidByItsOwner(QQuickItem *text) const {
    const QString said = plainTextOf(*text).trimmed();
    if (said.isEmpty())
        return false;
    // The nearest item above that the tree holds: a card or banner named by this very text.
    for (QQuickItem *above = text->parentItem(); above; above = above->parentItem()) {
        const QObject *accessible = qmlAttachedPropertiesObject(above, m_attach, false);
        if (!accessible || accessible->property("ignored").toBool())
            continue;
        return accessible->property("name").toString().contains(said) ||
               accessible->property("description").toString().contains(said);
    }
    return false;
}

void AccessibleTexts::expose(QQuickItem *text) {
    if (text->property(kLookedAt).isValid())
        return;
    text->setProperty(kLookedAt, true);
    if (const QObject *given = qmlAttachedPropertiesObject(text, m_attach, false)) {
        if (given->property("ignored").toBool() || !given->property("name").toString().isEmpty())
            return;
    }
    if (saidByItsOwner(text))
        return;
    QObject *accessible = qmlAttachedPropertiesObject(text, m_attach, true);
    if (!accessible)
        return;
    accessible->setProperty("role", QVariant::fromValue(QAccessible::StaticText));
    new AccessibleTextName(text, accessible);
}

AccessibleTextName::AccessibleTextName(QQuickItem *text, QObject *accessible)
    : QObject(text), m_text(text), m_accessible(accessible) {
    const QMetaObject *type = text->metaObject();
    const QMetaProperty property = type->property(type->indexOfProperty("text"));
    if (property.hasNotifySignal())
        QMetaObject::connect(text, property.notifySignalIndex(), this, staticMetaObject.indexOfSlot("update()"));
    update();
}

void AccessibleTextName::update() {
    if (m_text && m_accessible)
        m_accessible->setProperty("name", plainTextOf(*m_text));
}

} // namespace pylo::hub
