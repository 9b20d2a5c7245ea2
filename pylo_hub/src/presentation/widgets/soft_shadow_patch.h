#pragma once

#include <optional>

#include <QColor>
#include <QImage>
#include <QObject>
#include <QQuickImageProvider>
#include <QUrl>
#include <QtQmlIntegration>

class QJSEngine;
class QQmlEngine;

namespace pylo::hub {

// The look of a drop shadow as the shadow widget takes it.
struct SoftShadowLook {
    double radius = 0;
    double blurRadius = 0;
    double spreadRadius = 0;
    double offsetX = 0;
    double offsetY = 0;
    QColor color;

    // Refuses what no view asks for: a value that is not a number or one far beyond any theme's.
    bool isSane() const;
};

// The layers of the shadow widget: how far each one reaches past the box, and, drawn hollow
// under an opaque box, how wide its ring is. The widget's QML draws the same layers.
inline constexpr int kSoftShadowLayers = 6;
double softShadowLayerGrow(const SoftShadowLook &look, int index);
int softShadowRingWidth(const SoftShadowLook &look, int index);

// A hollow shadow drawn as a nine-patch: the corners and the left and right sides come from one
// picture (`sides`, with no middle column), the top and bottom runs from another (`runs`, one
// column wide, with no middle row), both cut from the rings of the shadow widget painted once
// around a small box. Placed at (x, y) from the box's corner and `extraWidth` x `extraHeight`
// larger than the box, the pictures show what the six rings would draw around a box of at
// least minimumWidth x minimumHeight; nothing is drawn in the middle, which the box hides.
class SoftShadowPatch {
    Q_GADGET
    QML_VALUE_TYPE(softShadowPatch)
    QML_UNCREATABLE("Patches come from SoftShadowPatches")
    Q_PROPERTY(bool valid MEMBER valid CONSTANT)
    Q_PROPERTY(double x MEMBER x CONSTANT)
    Q_PROPERTY(double y MEMBER y CONSTANT)
    Q_PROPERTY(int extraWidth MEMBER extraWidth CONSTANT)
    Q_PROPERTY(int extraHeight MEMBER extraHeight CONSTANT)
    Q_PROPERTY(int borderLeft MEMBER borderLeft CONSTANT)
    Q_PROPERTY(int borderRight MEMBER borderRight CONSTANT)
    Q_PROPERTY(int borderTop MEMBER borderTop CONSTANT)
    Q_PROPERTY(int borderBottom MEMBER borderBottom CONSTANT)
    Q_PROPERTY(int runsTop MEMBER runsTop CONSTANT)
    Q_PROPERTY(int runsBottom MEMBER runsBottom CONSTANT)
    Q_PROPERTY(double minimumWidth MEMBER minimumWidth CONSTANT)
    Q_PROPERTY(double minimumHeight MEMBER minimumHeight CONSTANT)
    Q_PROPERTY(QUrl sides MEMBER sides CONSTANT)
    Q_PROPERTY(QUrl runs MEMBER runs CONSTANT)

public:
    bool valid = false;
    double x = 0;
    double y = 0;
    int extraWidth = 0;
    int extraHeight = 0;
    int borderLeft = 0;
    int borderRight = 0;
    int borderTop = 0;
    int borderBottom = 0;
    // The rows of the runs that hold any ring, at the top and at the bottom.
    int runsTop = 0;
    int runsBottom = 0;
    double minimumWidth = 0;
    double minimumHeight = 0;
    QUrl sides;
    QUrl runs;

    static SoftShadowPatch of(const SoftShadowLook &look);
};

// The two pictures of a patch: the rings painted as the software renderer paints the widget's
// rounded boxes (straight runs filled, corners from an antialiased rounded box), cut to `part`
// ("sides" or "runs"). A null image for a look that is not sane.
QImage softShadowPatchImage(const SoftShadowLook &look, const QString &part);

// "image://softshadow/<part>/<radius>/<blur>/<spread>/<offsetX>/<offsetY>/<#aarrggbb>".
class SoftShadowImageProvider final : public QQuickImageProvider {
public:
    static inline const QString kProviderId = QStringLiteral("softshadow");
    SoftShadowImageProvider();
    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;
    static QUrl url(const SoftShadowLook &look, const QString &part);
    static std::optional<std::pair<QString, SoftShadowLook>> parse(const QString &id);
};

// The shadow widget's way to its patches; adds the picture provider to its engine.
class SoftShadowPatches : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    // Made by the engine through create() only, which adds the provider the patches name.
    static SoftShadowPatches *create(QQmlEngine *qmlEngine, QJSEngine *jsEngine);

    Q_INVOKABLE pylo::hub::SoftShadowPatch patch(double radius, double blurRadius, double spreadRadius, double offsetX,
                                                 double offsetY, const QColor &color) const;

private:
    SoftShadowPatches() = default;
};

} // namespace pylo::hub
