#include "look_checks.h"

#include <functional>
#include <utility>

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
    // Where the nearest list or page that scrolls the item lies, clipping or not; empty when none
    // does.
    QRectF scroller;
};

bool scrolls(const QQuickItem *item) { return item->inherits("QQuickFlickable"); }

// Every item shown in the window, its popups' included, in drawing order of the tree.
QList<Drawn> drawnItems(QQuickWindow *window) {
    QList<Drawn> out;
    const QRectF everything(-1e6, -1e6, 2e6, 2e6);
    std::function<void(QQuickItem *, QRectF, bool, QRectF)> visit = [&](QQuickItem *item, QRectF clip, bool clipScrolls,
                                                                        QRectF scroller) {
        if (!item->isVisible() || item->opacity() <= 0.001)
            return;
        Drawn d;
        d.item = item;
        d.box = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        d.clip = clip;
        d.clipScrolls = clipScrolls;
        d.scroller = scroller;
        out.append(d);
        if (item->clip()) {
            clip = clip.intersected(d.box);
            clipScrolls = scrolls(item);
        }
        if (scrolls(item))
            scroller = d.box;
        for (QQuickItem *child : item->childItems())
            visit(child, clip, clipScrolls, scroller);
    };
    visit(window->contentItem(), everything, false, QRectF());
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

// What is drawn over its whole box. A shape is not: it draws its paths, and a field's outline, the
// one shape beside a text in the kit, leaves a gap in its path for the label floated onto it.
bool isPicture(const QQuickItem *item) { return item->inherits("QQuickImage") || item->inherits("QQuickCanvasItem"); }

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
        // A list or page that fills the window to its edge without clipping leaves what is
        // scrolled past that edge to the window: that part is scrolled away, not misplaced.
        if (!d.scroller.isEmpty() && inside.contains(d.scroller))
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
        // Letters past the window's edge in a list that fills the window are scrolled away.
        const bool scrolledAway = !d.scroller.isEmpty() && !window->contentItem()->boundingRect().contains(letters);
        if (!d.clipScrolls && !scrolledAway && !seen.isEmpty() && seen.width() + 1.5 < letters.width())
            faults << QStringLiteral("%1 is cut off by what holds it").arg(describe(text));
        if (!d.clipScrolls && !scrolledAway && !seen.isEmpty() && seen.height() + 1.5 < letters.height())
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

namespace {

// What a person presses: a button of the style, or an item Tab reaches (every kit control).
bool isControl(const QQuickItem *item) { return item->activeFocusOnTab() || item->inherits("QQuickAbstractButton"); }

// The layer an item is drawn in: the window's own views, or one popup of its overlay. A text of
// the page under a dialog's button is covered, not misplaced.
const QQuickItem *layerOf(const QQuickItem *item) {
    const QQuickItem *layer = item;
    for (const QQuickItem *p = item->parentItem(); p; p = p->parentItem()) {
        if (p->inherits("QQuickOverlay"))
            return layer;
        layer = p;
    }
    return nullptr;
}

bool isAncestor(const QQuickItem *ancestor, const QQuickItem *item) {
    for (const QQuickItem *p = item->parentItem(); p; p = p->parentItem())
        if (p == ancestor)
            return true;
    return false;
}

} // namespace

QStringList textsUnderControls(QQuickWindow *window) {
    QStringList faults;
    const QList<Drawn> drawn = drawnItems(window);
    // With where each is drawn: a control drawn before a text lies under it (a card moved over a
    // switch shows its own text above it).
    QList<std::pair<qsizetype, const Drawn *>> controls;
    for (qsizetype i = 0; i < drawn.size(); ++i)
        if (isControl(drawn[i].item) && drawn[i].box.width() >= 1 && drawn[i].box.height() >= 1)
            controls.append({i, &drawn[i]});
    for (qsizetype i = 0; i < drawn.size(); ++i) {
        const Drawn &d = drawn[i];
        if (!hasText(d.item))
            continue;
        const QRectF letters = paintedText(d.item).intersected(d.clip);
        if (letters.isEmpty())
            continue;
        const QQuickItem *layer = layerOf(d.item);
        for (const auto &[order, control] : controls) {
            // A control's own label is inside it; a text that scrolls under a bar that stays
            // (the page under the tab bar) or lies in another layer is covered on purpose.
            if (order < i || isAncestor(control->item, d.item) || control->scroller != d.scroller ||
                layerOf(control->item) != layer)
                continue;
            const QRectF box = control->box.intersected(control->clip);
            const QRectF both = letters.intersected(box);
            // A control laid over the whole text (a row pressed as one) holds it.
            // A line's leading touching the control's edge by a pixel or two shows nothing.
            if (both.width() > 2.5 && both.height() > 2.5 && !box.contains(letters))
                faults << QStringLiteral("%1 runs under %2 at %3")
                              .arg(describe(d.item), describe(control->item), rectText(both));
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
        // A part that draws nothing (the label of a switch whose text the kit leaves empty) shows
        // nothing of the style.
        if (d.item->inherits("QQuickText") && d.item->property("text").toString().isEmpty())
            continue;
        // The style's scroll bars are the kit's, and so is a modal dialog's shade.
        if (name == QLatin1String("ScrollBar.qml") || name == QLatin1String("ScrollIndicator.qml") ||
            (overlay && d.item->parentItem() == overlay))
            continue;
        // So is a field's placeholder: its text, font and colour (placeholderTextColor) are the
        // field's own. And a part that only holds the kit's own delegates (a tumbler's wheel, a
        // list) draws nothing of the style; what it holds is checked for itself.
        if (d.item->inherits("QQuickPlaceholderText") || d.item->inherits("QQuickTumblerView") ||
            d.item->inherits("QQuickPathView") || d.item->inherits("QQuickFlickable"))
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

QStringList partsOutsideTheirControl(QQuickWindow *window) {
    QStringList faults;
    for (const Drawn &d : drawnItems(window)) {
        if (!d.item->inherits("QQuickControl") || !d.item->isVisible())
            continue;
        auto *indicator = d.item->property("indicator").value<QQuickItem *>();
        if (!indicator || !indicator->isVisible() || indicator->width() < 1 || indicator->height() < 1)
            continue;
        const QRectF part = indicator->mapRectToScene(QRectF(0, 0, indicator->width(), indicator->height()));
        if (d.box.adjusted(-1, -1, 1, 1).contains(part))
            continue;
        faults << QStringLiteral("%1 is %2 but draws its indicator at %3")
                      .arg(describe(d.item), rectText(d.box), rectText(part));
    }
    return faults;
}

QStringList focusMarksCutOff(QQuickWindow *window) {
    QStringList faults;
    // What clips a ring, with each edge's kind: a list or page that scrolls across an edge brings
    // a control the keyboard moves to clear of that edge (the pages keep the focus in view), so
    // only the other edges cut a ring for good.
    struct Cut {
        QRectF seen;
        bool leftScrolls = false, topScrolls = false, rightScrolls = false, bottomScrolls = false;
    };
    const auto narrowed = [](const Cut &outer, const QQuickItem *item, const QRectF &box) {
        Cut inner = outer;
        inner.seen = outer.seen.intersected(box);
        const bool isList = scrolls(item);
        const bool acrossX = isList && item->property("contentWidth").toReal() > item->width() + 0.5;
        const bool acrossY = isList && item->property("contentHeight").toReal() > item->height() + 0.5;
        // The nearer edge decides; where the two meet, either one's scrolling frees it.
        const auto pick = [](qreal mine, qreal theirs, bool mineScrolls, bool theirsScroll, bool mineIsTighter) {
            if (std::abs(mine - theirs) <= 0.5)
                return mineScrolls || theirsScroll;
            return mineIsTighter ? mineScrolls : theirsScroll;
        };
        inner.leftScrolls = pick(box.left(), outer.seen.left(), acrossX, outer.leftScrolls, box.left() > outer.seen.left());
        inner.rightScrolls =
            pick(box.right(), outer.seen.right(), acrossX, outer.rightScrolls, box.right() < outer.seen.right());
        inner.topScrolls = pick(box.top(), outer.seen.top(), acrossY, outer.topScrolls, box.top() > outer.seen.top());
        inner.bottomScrolls =
            pick(box.bottom(), outer.seen.bottom(), acrossY, outer.bottomScrolls, box.bottom() < outer.seen.bottom());
        return inner;
    };
    // The ring shows only while the keyboard is on its control, so the hidden rings are measured
    // too: each lies where it would be drawn.
    std::function<void(QQuickItem *, const Cut &)> visit = [&](QQuickItem *item, const Cut &cut) {
        const QRectF box = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        if (item->objectName() == QLatin1String("focusMark")) {
            auto *target = item->property("target").value<QQuickItem *>();
            const qreal reach = item->property("reach").toReal();
            const QRectF ringed = box.adjusted(reach, reach, -reach, -reach);
            // A control scrolled partly out of its list takes its ring with it; one wholly in
            // sight must show its ring, of which a pixel of its two may go (a round button's
            // ring at the window's edge loses only the tip of its curve).
            const QRectF seen = cut.seen.adjusted(-1, -1, 1, 1);
            if (!target || !target->isVisible() || !seen.contains(ringed))
                return;
            const bool cutAway =
                (box.left() < seen.left() && !cut.leftScrolls) || (box.right() > seen.right() && !cut.rightScrolls) ||
                (box.top() < seen.top() && !cut.topScrolls) || (box.bottom() > seen.bottom() && !cut.bottomScrolls);
            if (cutAway)
                faults << QStringLiteral("the focus ring of %1 at %2 is cut to %3")
                              .arg(describe(target), rectText(box), rectText(box.intersected(cut.seen)));
            return;
        }
        if (!item->isVisible() || item->opacity() <= 0.001)
            return;
        const Cut inner = item->clip() ? narrowed(cut, item, box) : cut;
        for (QQuickItem *child : item->childItems())
            visit(child, inner);
    };
    Cut whole;
    whole.seen = QRectF(QPointF(0, 0), QSizeF(window->size()));
    visit(window->contentItem(), whole);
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
        // Where the dialog is drawn: its popup item, the parent of its content. Its x and y are
        // not that: a dialog centred in the window's overlay keeps them relative to the item that
        // declares it, so one declared on a page beside the sidebar read as off centre by the
        // sidebar's width.
        auto *content = object->property("contentItem").value<QQuickItem *>();
        QQuickItem *drawn = content ? content->parentItem() : nullptr;
        if (!drawn)
            continue;
        const QRectF box = drawn->mapRectToScene(QRectF(0, 0, drawn->width(), drawn->height()));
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
    return itemsOutsideTheWindow(window) + textFaults(window) + textsUnderControls(window) + unstyledControls(window) +
           partsOutsideTheirControl(window) + focusMarksCutOff(window) + dialogFaults(window);
}

} // namespace pylo::test
