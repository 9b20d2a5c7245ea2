#pragma once

#include <optional>

#include <QColor>
#include <QImage>
#include <QQuickImageProvider>

namespace pylo::hub {

// The card shadow of the schedule's cards as one small picture that a BorderImage stretches to
// any card: the same translucent layers the shadow widget draws (each a rounded box grown by a
// share of the blur, at the colour's opacity x 1.6 / layers), painted once around a box just
// large enough for the corners and the offset. Thirty cards then cost thirty stretched pictures
// per repaint instead of six full-size rounded boxes each.
struct CardShadowLook {
    int margin = 0; // how far the picture reaches beyond the card on each side
    int edge = 1;   // the width of each border the BorderImage keeps unstretched
    double radius = 0;
    double blurRadius = 10;
    double spreadRadius = 0;
    double offsetX = 0;
    double offsetY = 0;
    QColor color = Qt::transparent;

    // "<margin>/<edge>/<radius>/<blur>/<spread>/<offsetX>/<offsetY>/<aarrggbb>"; none for a
    // malformed or outsized id.
    static std::optional<CardShadowLook> fromId(const QString &id);
};

// A square of 2 x edge + 1 pixels with the card's box `margin` pixels in from each side.
QImage cardShadowImage(const CardShadowLook &look);

class CardShadowImageProvider final : public QQuickImageProvider {
public:
    static constexpr char kName[] = "cardshadow";
    CardShadowImageProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}
    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;
};

} // namespace pylo::hub
