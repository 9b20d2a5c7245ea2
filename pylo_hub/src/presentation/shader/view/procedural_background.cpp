/*
 * Paints a fixed picture in layers, from the background up: gradient, checks, grid, blocks, discs,
 * diagonals and the bar. Coordinates are in the units of the full picture size, and one painter
 * scale maps them to the requested image, so a smaller image shows the same composition. Later
 * layers cover or tint earlier ones, which makes the drawing order part of the result.
 */
#include "presentation/shader/view/procedural_background.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace pylo::hub {

namespace {

// Position and size are fractions of the picture's width and height.
struct Block {
    double left, top, width, height;
    QRgb colour;
};
constexpr Block kBlocks[] = {
    {0.05, 0.08, 0.35, 0.12, 0xFFFF3B5C}, {0.55, 0.15, 0.38, 0.10, 0xFF00D4AA}, {0.10, 0.45, 0.30, 0.18, 0xFF5B7FFF},
    {0.60, 0.55, 0.32, 0.14, 0xFFFFAA00}, {0.15, 0.78, 0.40, 0.08, 0xFFE040FB}, {0.50, 0.35, 0.20, 0.12, 0xFF00E5FF},
};

// The centre is given in fractions of the picture, but the radius in picture units, so the shape
// stays round on a non-square area.
struct Disc {
    double x, y, radius;
    QRgb colour;
};
constexpr Disc kDiscs[] = {
    {0.25, 0.32, 70, 0xCCFF6B35}, {0.75, 0.42, 55, 0xCC4ECDC4}, {0.50, 0.70, 90, 0xCCA855F7},
    {0.80, 0.80, 45, 0xCCF72585}, {0.15, 0.62, 60, 0xCC3BBA6C},
};

// The QColor constructor that takes a QRgb ignores alpha; fromRgba keeps it, which the translucent
// layers need.
QColor argb(QRgb value) { return QColor::fromRgba(value); }

} // namespace

QImage renderProceduralBackground(QSize pixels) {
    const double W = kProceduralPictureSize.width();
    const double H = kProceduralPictureSize.height();
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // An image of 540 x 960 gives a factor of 0.5 on both axes.
    p.scale(pixels.width() / W, pixels.height() / H);
    p.setPen(Qt::NoPen);

    QLinearGradient base(0, 0, W, H);
    base.setColorAt(0, argb(0xFF0D1B2A));
    base.setColorAt(0.35, argb(0xFF1B2838));
    base.setColorAt(0.65, argb(0xFF162032));
    base.setColorAt(1, argb(0xFF0A1628));
    p.fillRect(QRectF(0, 0, W, H), base);

    // Squares of 60 where column plus row is even.
    const QColor check = argb(0x18FFFFFF);
    for (int row = 0; row * 60 < H; ++row)
        for (int column = 0; column * 60 < W; ++column)
            if ((row + column) % 2 == 0)
                p.fillRect(QRectF(column * 60, row * 60, 60, 60), check);

    p.setPen(QPen(argb(0x30FFFFFF), 0.5));
    // The end is included: 18 steps of 60 reach 1080, so the right edge gets a line too.
    for (double x = 0; x <= W; x += 60)
        p.drawLine(QPointF(x, 0), QPointF(x, H));
    for (double y = 0; y <= H; y += 60)
        p.drawLine(QPointF(0, y), QPointF(W, y));

    p.setPen(Qt::NoPen);
    for (const Block &b : kBlocks) {
        p.setBrush(argb(b.colour));
        p.drawRoundedRect(QRectF(b.left * W, b.top * H, b.width * W, b.height * H), 12, 12);
    }

    for (const Disc &d : kDiscs) {
        const QPointF centre(d.x * W, d.y * H);
        p.setPen(Qt::NoPen);
        p.setBrush(argb(d.colour));
        p.drawEllipse(centre, d.radius, d.radius);
        p.setPen(QPen(QColor(255, 255, 255, 128), 2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(centre, d.radius, d.radius);
    }

    p.setPen(QPen(argb(0x40FFFFFF), 1.5));
    // Each line runs down and right at 45 degrees. Starting at -H covers the lower left: the first
    // line, from x = -1920, ends at the bottom left corner.
    for (double x = -H; x < W + H; x += 80)
        p.drawLine(QPointF(x, 0), QPointF(x + H, H));

    const QRectF bar(QPointF(0.1 * W, 0.48 * H - 15), QPointF(0.9 * W, 0.48 * H + 15));
    QLinearGradient rainbow(bar.left(), bar.center().y(), bar.right(), bar.center().y());
    const QRgb stops[] = {0xFFFF0000, 0xFFFF8800, 0xFFFFFF00, 0xFF00FF00, 0xFF0088FF, 0xFF8800FF};
    // Six stops 0.2 apart span the gradient from 0 to 1.
    for (int i = 0; i < 6; ++i)
        rainbow.setColorAt(i * 0.2, argb(stops[i]));
    p.setPen(Qt::NoPen);
    p.setBrush(rainbow);
    p.drawRoundedRect(bar, 15, 15);
    p.end();
    return image;
}

} // namespace pylo::hub
