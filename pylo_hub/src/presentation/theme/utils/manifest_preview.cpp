/*
 * Flattens a theme manifest into ready-to-draw QML values in one constructor, turning an absent
 * description into an empty string and choosing the frame's border from the dark flag. Only this
 * constructor sets valid, so a default-constructed preview reads as absent.
 */
#include "presentation/theme/utils/manifest_preview.h"

#include "presentation/theme/utils/theme_preview.h"

namespace pylo::hub {

namespace {
// fromRgba keeps the alpha byte, which translucent manifest colours need.
QColor qcolor(core::Argb c) { return QColor::fromRgba(c.value); }
} // namespace

ManifestPreview::ManifestPreview(const core::CustomThemeManifest &m)
    : valid(true), name(m.name), description(m.description.value_or(QString())), isDark(m.isDark),
      frame(qcolor(theme_preview::previewBackground(m))),
      frameBorder(m.isDark ? QColor::fromRgbF(1, 1, 1, 0.08f) : QColor::fromRgbF(0, 0, 0, 0.05f)),
      accent(qcolor(m.accentColor)), text(qcolor(m.defaultColor)), caption(qcolor(m.captionColor)),
      box1(qcolor(m.box1Background)), box2(qcolor(m.box2Background)), lecture(qcolor(m.colorLecture)),
      practice(qcolor(m.colorPractice)), swatches({qcolor(m.accentColor), qcolor(m.colorLecture), qcolor(m.colorLab),
                                                   qcolor(m.colorPractice), qcolor(m.colorExam), qcolor(m.colorTest),
                                                   qcolor(m.colorConsult), qcolor(m.colorKusr), qcolor(m.colorOther)}) {}

} // namespace pylo::hub
