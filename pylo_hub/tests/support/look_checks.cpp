#include "look_checks.h"

#include <functional>

#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QUrl>

namespace pylo::test {

namespace {

// One drawn item as the checks see it: where it is in the window, and what of it can be seen
// (the part inside every clipping ancestor).
struct Drawn {
    QQuickItem *item = nullptr;
    QRectF box;
    QRectF clip;
    // The nearest clipping ancestor scrolls (a list or a page): what it cuts is scrolled away.
    bool clipScrolls = false;
};

bool scrolls(const QQuickItem *item) { return item->inherits("QQuickFlickable"); }

// Every item shown in the window, its popups' included, in drawing order of the tree.
QList<Drawn> drawnItems(QQuickWindow *window) {
    QList<Drawn> out;
    const QRectF everything(-1e6, -1e6, 2e6, 2e6);
    std::function<void(QQuickItem *, QRectF, bool)> visit = [&](QQuickItem *item, QRectF clip, bool clipScrolls) {
        if (!item->isVisible() || item->opacity() <= 0.001)
            return;
        Drawn d;
        d.item = item;
        d.box = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        d.clip = clip;
        d.clipScrolls = clipScrolls;
        out.append(d);
        if (item->clip()) {
            clip = clip.intersected(d.box);
            clipScrolls = scrolls(item);
        }
        for (QQuickItem *child : item->childItems())
            visit(child, clip, clipScrolls);
    };
    visit(window->contentItem(), everything, false);
    return out;
}

QString describe(const QQuickItem *item) {
    QString own = item->objectName();
    if (own.isEmpty())
        own = QString::fromLatin1(item->metaObject()->className()).section(QLatin1Char('_'), 0, 0);
    if (item->inherits("QQuickText"))
        own += QStringLiteral(" \"%1\"").arg(item->property("text").toString().left(40));
    for (const QQuickItem *p = item->parentItem(); p; p = p->parentItem()) {
        if (!p->objectName().isEmpty())
            return own + QStringLiteral(" in ") + p->objectName();
    }
    return own;
}

QString rectText(const QRectF &r) {
    return QStringLiteral("(%1, %2, %3 x %4)")
        .arg(r.x(), 0, 'f', 0)
        .arg(r.y(), 0, 'f', 0)
        .arg(r.width(), 0, 'f', 0)
        .arg(r.height(), 0, 'f', 0);
}

// Where the letters of a text are drawn, in the window.
QRectF paintedText(const QQuickItem *text) {
    const qreal w = text->property("contentWidth").toReal();
    const qreal h = text->property("contentHeight").toReal();
    const int horizontal = text->property("effectiveHorizontalAlignment").toInt();
    const int vertical = text->property("verticalAlignment").toInt();
    const qreal x = horizontal & Qt::AlignRight     ? text->width() - w
                    : horizontal & Qt::AlignHCenter ? (text->width() - w) / 2
                                                    : 0;
    const qreal y = vertical & Qt::AlignBottom    ? text->height() - h
                    : vertical & Qt::AlignVCenter ? (text->height() - h) / 2
                                                  : 0;
    return text->mapRectToScene(
        QRectF(x + text->property("leftPadding").toReal(), y + text->property("topPadding").toReal(), w, h));
}

bool isPicture(const QQuickItem *item) {
    return item->inherits("QQuickImage") || item->inherits("QQuickCanvasItem") || item->inherits("QQuickShape");
}

bool hasText(const QQuickItem *item) {
    return item->inherits("QQuickText") && !item->property("text").toString().trimmed().isEmpty();
}

// The file that declared the item: a view of ours, or one of the style's own.
QUrl declaredIn(const QQuickItem *item) {
    const QQmlContext *context = QQmlEngine::contextForObject(item);
    return context ? context->baseUrl() : QUrl();
}

} // namespace

QStringList itemsOutsideTheWindow(QQuickWindow *window) {
    QStringList faults;
    const QRectF inside = QRectF(QPointF(0, 0), QSizeF(window->size())).adjusted(-1, -1, 1, 1);
    for (const Drawn &d : drawnItems(window)) {
        if (d.box.width() < 1 || d.box.height() < 1)
            continue;
        const QRectF seen = d.box.intersected(d.clip);
        if (seen.isEmpty() || inside.contains(seen))
            continue;
        faults << QStringLiteral("%1 is drawn outside the window at %2").arg(describe(d.item), rectText(seen));
    }
    return faults;
}

QStringList textFaults(QQuickWindow *window) {
    QStringList faults;
    const QList<Drawn> drawn = drawnItems(window);
    QHash<const QQuickItem *, const Drawn *> byItem;
    for (const Drawn &d : drawn)
        byItem.insert(d.item, &d);
    for (const Drawn &d : drawn) {
        if (!hasText(d.item))
            continue;
        QQuickItem *text = d.item;
        const QRectF letters = paintedText(text);
        const bool elides = text->property("elide").toInt() != 0;
        if (text->property("truncated").toBool() && !elides)
            faults << QStringLiteral("%1 is cut to fewer lines than it has").arg(describe(text));
        if (!elides && text->property("wrapMode").toInt() == 0 && letters.width() > d.box.width() + 1.5)
            faults << QStringLiteral("%1 runs %2 px past its own box")
                          .arg(describe(text))
                          .arg(letters.width() - d.box.width(), 0, 'f', 0);
        const QRectF seen = letters.intersected(d.clip);
        if (!d.clipScrolls && !seen.isEmpty() && seen.width() + 1.5 < letters.width())
            faults << QStringLiteral("%1 is cut off by what holds it").arg(describe(text));
        if (!d.clipScrolls && !seen.isEmpty() && seen.height() + 1.5 < letters.height())
            faults << QStringLiteral("%1 is cut off by what holds it").arg(describe(text));
        QQuickItem *parent = text->parentItem();
        if (!parent)
            continue;
        for (QQuickItem *sibling : parent->childItems()) {
            if (sibling == text || !byItem.contains(sibling))
                continue;
            if (!(hasText(sibling) || isPicture(sibling)))
                continue;
            const QRectF other = hasText(sibling) ? paintedText(sibling) : byItem.value(sibling)->box;
            const QRectF both = letters.intersected(other);
            if (both.width() > 1.5 && both.height() > 1.5 && !other.contains(letters) && !letters.contains(other))
                faults << QStringLiteral("%1 overlaps %2 at %3").arg(describe(text), describe(sibling), rectText(both));
        }
    }
    faults.removeDuplicates();
    return faults;
}

QStringList unstyledControls(QQuickWindow *window) {
    QStringList faults;
    QQuickItem *overlay = nullptr;
    for (QQuickItem *child : window->contentItem()->childItems())
        if (child->inherits("QQuickOverlay"))
            overlay = child;
    for (const Drawn &d : drawnItems(window)) {
        const QString file = declaredIn(d.item).path();
        if (!file.contains(QLatin1String("/QtQuick/Controls/")))
            continue;
        const QString name = file.section(QLatin1Char('/'), -1);
        // The style's scroll bars are the kit's, and so is a modal dialog's shade.
        if (name == QLatin1String("ScrollBar.qml") || name == QLatin1String("ScrollIndicator.qml") ||
            (overlay && d.item->parentItem() == overlay))
            continue;
        // The control whose part it is: the nearest ancestor one of our views declared.
        const QQuickItem *owner = d.item->parentItem();
        while (owner && declaredIn(owner).path().contains(QLatin1String("/QtQuick/Controls/")))
            owner = owner->parentItem();
        faults << QStringLiteral("%1 of %2 is drawn by the unstyled %3 at %4")
                      .arg(QString::fromLatin1(d.item->metaObject()->className()).section(QLatin1Char('_'), 0, 0),
                           owner ? describe(owner) : QStringLiteral("the window"), name, rectText(d.box));
    }
    faults.removeDuplicates();
    return faults;
}

QStringList dialogFaults(QQuickWindow *window) {
    QStringList faults;
    const QSizeF size(window->size());
    // A dialog is an object of the item that declares it (or of the holder that made it), not an
    // item of the tree.
    QList<QObject *> dialogs;
    std::function<void(QQuickItem *)> collect = [&](QQuickItem *item) {
        for (QObject *object : item->children())
            if (object->inherits("QQuickDialog") && object->property("opened").toBool() && !dialogs.contains(object))
                dialogs << object;
        for (QQuickItem *child : item->childItems())
            collect(child);
    };
    collect(window->contentItem());
    for (QObject *object : dialogs) {
        auto *parent = object->property("parent").value<QQuickItem *>();
        if (!parent)
            continue;
        const QRectF box =
            parent->mapRectToScene(QRectF(object->property("x").toReal(), object->property("y").toReal(),
                                          object->property("width").toReal(), object->property("height").toReal()));
        const QString name = object->objectName().isEmpty() ? QStringLiteral("a dialog") : object->objectName();
        if (!QRectF(QPointF(0, 0), size).adjusted(-1, -1, 1, 1).contains(box))
            faults << QStringLiteral("%1 at %2 is not inside the window").arg(name, rectText(box));
        if (std::abs(box.left() - (size.width() - box.right())) > 2 ||
            std::abs(box.top() - (size.height() - box.bottom())) > 2)
            faults << QStringLiteral("%1 at %2 is not centred in the window").arg(name, rectText(box));
    }
    return faults;
}

QStringList lookFaults(QQuickWindow *window) {
    return itemsOutsideTheWindow(window) + textFaults(window) + unstyledControls(window) + dialogFaults(window);
}

} // namespace pylo::test
