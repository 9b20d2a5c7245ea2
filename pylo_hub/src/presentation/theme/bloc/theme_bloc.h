#pragma once

#include <memory>
#include <optional>

#include <QtQmlIntegration>

#include "core/analytics/analytics_repository.h"
#include "platform/preferences_store.h"
#include "presentation/theme/bloc/theme_event.h"
#include "presentation/theme/bloc/theme_state.h"
#include "state/bloc.h"

namespace pylo::hub {

class LocalStorageContract;

// The preference keys of the interface preferences (the device's preferences store).
namespace theme_keys {
inline const QString themeMode = QStringLiteral("theme_mode");
inline const QString isGlassEnabled = QStringLiteral("is_glass_enabled");
inline const QString fontScale = QStringLiteral("font_scale");
inline const QString useFloatingBar = QStringLiteral("use_floating_bar");
inline const QString useAmoled = QStringLiteral("use_amoled");
inline const QString themePreset = QStringLiteral("theme_preset");
inline const QString useTimelineSchedule = QStringLiteral("use_timeline_schedule");
inline const QString mergeTeacherSubgroups = QStringLiteral("merge_teacher_subgroups");
inline const QString showFullLessonTypeNames = QStringLiteral("show_full_lesson_type_names");
} // namespace theme_keys

// The process-wide holder of the interface preferences and of the signed-in user's active
// custom theme. Each preference is written to the store before its state is emitted; a write
// that throws ends its handler and the state keeps the old value.
class ThemeBloc : public PYLO_STATE_HOLDER(core::Bloc<ThemeEvent, ThemeState>) {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The one interface-preferences holder comes from the composition root")
    Q_PROPERTY(QString themeMode READ themeModeText NOTIFY stateChanged)
    Q_PROPERTY(double fontScale READ fontScale NOTIFY stateChanged)
    Q_PROPERTY(bool useFloatingBottomBar READ useFloatingBottomBar NOTIFY stateChanged)
    Q_PROPERTY(bool useAmoled READ useAmoled NOTIFY stateChanged)
    Q_PROPERTY(QString themePreset READ themePresetText NOTIFY stateChanged)
    Q_PROPERTY(bool useTimelineSchedule READ useTimelineSchedule NOTIFY stateChanged)
    Q_PROPERTY(bool mergeTeacherSubgroups READ mergeTeacherSubgroups NOTIFY stateChanged)
    Q_PROPERTY(bool showFullLessonTypeNames READ showFullLessonTypeNames NOTIFY stateChanged)
    Q_PROPERTY(bool hasCustomTheme READ hasCustomTheme NOTIFY stateChanged)

public:
    // The range the appearance page offers; a stored scale outside it cannot come from the
    // application and would leave every text unusable, so it reads as 1.0.
    static constexpr double kMinFontScale = 0.8;
    static constexpr double kMaxFontScale = 1.5;

    // Made only owned by a shared_ptr: the active custom theme starts loading at once, and its
    // handler keeps the bloc alive through that shared ownership.
    static std::shared_ptr<ThemeBloc> create(std::shared_ptr<core::PreferencesStore> preferences,
                                             std::shared_ptr<LocalStorageContract> storage,
                                             std::shared_ptr<AnalyticsRepository> analytics);

    static ThemeState loadInitialState(const core::PreferencesStore &preferences);

    QString themeModeText() const { return themeModeName(state().themeMode); }
    double fontScale() const { return state().fontScale; }
    bool useFloatingBottomBar() const { return state().useFloatingBottomBar; }
    bool useAmoled() const { return state().useAmoled; }
    QString themePresetText() const { return core::themePresetName(state().themePreset); }
    bool useTimelineSchedule() const { return state().useTimelineSchedule; }
    bool mergeTeacherSubgroups() const { return state().mergeTeacherSubgroups; }
    bool showFullLessonTypeNames() const { return state().showFullLessonTypeNames; }
    bool hasCustomTheme() const { return bool(state().customThemeManifest); }

    // For views: names that match no mode or preset are ignored.
    Q_INVOKABLE void setThemeMode(const QString &mode);
    Q_INVOKABLE void setThemePreset(const QString &preset);
    Q_INVOKABLE void setFontScale(double scale) { add(SetFontScaleEvent{scale}); }
    Q_INVOKABLE void setUseAmoled(bool value) { add(ToggleAmoledEvent{value}); }
    Q_INVOKABLE void setUseFloatingBottomBar(bool value) { add(ToggleFloatingBarEvent{value}); }
    Q_INVOKABLE void setUseTimelineSchedule(bool value) { add(ToggleTimelineScheduleEvent{value}); }
    Q_INVOKABLE void setMergeTeacherSubgroups(bool value) { add(ToggleMergeTeacherSubgroupsEvent{value}); }
    Q_INVOKABLE void setShowFullLessonTypeNames(bool value) { add(ToggleShowFullLessonTypeNamesEvent{value}); }

private:
    ThemeBloc(std::shared_ptr<core::PreferencesStore> preferences, std::shared_ptr<LocalStorageContract> storage,
              std::shared_ptr<AnalyticsRepository> analytics);

    QCoro::Task<> onSetThemeMode(SetThemeModeEvent event, core::Emitter<ThemeState> emitter);
    QCoro::Task<> onToggleGlass(ToggleGlassEvent event, core::Emitter<ThemeState> emitter);
    QCoro::Task<> onSetFontScale(SetFontScaleEvent event, core::Emitter<ThemeState> emitter);
    QCoro::Task<> onCheckShaderSupport(CheckShaderSupportEvent event, core::Emitter<ThemeState> emitter);
    QCoro::Task<> onToggleFloatingBar(ToggleFloatingBarEvent event, core::Emitter<ThemeState> emitter);
    QCoro::Task<> onToggleAmoled(ToggleAmoledEvent event, core::Emitter<ThemeState> emitter);
    QCoro::Task<> onSetThemePreset(SetThemePresetEvent event, core::Emitter<ThemeState> emitter);
    QCoro::Task<> onToggleTimelineSchedule(ToggleTimelineScheduleEvent event, core::Emitter<ThemeState> emitter);
    QCoro::Task<> onToggleMergeTeacherSubgroups(ToggleMergeTeacherSubgroupsEvent event, core::Emitter<ThemeState> emitter);
    QCoro::Task<> onToggleShowFullLessonTypeNames(ToggleShowFullLessonTypeNamesEvent event,
                                                  core::Emitter<ThemeState> emitter);
    QCoro::Task<> onSetCustomThemeManifest(SetCustomThemeManifestEvent event, core::Emitter<ThemeState> emitter);
    QCoro::Task<> onLoadActiveCustomTheme(LoadActiveCustomThemeEvent event, core::Emitter<ThemeState> emitter);

    void recordThemeApplied(const ThemeState &state);
    template <typename T>
    std::optional<ThemeState> writeThenEmit(core::Emitter<ThemeState> &emitter, const core::PreferencesBatch &write,
                                            T ThemeState::*field, T value);

    std::shared_ptr<core::PreferencesStore> m_preferences;
    std::shared_ptr<LocalStorageContract> m_storage;
    std::shared_ptr<AnalyticsRepository> m_analytics;
};

} // namespace pylo::hub
