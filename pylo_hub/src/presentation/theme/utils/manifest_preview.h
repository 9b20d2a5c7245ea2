#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "theme/custom_theme_manifest.h"

namespace pylo::hub {

// What the miniature, the swatch row and a theme card read of one manifest, as QML values.
class ManifestPreview {
    Q_GADGET
    QML_VALUE_TYPE(manifestPreview)
    QML_UNCREATABLE("Previews come from the themes' holders")
    Q_PROPERTY(bool valid MEMBER valid CONSTANT)
    Q_PROPERTY(QString name MEMBER name CONSTANT)
    Q_PROPERTY(QString description MEMBER description CONSTANT)
    Q_PROPERTY(bool isDark MEMBER isDark CONSTANT)
    Q_PROPERTY(QColor frame MEMBER frame CONSTANT)
    Q_PROPERTY(QColor frameBorder MEMBER frameBorder CONSTANT)
    Q_PROPERTY(QColor accent MEMBER accent CONSTANT)
    Q_PROPERTY(QColor text MEMBER text CONSTANT)
    Q_PROPERTY(QColor caption MEMBER caption CONSTANT)
    Q_PROPERTY(QColor box1 MEMBER box1 CONSTANT)
    Q_PROPERTY(QColor box2 MEMBER box2 CONSTANT)
    Q_PROPERTY(QColor lecture MEMBER lecture CONSTANT)
    Q_PROPERTY(QColor practice MEMBER practice CONSTANT)
    // The nine swatches in their order: accent, lecture, lab, practice, exam, test,
    // consultation, course work, other.
    Q_PROPERTY(QList<QColor> swatches MEMBER swatches CONSTANT)

public:
    ManifestPreview() = default;
    explicit ManifestPreview(const core::CustomThemeManifest &manifest);

    bool valid = false;
    QString name;
    QString description;
    bool isDark = false;
    QColor frame;
    QColor frameBorder;
    QColor accent;
    QColor text;
    QColor caption;
    QColor box1;
    QColor box2;
    QColor lecture;
    QColor practice;
    QList<QColor> swatches;

    friend bool operator==(const ManifestPreview &, const ManifestPreview &) = default;
};

} // namespace pylo::hub
