/*
 * Lays news cards out in columns, each card going to the shortest one, and creates their items bit
 * by bit. m_items always matches the first entries of m_cards, so its size is the index of the
 * next card to make. Setters and card height changes only request a polish; updatePolish then
 * places what exists and makes cards until the viewport is filled. Once such a layout has been on
 * screen, onFrameSwapped lets later polishes make the remaining cards in small batches.
 */
#include "presentation/news/view/news_masonry.h"

#include <algorithm>

#include <QElapsedTimer>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlInfo>
#include <QQuickWindow>

namespace pylo::hub {

NewsMasonry::NewsMasonry(QQuickItem *parent) : QQuickItem(parent) {}

NewsMasonry::~NewsMasonry() {
    disconnect(m_frameSwapped);
    // The cards are this item's children; they go with it.
}

void NewsMasonry::setCards(const QVariantList &cards) {
    if (cards == m_cards)
        return;
    m_cards = cards;
    clearItems();
    emit cardsChanged();
    requestLayout();
}

void NewsMasonry::setDelegate(QQmlComponent *delegate) {
    if (delegate == m_delegate)
        return;
    m_delegate = delegate;
    clearItems();
    emit delegateChanged();
    requestLayout();
}

void NewsMasonry::setColumns(int columns) {
    // columnWidth divides by this, so it must not fall below 1.
    columns = std::max(1, columns);
    if (columns == m_columns)
        return;
    m_columns = columns;
    emit columnsChanged();
    requestLayout();
}

void NewsMasonry::setSpacing(qreal spacing) {
    // qFuzzyCompare does not work near zero, hence the 1 added to both sides.
    if (qFuzzyCompare(spacing + 1, m_spacing + 1))
        return;
    m_spacing = spacing;
    emit spacingChanged();
    requestLayout();
}

void NewsMasonry::setViewportBottom(qreal bottom) {
    if (bottom == m_viewportBottom)
        return;
    // Only a viewport reaching further down can need new cards; cards already made are kept when
    // it moves back up.
    const bool revealsMore = bottom > m_viewportBottom;
    m_viewportBottom = bottom;
    emit viewportBottomChanged();
    if (revealsMore && m_items.size() < m_cards.size())
        requestLayout();
}

// A width of 620 with 3 columns and a spacing of 10 gives (620 - 20) / 3 = 200.
qreal NewsMasonry::columnWidth() const { return std::max(qreal(0), (width() - (m_columns - 1) * m_spacing) / m_columns); }

QQuickItem *NewsMasonry::itemAt(int index) const {
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

// Heights 100, 50, 70 in two columns of 200 with spacing 10 land at (0, 0), (210, 0) and (210,
// 60), leaving next tops of 110 and 140. These tops include the spacing after the last card.
QList<QPointF> NewsMasonry::placements(const QList<qreal> &heights, int columns, qreal columnWidth, qreal spacing,
                                       QList<qreal> *nextTops) {
    QList<qreal> next(std::max(1, columns), 0);
    QList<QPointF> out;
    out.reserve(heights.size());
    for (const qreal height : heights) {
        // The first of the shortest columns, so equal columns fill from the left.
        const auto shortest = std::min_element(next.begin(), next.end());
        out << QPointF(qreal(shortest - next.begin()) * (columnWidth + spacing), *shortest);
        *shortest += height + spacing;
    }
    if (nextTops)
        *nextTops = std::move(next);
    return out;
}

void NewsMasonry::requestLayout() {
    // While updatePolish runs, the widths it sets change card heights, which call back here; it
    // reads those heights itself, so they must not request another round.
    if (!m_placing && isComponentComplete())
        polish();
}

void NewsMasonry::componentComplete() {
    QQuickItem::componentComplete();
    polish();
}

void NewsMasonry::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) {
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // Height is ignored because place() sets the implicit height, which could otherwise trigger a
    // layout from its own result.
    if (newGeometry.width() != oldGeometry.width())
        requestLayout();
}

void NewsMasonry::itemChange(ItemChange change, const ItemChangeData &value) {
    if (change == ItemSceneChange) {
        disconnect(m_frameSwapped);
        // Queued: the signal may come from a render thread, and what follows a shown frame
        // belongs to the next one.
        if (value.window)
            m_frameSwapped =
                connect(value.window, &QQuickWindow::frameSwapped, this, &NewsMasonry::onFrameSwapped, Qt::QueuedConnection);
    }
    QQuickItem::itemChange(change, value);
}

void NewsMasonry::onFrameSwapped() {
    if (m_items.size() >= m_cards.size())
        return;
    // The rest waits for a frame shown after a layout of the current cards. The flag then stays
    // set until clearItems, so each further frame can bring another batch.
    if (m_laidOutForFrame)
        m_restMayFollow = true;
    if (m_restMayFollow)
        polish();
}

void NewsMasonry::clearItems() {
    m_laidOutForFrame = false;
    m_restMayFollow = false;
    if (m_items.isEmpty())
        return;
    for (QQuickItem *item : std::as_const(m_items)) {
        // Cut first, so that a dropped card's height changes no longer request layouts while it
        // waits for deletion.
        disconnect(item, nullptr, this, nullptr);
        item->setVisible(false);
        item->setParentItem(nullptr);
        item->setParent(nullptr);
        // Later: the list may have changed from inside one of the cards' own handlers.
        item->deleteLater();
    }
    m_items.clear();
    setImplicitHeight(0);
    emit countChanged();
}

bool NewsMasonry::makeNext() {
    if (!m_delegate || m_items.size() >= m_cards.size())
        return false;
    QQmlContext *context = m_delegate->creationContext();
    if (!context)
        context = qmlContext(this);
    // Creation is split so that the parent, the width and the `card` property are set before
    // completeCreate finishes the item and runs its completion handlers.
    QObject *object = m_delegate->beginCreate(context);
    auto *item = qobject_cast<QQuickItem *>(object);
    if (!item) {
        // A begun creation has to be completed even when its result is thrown away.
        if (object)
            m_delegate->completeCreate();
        delete object;
        qmlWarning(this) << "the delegate makes no item: " << m_delegate->errorString();
        // Dropping the delegate stops every later polish from failing and warning again.
        m_delegate = nullptr;
        return false;
    }
    item->setParent(this);
    item->setParentItem(this);
    item->setWidth(columnWidth());
    m_delegate->setInitialProperties(item, {{QStringLiteral("card"), m_cards.at(m_items.size())}});
    m_delegate->completeCreate();
    connect(item, &QQuickItem::heightChanged, this, &NewsMasonry::requestLayout);
    m_items.append(item);
    emit countChanged();
    return true;
}

qreal NewsMasonry::place() {
    const qreal width = columnWidth();
    QList<qreal> heights;
    heights.reserve(m_items.size());
    for (QQuickItem *item : std::as_const(m_items)) {
        // Set before the height is read, since a card's height may depend on its width.
        item->setWidth(width);
        heights << item->height();
    }
    QList<qreal> nextTops;
    const QList<QPointF> points = placements(heights, m_columns, width, m_spacing, &nextTops);
    for (qsizetype i = 0; i < m_items.size(); ++i)
        m_items.at(i)->setPosition(points.at(i));
    // There is at least one column, so the list is never empty. With next tops of 110 and 60 and
    // spacing 10, the implicit height is 100 and the returned top is 60.
    const qreal tallest = *std::max_element(nextTops.cbegin(), nextTops.cend());
    setImplicitHeight(m_items.isEmpty() ? 0 : std::max(qreal(0), tallest - m_spacing));
    return *std::min_element(nextTops.cbegin(), nextTops.cend());
}

void NewsMasonry::updatePolish() {
    // Cards made at no width would lay their texts out a letter per line.
    if (width() <= 0)
        return;
    m_placing = true;
    qreal nextTop = place();
    // What reaches into the viewport is made before this frame: a card whose top is above the
    // viewport's bottom is at least partly in view.
    while (nextTop < m_viewportBottom && makeNext())
        nextTop = place();
    if (m_restMayFollow) {
        QElapsedTimer spent;
        spent.start();
        int made = 0;
        // The first card ignores the time budget, so even a slow delegate gets one card further
        // per pass.
        while (made < kCardsPerFrame && (made == 0 || spent.elapsed() < kRestBudgetMs) && makeNext())
            ++made;
        // One placement serves the whole batch, as this loop does not depend on where the cards
        // land.
        if (made > 0)
            place();
    }
    if (!m_cards.isEmpty())
        m_laidOutForFrame = true;
    m_placing = false;
}

} // namespace pylo::hub
