#pragma once

#include <memory>

#include <QObject>
#include <QVariantList>
#include <QtQmlIntegration>

namespace pylo::hub {

class AuthBloc;
class SubgroupRegistryCubit;
class ThemeBloc;

// The appearance page's controls: each one adds one event to ThemeBloc, which stores the
// preference and emits the state the page shows. The preset and mode cards also record
// "appearance_changed" from the state shown when they were tapped.
class AppearanceViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The appearance page's view model comes with its page")
    // The four preset cards in order: "preset" (its name), "label", "primary", "secondary" and
    // "background" colours.
    Q_PROPERTY(QVariantList presets READ presets CONSTANT)
    // "Пользовательские темы": only for a signed-in developer.
    Q_PROPERTY(bool showDeveloperSection READ showDeveloperSection NOTIFY developerSectionChanged)

public:
    static constexpr double kFontScaleMin = 0.8;
    static constexpr double kFontScaleMax = 1.5;

    // The value the slider sends: one decimal, within the slider's range.
    static double roundedFontScale(double value);

    // `registry` may be absent (nothing then loads on "Объединять подгруппы").
    AppearanceViewModel(std::shared_ptr<ThemeBloc> themeBloc, std::shared_ptr<AuthBloc> authBloc,
                        std::shared_ptr<SubgroupRegistryCubit> registry, QObject *parent = nullptr);

    QVariantList presets() const;
    bool showDeveloperSection() const;

    // Names that match no preset or mode are ignored.
    Q_INVOKABLE void selectPreset(const QString &preset);
    Q_INVOKABLE void selectMode(const QString &mode);
    Q_INVOKABLE void setFontScale(double value);
    Q_INVOKABLE void setFloatingBottomBar(bool value);
    Q_INVOKABLE void setAmoled(bool value);
    Q_INVOKABLE void setTimelineSchedule(bool value);
    Q_INVOKABLE void setMergeTeacherSubgroups(bool value);
    Q_INVOKABLE void setShowFullLessonTypeNames(bool value);

signals:
    void developerSectionChanged();

private:
    std::shared_ptr<ThemeBloc> m_themeBloc;
    std::shared_ptr<AuthBloc> m_authBloc;
    std::shared_ptr<SubgroupRegistryCubit> m_registry;
};

} // namespace pylo::hub
