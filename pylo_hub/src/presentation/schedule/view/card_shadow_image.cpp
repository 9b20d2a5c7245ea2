/*
 * Paints a soft card shadow into a small square picture from parameters packed into an image id.
 * The provider parses the id, and only a look that passes the checks is painted, as a stack of
 * translucent rounded boxes. A rejected id gives a null image and its empty size. Nothing is kept
 * between requests, so the id alone decides the picture.
 */
#include "presentation/schedule/view/card_shadow_image.h"

#include <cmath>

#include <QPainter>
#include <QStringList>

namespace pylo::hub {

namespace {

constexpr int kLayers = 6;
constexpr int kLargest = 400;

} // namespace

std::optional<CardShadowLook> CardShadowLook::fromId(const QString &id) {
    const QStringList parts = id.split(u'/');
    if (parts.size() != 8)
        return std::nullopt;
    bool ok[8] = {};
    CardShadowLook look;
    look.margin = parts.at(0).toInt(&ok[0]);
    look.edge = parts.at(1).toInt(&ok[1]);
    look.radius = parts.at(2).toDouble(&ok[2]);
    look.blurRadius = parts.at(3).toDouble(&ok[3]);
    look.spreadRadius = parts.at(4).toDouble(&ok[4]);
    look.offsetX = parts.at(5).toDouble(&ok[5]);
    look.offsetY = parts.at(6).toDouble(&ok[6]);
    look.color = QColor::fromRgba(parts.at(7).toUInt(&ok[7], 16));
    for (bool b : ok)
        if (!b)
            return std::nullopt;
    // With edge above margin the box is at least 3 pixels wide, and the cap on edge keeps the
    // picture within 801 pixels a side.
    if (look.margin < 0 || look.edge <= look.margin || look.edge > kLargest || look.radius < 0 ||
        look.blurRadius < 0 || look.blurRadius > kLargest || std::abs(look.spreadRadius) > kLargest ||
        std::abs(look.offsetX) > kLargest || std::abs(look.offsetY) > kLargest)
        return std::nullopt;
    return look;
}

QImage cardShadowImage(const CardShadowLook &look) {
    const int side = 2 * look.edge + 1;
    // For margin 12 and edge 30 the side is 61 and the box is 37.
    const double box = side - 2 * look.margin;
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    QColor layer = look.color;
    layer.setAlphaF(float(look.color.alphaF() * 1.6 / kLayers));
    painter.setBrush(layer);
    for (int i = 0; i < kLayers; ++i) {
        // The layers go from the widest to the narrowest: with blur 10 and spread 0 the first
        // grows by 5 and the last by about 0.83, so they overlap most in the middle and fade
        // outwards.
        const double grow = look.spreadRadius + look.blurRadius * (kLayers - i) / kLayers / 2;
        const QRectF rect(look.margin + look.offsetX - grow, look.margin + look.offsetY - grow, box + 2 * grow,
                          box + 2 * grow);
        // A negative spread can shrink a layer by more than the corner radius, which must not go
        // below zero.
        const double r = std::max(0.0, look.radius + grow);
        painter.drawRoundedRect(rect, r, r);
    }
    return image;
}

QImage CardShadowImageProvider::requestImage(const QString &id, QSize *size, const QSize &) {
    const auto look = CardShadowLook::fromId(id);
    const QImage image = look ? cardShadowImage(*look) : QImage();
    if (size)
        *size = image.size();
    return image;
}

} // namespace pylo::hub
