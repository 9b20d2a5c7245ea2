#pragma once

#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QQmlComponent>
#include <QQuickItem>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace pylo::hub {

// The news feed's cards in columns: in the list's order each card goes to the column that is
// shortest so far, `spacing` apart, all columns as wide as the width allows; the item's
// implicit height is its tallest column. One pass places them all whenever a card's height,
// the width or the number of columns changes.
//
// The cards are made here from `delegate`, each given its entry of `cards` as the `card`
// property and the column's width. Before a frame only the cards that reach into the viewport
// (down to `viewportBottom`, in this item's own coordinates; without one, every card) are made;
// the others follow a few per frame once that frame is shown, so the frame a new list arrives
// in carries what the user sees and not the whole list. A new list (by value) replaces every
// card.
class NewsMasonry : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_CLASSINFO("DefaultProperty", "delegate")
    Q_PROPERTY(QVariantList cards READ cards WRITE setCards NOTIFY cardsChanged)
    Q_PROPERTY(QQmlComponent *delegate READ delegate WRITE setDelegate NOTIFY delegateChanged)
    Q_PROPERTY(int columns READ columns WRITE setColumns NOTIFY columnsChanged)
    Q_PROPERTY(qreal spacing READ spacing WRITE setSpacing NOTIFY spacingChanged)
    Q_PROPERTY(qreal viewportBottom READ viewportBottom WRITE setViewportBottom NOTIFY viewportBottomChanged)
    // How many cards are made so far.
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    // How many cards of those out of view are made per frame once the first one is shown, at most:
    // one at least, and no more once making them has taken kRestBudgetMs in that frame, so that a
    // wide feed, whose cards cost more, still keeps each frame within 16 ms.
    static constexpr int kCardsPerFrame = 4;
    static constexpr int kRestBudgetMs = 5;

    explicit NewsMasonry(QQuickItem *parent = nullptr);
    ~NewsMasonry() override;

    QVariantList cards() const { return m_cards; }
    void setCards(const QVariantList &cards);
    QQmlComponent *delegate() const { return m_delegate; }
    void setDelegate(QQmlComponent *delegate);
    int columns() const { return m_columns; }
    void setColumns(int columns);
    qreal spacing() const { return m_spacing; }
    void setSpacing(qreal spacing);
    qreal viewportBottom() const { return m_viewportBottom; }
    void setViewportBottom(qreal bottom);
    qreal columnWidth() const;
    int count() const { return int(m_items.size()); }

    // The card made for entry `index`, or nullptr while it is not made yet.
    Q_INVOKABLE QQuickItem *itemAt(int index) const;

    // Where cards of these heights go, in order: the top left corner of each. `nextTops`, when
    // given, receives where each column's next card would start.
    static QList<QPointF> placements(const QList<qreal> &heights, int columns, qreal columnWidth, qreal spacing,
                                     QList<qreal> *nextTops = nullptr);

signals:
    void cardsChanged();
    void delegateChanged();
    void columnsChanged();
    void spacingChanged();
    void viewportBottomChanged();
    void countChanged();

protected:
    void updatePolish() override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;
    void componentComplete() override;

private:
    void clearItems();
    bool makeNext();
    // Places every card made so far; answers where the next card would start.
    qreal place();
    void onFrameSwapped();
    void requestLayout();

    QVariantList m_cards;
    QPointer<QQmlComponent> m_delegate;
    int m_columns = 1;
    qreal m_spacing = 0;
    qreal m_viewportBottom = qInf();
    QList<QQuickItem *> m_items;
    // The cards in view were made for a frame; the rest may follow frame by frame once it shows.
    bool m_laidOutForFrame = false;
    bool m_restMayFollow = false;
    bool m_placing = false;
    QMetaObject::Connection m_frameSwapped;
};

} // namespace pylo::hub
