/*
 * Holds the colour picker's working colour and paints its square and strips. The model keeps HSV
 * as the source of truth and derives the packed colour and preset index from it; drags and presets
 * go through setHsv, which also refreshes the hexadecimal text, while typing updates the colour
 * but leaves the text alone. ColorPlane has no link to the model: it paints from its own
 * properties, and a change to one of them schedules a repaint.
 */
#include "presentation/theme/view/color_picker_model.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace pylo::hub {

namespace cp = color_picker;

// Starting through the setter fills the HSV state and the text together, so they agree before a
// dialog supplies its own colour.
ColorPickerModel::ColorPickerModel(QObject *parent) : QObject(parent) { setInitialColor(QColor(0xFF, 0xFF, 0xFF)); }

void ColorPickerModel::setInitialColor(const QColor &color) {
    // An invalid colour leaves the current state untouched.
    if (!color.isValid())
        return;
    m_initial = color;
    emit initialColorChanged();
    const core::Argb argb{color.rgba()};
    m_hsv = cp::hsvOf(argb);
    m_hexText = cp::toHex(argb);
    emit colorChanged();
    emit hexTextChanged();
}

QColor ColorPickerModel::color() const { return QColor::fromRgba(cp::argbOf(m_hsv).value); }

// Built from the stored hue, so the square keeps its tint even when the working colour is grey or
// black.
QColor ColorPickerModel::hueColor() const { return QColor::fromRgba(cp::argbOf({m_hsv.hue, 1, 1, 1}).value); }

QVariantList ColorPickerModel::presets() const {
    QVariantList out;
    for (quint32 v : cp::kPresets)
        out.append(QColor::fromRgba(v));
    return out;
}

int ColorPickerModel::presetIndex() const {
    // The comparison includes alpha: a preset made translucent on the alpha strip no longer
    // matches and gives -1.
    const quint32 current = cp::argbOf(m_hsv).value;
    for (size_t i = 0; i < cp::kPresets.size(); ++i)
        if (cp::kPresets[i] == current)
            return int(i);
    return -1;
}

// Storing HSV and not the packed colour preserves what 8-bit channels can't express: dragging
// saturation to 0 gives grey, yet the hue stays for when saturation rises again. The text is
// compared separately because different HSV values can share one packed colour, as any hue does at
// value 0.
void ColorPickerModel::setHsv(const cp::Hsv &hsv, bool rewriteHex) {
    if (!(hsv == m_hsv)) {
        m_hsv = hsv;
        emit colorChanged();
    }
    if (rewriteHex) {
        const QString text = cp::toHex(cp::argbOf(m_hsv));
        if (text != m_hexText) {
            m_hexText = text;
            emit hexTextChanged();
        }
    }
}

void ColorPickerModel::dragSquare(double x, double y, double width, double height) {
    setHsv(cp::dragSquare(m_hsv, x, y, width, height), true);
}
void ColorPickerModel::dragHue(double x, double width) { setHsv(cp::dragHue(m_hsv, x, width), true); }
void ColorPickerModel::dragAlpha(double x, double width) { setHsv(cp::dragAlpha(m_hsv, x, width), true); }

void ColorPickerModel::pickPreset(int index) {
    if (index < 0 || size_t(index) >= cp::kPresets.size())
        return;
    setHsv(cp::hsvOf(core::Argb{cp::kPresets[size_t(index)]}), true);
}

QString ColorPickerModel::typeHex(const QString &text) {
    QString kept = cp::filterHexInput(text);
    if (kept != m_hexText) {
        m_hexText = kept;
        emit hexTextChanged();
    }
    // Partial input can already be a colour: "FFF" reads as 0x00000FFF. Passing false keeps setHsv
    // from replacing it with "00000FFF" while the user is still typing. Unreadable text leaves the
    // last colour in place.
    if (const std::optional<core::Argb> c = cp::parseHex(kept))
        setHsv(cp::hsvOf(*c), false);
    return kept;
}

ColorPlane::ColorPlane(QQuickItem *parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    connect(this, &ColorPlane::changed, this, [this] { update(); });
}

#define PYLO_PLANE_SETTER(name, member, type)                                                                               \
    void ColorPlane::name(type v) {                                                                                         \
        if ((member) == v)                                                                                                  \
            return;                                                                                                         \
        (member) = v;                                                                                                       \
        emit changed();                                                                                                     \
    }
// Each setter returns early on an equal value, which avoids needless repaints and stops binding
// loops.
PYLO_PLANE_SETTER(setKind, m_kind, Kind)
PYLO_PLANE_SETTER(setHue, m_hue, double)
PYLO_PLANE_SETTER(setSaturation, m_saturation, double)
PYLO_PLANE_SETTER(setValue, m_value, double)
PYLO_PLANE_SETTER(setAlpha, m_alpha, double)
PYLO_PLANE_SETTER(setColor, m_color, const QColor &)
PYLO_PLANE_SETTER(setRadius, m_radius, double)
#undef PYLO_PLANE_SETTER

void ColorPlane::paint(QPainter *p) {
    // The bar markers of the strips stand one pixel above and below the strip itself.
    const double inset = m_kind == Kind::Square ? 0.0 : 1.0;
    const QRectF r(0, inset, width(), height() - 2 * inset);
    if (r.width() <= 0 || r.height() <= 0)
        return;
    p->setRenderHint(QPainter::Antialiasing);
    switch (m_kind) {
    case Kind::Square:
        paintSquare(p, r);
        break;
    case Kind::Hue:
        paintHue(p, r);
        break;
    case Kind::Alpha:
        paintAlpha(p, r);
        break;
    }
}

// Two layered gradients reproduce HSV without computing each pixel: white to the pure hue gives
// saturation, and transparent to black above it scales by value. For red at saturation 0.5 and
// value 0.5, the first gives (1, 0.5, 0.5) and the second halves it to (0.5, 0.25, 0.25), the same
// as argbOf.
void ColorPlane::paintSquare(QPainter *p, const QRectF &r) {
    QPainterPath clip;
    clip.addRoundedRect(r, m_radius, m_radius);
    p->save();
    p->setClipPath(clip);
    QLinearGradient across(r.topLeft(), r.topRight());
    across.setColorAt(0, Qt::white);
    across.setColorAt(1, QColor::fromRgba(cp::argbOf({m_hue, 1, 1, 1}).value));
    p->fillRect(r, across);
    QLinearGradient down(r.topLeft(), r.bottomLeft());
    down.setColorAt(0, QColor(0, 0, 0, 0));
    down.setColorAt(1, Qt::black);
    p->fillRect(r, down);
    // The clip is dropped before the marker is drawn, so the rounded corners don't cut it.
    p->restore();
    const QPointF marker(r.left() + m_saturation * r.width(), r.top() + (1.0 - m_value) * r.height());
    p->setBrush(Qt::white);
    p->setPen(QPen(QColor(0, 0, 0, 128), 2));
    p->drawEllipse(marker, 11, 11);
}

void ColorPlane::paintHue(QPainter *p, const QRectF &r) {
    QLinearGradient g(r.topLeft(), r.topRight());
    // Thirteen stops, 30 degrees apart, include each point where a channel starts or stops
    // changing, so linear blending between them follows the hue circle. The first and last stops
    // are both red.
    for (int i = 0; i <= 12; ++i)
        g.setColorAt(i / 12.0, QColor::fromRgba(cp::argbOf({i * 30.0, 1, 1, 1}).value));
    p->setPen(Qt::NoPen);
    p->setBrush(g);
    p->drawRoundedRect(r, m_radius, m_radius);
    paintBar(p, r.left() + m_hue / 360.0 * r.width(), 14);
}

void ColorPlane::paintAlpha(QPainter *p, const QRectF &r) {
    QPainterPath clip;
    clip.addRoundedRect(r, m_radius, m_radius);
    p->save();
    p->setClipPath(clip);
    constexpr double cell = 8;
    // Cells may run past the right and bottom edges; the clip trims them.
    for (int row = 0; row * cell < r.height(); ++row)
        for (int col = 0; col * cell < r.width(); ++col)
            p->fillRect(QRectF(r.left() + col * cell, r.top() + row * cell, cell, cell),
                        (row + col) % 2 ? QColor(0xCC, 0xCC, 0xCC) : QColor(Qt::white));
    // Both ends share the same RGB, so only opacity varies along the strip, whatever alpha m_color
    // has.
    QColor from = m_color;
    from.setAlphaF(0);
    QColor to = m_color;
    to.setAlphaF(1);
    QLinearGradient g(r.topLeft(), r.topRight());
    g.setColorAt(0, from);
    g.setColorAt(1, to);
    p->fillRect(r, g);
    p->restore();
    paintBar(p, r.left() + m_alpha * r.width(), 12);
}

void ColorPlane::paintBar(QPainter *p, double centreX, double barWidth) {
    // Spans the full item height, not the inset strip, which makes the bar stand out by one pixel
    // above and below.
    const QRectF bar(centreX - barWidth / 2, 0, barWidth, height());
    p->setBrush(Qt::white);
    p->setPen(QPen(QColor(0, 0, 0, 102), 2));
    // A pen 2 wide is centred on the outline, so shrinking the rectangle by 1 on each side keeps
    // the stroke within the bar: a 14-wide bar is drawn as a 12-wide rectangle.
    p->drawRoundedRect(bar.adjusted(1, 1, -1, -1), barWidth / 2, barWidth / 2);
}

} // namespace pylo::hub
