#pragma once

#include <QColor>
#include <QObject>
#include <QQuickPaintedItem>
#include <QVariantList>
#include <QtQmlIntegration>

#include "presentation/theme/utils/color_picker_math.h"

namespace pylo::hub {

// The colour picker dialog's working colour in HSV terms, with its hexadecimal field. Set
// `initialColor` once when the dialog opens; "Готово" answers `color`.
class ColorPickerModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor initialColor READ initialColor WRITE setInitialColor NOTIFY initialColorChanged)
    Q_PROPERTY(double hue READ hue NOTIFY colorChanged)
    Q_PROPERTY(double saturation READ saturation NOTIFY colorChanged)
    Q_PROPERTY(double value READ value NOTIFY colorChanged)
    Q_PROPERTY(double alpha READ alpha NOTIFY colorChanged)
    Q_PROPERTY(QColor color READ color NOTIFY colorChanged)
    // The pure hue (saturation and value 1) the square shades.
    Q_PROPERTY(QColor hueColor READ hueColor NOTIFY colorChanged)
    // The field's text: replaced after a drag or a preset, never while the user types.
    Q_PROPERTY(QString hexText READ hexText NOTIFY hexTextChanged)
    Q_PROPERTY(QVariantList presets READ presets CONSTANT)
    // The preset equal to the current colour, or -1.
    Q_PROPERTY(int presetIndex READ presetIndex NOTIFY colorChanged)
    Q_PROPERTY(int hexMaxLength READ hexMaxLength CONSTANT)

public:
    explicit ColorPickerModel(QObject *parent = nullptr);

    QColor initialColor() const { return m_initial; }
    void setInitialColor(const QColor &color);
    double hue() const { return m_hsv.hue; }
    double saturation() const { return m_hsv.saturation; }
    double value() const { return m_hsv.value; }
    double alpha() const { return m_hsv.alpha; }
    QColor color() const;
    QColor hueColor() const;
    QString hexText() const { return m_hexText; }
    QVariantList presets() const;
    int presetIndex() const;
    int hexMaxLength() const { return color_picker::kHexMaxLength; }

    Q_INVOKABLE void dragSquare(double x, double y, double width, double height);
    Q_INVOKABLE void dragHue(double x, double width);
    Q_INVOKABLE void dragAlpha(double x, double width);
    Q_INVOKABLE void pickPreset(int index);
    // Keeps the allowed characters of what was typed or pasted and answers them; a text that
    // reads as a colour becomes the colour, the field keeping the text as typed.
    Q_INVOKABLE QString typeHex(const QString &text);

signals:
    void initialColorChanged();
    void colorChanged();
    void hexTextChanged();

private:
    void setHsv(const color_picker::Hsv &hsv, bool rewriteHex);

    QColor m_initial;
    color_picker::Hsv m_hsv;
    QString m_hexText;
};

// One of the picker's drawn planes: the saturation and value square over a hue, the hue strip,
// or the alpha strip over a checkerboard, each with its marker.
class ColorPlane : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Kind kind READ kind WRITE setKind NOTIFY changed)
    Q_PROPERTY(double hue READ hue WRITE setHue NOTIFY changed)
    Q_PROPERTY(double saturation READ saturation WRITE setSaturation NOTIFY changed)
    Q_PROPERTY(double value READ value WRITE setValue NOTIFY changed)
    Q_PROPERTY(double alpha READ alpha WRITE setAlpha NOTIFY changed)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)
    Q_PROPERTY(double radius READ radius WRITE setRadius NOTIFY changed)

public:
    enum class Kind { Square, Hue, Alpha };
    Q_ENUM(Kind)

    explicit ColorPlane(QQuickItem *parent = nullptr);
    void paint(QPainter *painter) override;

    Kind kind() const { return m_kind; }
    void setKind(Kind v);
    double hue() const { return m_hue; }
    void setHue(double v);
    double saturation() const { return m_saturation; }
    void setSaturation(double v);
    double value() const { return m_value; }
    void setValue(double v);
    double alpha() const { return m_alpha; }
    void setAlpha(double v);
    QColor color() const { return m_color; }
    void setColor(const QColor &v);
    double radius() const { return m_radius; }
    void setRadius(double v);

signals:
    void changed();

private:
    void paintSquare(QPainter *p, const QRectF &r);
    void paintHue(QPainter *p, const QRectF &r);
    void paintAlpha(QPainter *p, const QRectF &r);
    void paintBar(QPainter *p, double centreX, double barWidth);

    Kind m_kind = Kind::Square;
    double m_hue = 0;
    double m_saturation = 0;
    double m_value = 0;
    double m_alpha = 1;
    QColor m_color = Qt::black;
    double m_radius = 0;
};

} // namespace pylo::hub
