/*
 * Holds the interface preferences and the custom theme in force, and changes them through events
 * only. The constructor reads the stored preferences synchronously, so the first state is usable
 * at once, while the active custom theme follows later from the database through an event added by
 * create(). Preference handlers go through writeThenEmit(), which saves before it shows. The
 * custom manifest is different: its handlers change the state alone, as the themes table is where
 * it is stored.
 */
#include "presentation/theme/bloc/theme_bloc.h"

#include <cmath>

#include "core/analytics/analytics_events.h"
#include "core/analytics/usage_recording.h"
#include "data/datasources/local/app_database.h"
#include "data/datasources/local/custom_themes_dao.h"
#include "data/datasources/local/local_storage_contract.h"
#include "platform/log_channels.h"

namespace pylo::hub {

namespace {

const QLoggingCategory &themeChannel() { return core::logChannel(QStringLiteral("PYLO_HUB_THEME")); }

// Reads 1.2 as it stands and a whole 1 as 1.0; a stored 2 lies above kMaxFontScale and falls back
// to 1.0. NaN needs the isfinite() test because it compares false with both bounds and would pass
// them.
double storedFontScale(const core::PreferencesStore &preferences) {
    std::optional<double> scale = preferences.getDouble(theme_keys::fontScale);
    if (!scale) {
        // A whole number written by hand reads as a number all the same.
        if (const auto whole = preferences.getInt(theme_keys::fontScale))
            scale = double(*whole);
    }
    if (!scale || !std::isfinite(*scale) || *scale < ThemeBloc::kMinFontScale || *scale > ThemeBloc::kMaxFontScale)
        return 1.0;
    return *scale;
}

} // namespace

// The base class is initialised before the members, so loadInitialState() still sees the pointer
// that m_preferences then takes over by move.
ThemeBloc::ThemeBloc(std::shared_ptr<core::PreferencesStore> preferences, std::shared_ptr<LocalStorageContract> storage,
                     std::shared_ptr<AnalyticsRepository> analytics)
    : Bloc(loadInitialState(*preferences)), m_preferences(std::move(preferences)), m_storage(std::move(storage)),
      m_analytics(std::move(analytics)) {
    on<SetThemeModeEvent>(&ThemeBloc::onSetThemeMode);
    on<ToggleGlassEvent>(&ThemeBloc::onToggleGlass);
    on<SetFontScaleEvent>(&ThemeBloc::onSetFontScale);
    on<CheckShaderSupportEvent>(&ThemeBloc::onCheckShaderSupport);
    on<ToggleFloatingBarEvent>(&ThemeBloc::onToggleFloatingBar);
    on<ToggleAmoledEvent>(&ThemeBloc::onToggleAmoled);
    on<SetThemePresetEvent>(&ThemeBloc::onSetThemePreset);
    on<ToggleTimelineScheduleEvent>(&ThemeBloc::onToggleTimelineSchedule);
    on<ToggleMergeTeacherSubgroupsEvent>(&ThemeBloc::onToggleMergeTeacherSubgroups);
    on<ToggleShowFullLessonTypeNamesEvent>(&ThemeBloc::onToggleShowFullLessonTypeNames);
    on<SetCustomThemeManifestEvent>(&ThemeBloc::onSetCustomThemeManifest);
    on<LoadActiveCustomThemeEvent>(&ThemeBloc::onLoadActiveCustomTheme);
}

// The constructor is private, so make_shared cannot be used here. The event is added only once the
// shared_ptr owns the bloc, because its handler relies on that ownership.
std::shared_ptr<ThemeBloc> ThemeBloc::create(std::shared_ptr<core::PreferencesStore> preferences,
                                             std::shared_ptr<LocalStorageContract> storage,
                                             std::shared_ptr<AnalyticsRepository> analytics) {
    std::shared_ptr<ThemeBloc> bloc(new ThemeBloc(std::move(preferences), std::move(storage), std::move(analytics)));
    bloc->add(LoadActiveCustomThemeEvent{});
    return bloc;
}

// Each preference falls back by itself: a missing key, or a mode or preset name that is not known,
// takes its default without touching the others. The custom theme is not read here, since it needs
// the database.
ThemeState ThemeBloc::loadInitialState(const core::PreferencesStore &p) {
    ThemeState s;
    s.themeMode = themeModeFromName(p.getString(theme_keys::themeMode).value_or(QString())).value_or(ThemeMode::system);
    s.isGlassEnabled = p.getBool(theme_keys::isGlassEnabled).value_or(false);
    s.fontScale = storedFontScale(p);
    s.isShaderSupported = true;
    s.useFloatingBottomBar = p.getBool(theme_keys::useFloatingBar).value_or(true);
    s.useAmoled = p.getBool(theme_keys::useAmoled).value_or(true);
    s.themePreset = core::themePresetFromName(p.getString(theme_keys::themePreset).value_or(QString()))
                        .value_or(core::ThemePreset::classicBlue);
    s.useTimelineSchedule = p.getBool(theme_keys::useTimelineSchedule).value_or(false);
    s.mergeTeacherSubgroups = p.getBool(theme_keys::mergeTeacherSubgroups).value_or(true);
    s.showFullLessonTypeNames = p.getBool(theme_keys::showFullLessonTypeNames).value_or(false);
    return s;
}

void ThemeBloc::setThemeMode(const QString &mode) {
    if (const auto parsed = themeModeFromName(mode))
        add(SetThemeModeEvent{*parsed});
}

void ThemeBloc::setThemePreset(const QString &preset) {
    if (const auto parsed = core::themePresetFromName(preset))
        add(SetThemePresetEvent{*parsed});
}

// The one shape of a preference event: the value reaches the file, then the state shows it. A
// write that fails or throws ends the handler before anything is emitted: a look shown now but
// gone at the next start would be worse than the old look kept.
template <typename T>
std::optional<ThemeState> ThemeBloc::writeThenEmit(core::Emitter<ThemeState> &emitter, const core::PreferencesBatch &write,
                                                   T ThemeState::*field, T value) {
    // A refused write returns false and is logged here; a write that throws leaves through the
    // calling handler instead.
    if (!m_preferences->write(write)) {
        qCWarning(themeChannel()) << "A preference could not be saved; the interface keeps its current look";
        return std::nullopt;
    }
    // Starts from the current state, so the other preferences and the custom theme are carried
    // over and one field changes.
    ThemeState next = emitter.state();
    next.*field = std::move(value);
    emitter(next);
    // The returned state tells the caller that the value was saved, and gives it the exact state
    // that was shown.
    return next;
}

QCoro::Task<> ThemeBloc::onSetThemeMode(SetThemeModeEvent event, core::Emitter<ThemeState> emitter) {
    // T is deduced from both the field pointer and the value, so a value whose type differs from
    // the field's does not compile.
    writeThenEmit(emitter, core::PreferencesBatch().setString(theme_keys::themeMode, themeModeName(event.mode)),
                  &ThemeState::themeMode, event.mode);
    co_return;
}

QCoro::Task<> ThemeBloc::onToggleGlass(ToggleGlassEvent, core::Emitter<ThemeState>) { co_return; }

QCoro::Task<> ThemeBloc::onSetFontScale(SetFontScaleEvent event, core::Emitter<ThemeState> emitter) {
    // Saved as a double, the form storedFontScale() tries first at the next start.
    writeThenEmit(emitter, core::PreferencesBatch().setDouble(theme_keys::fontScale, event.scale), &ThemeState::fontScale,
                  event.scale);
    co_return;
}

QCoro::Task<> ThemeBloc::onCheckShaderSupport(CheckShaderSupportEvent, core::Emitter<ThemeState> emitter) {
    // This flag lives in the state only; no preference is written for it.
    ThemeState next = emitter.state();
    next.isShaderSupported = true;
    emitter(std::move(next));
    co_return;
}

QCoro::Task<> ThemeBloc::onToggleFloatingBar(ToggleFloatingBarEvent event, core::Emitter<ThemeState> emitter) {
    // The key and the state field have different names here. loadInitialState() must read the same
    // key, or the choice would be lost at the next start.
    writeThenEmit(emitter, core::PreferencesBatch().setBool(theme_keys::useFloatingBar, event.value),
                  &ThemeState::useFloatingBottomBar, event.value);
    co_return;
}

QCoro::Task<> ThemeBloc::onToggleAmoled(ToggleAmoledEvent event, core::Emitter<ThemeState> emitter) {
    writeThenEmit(emitter, core::PreferencesBatch().setBool(theme_keys::useAmoled, event.value), &ThemeState::useAmoled,
                  event.value);
    co_return;
}

QCoro::Task<> ThemeBloc::onSetThemePreset(SetThemePresetEvent event, core::Emitter<ThemeState> emitter) {
    const std::optional<ThemeState> next = writeThenEmit(
        emitter, core::PreferencesBatch().setString(theme_keys::themePreset, core::themePresetName(event.preset)),
        &ThemeState::themePreset, event.preset);
    // A preset that could not be saved was not applied, so it is not recorded either.
    if (next)
        recordThemeApplied(*next);
    co_return;
}

void ThemeBloc::recordThemeApplied(const ThemeState &state) {
    // Analytics is optional; without a repository the preset still changes and nothing is
    // recorded.
    if (!m_analytics)
        return;
    namespace prop = analytics::prop;
    core::Json props = core::Json::object();
    props[prop::presetName] = core::themePresetName(state.themePreset).toStdString();
    // Only an explicitly chosen dark mode counts; `system` is recorded as false whatever the
    // platform shows.
    props[prop::isDarkMode] = state.themeMode == ThemeMode::dark;
    // Nothing the recording does may reach the state holder.
    recordUsage(m_analytics, analytics::event::themeApplied, std::move(props));
}

QCoro::Task<> ThemeBloc::onToggleTimelineSchedule(ToggleTimelineScheduleEvent event, core::Emitter<ThemeState> emitter) {
    // The switches record no usage event, so the result of writeThenEmit() is not needed.
    writeThenEmit(emitter, core::PreferencesBatch().setBool(theme_keys::useTimelineSchedule, event.value),
                  &ThemeState::useTimelineSchedule, event.value);
    co_return;
}

QCoro::Task<> ThemeBloc::onToggleMergeTeacherSubgroups(ToggleMergeTeacherSubgroupsEvent event,
                                                       core::Emitter<ThemeState> emitter) {
    // Absent from the store this preference reads as true, so switching it off has to be saved as
    // an explicit false.
    writeThenEmit(emitter, core::PreferencesBatch().setBool(theme_keys::mergeTeacherSubgroups, event.value),
                  &ThemeState::mergeTeacherSubgroups, event.value);
    co_return;
}

QCoro::Task<> ThemeBloc::onToggleShowFullLessonTypeNames(ToggleShowFullLessonTypeNamesEvent event,
                                                         core::Emitter<ThemeState> emitter) {
    writeThenEmit(emitter, core::PreferencesBatch().setBool(theme_keys::showFullLessonTypeNames, event.value),
                  &ThemeState::showFullLessonTypeNames, event.value);
    co_return;
}

QCoro::Task<> ThemeBloc::onSetCustomThemeManifest(SetCustomThemeManifestEvent event, core::Emitter<ThemeState> emitter) {
    // The old manifest is dropped first, so an event that carries none leaves the preset colours
    // in force. Nothing is written here: CustomThemesCubit updates the table before it adds this
    // event.
    ThemeState next = emitter.state().withoutManifest();
    next.customThemeManifest = std::move(event.manifest);
    emitter(std::move(next));
    co_return;
}

QCoro::Task<> ThemeBloc::onLoadActiveCustomTheme(LoadActiveCustomThemeEvent, core::Emitter<ThemeState> emitter) {
    // Without an open database (nobody signed in) there is nothing to load.
    if (!m_storage)
        co_return;
    std::shared_ptr<AppDatabase> db;
    try {
        // Kept in its own try so that a missing database ends quietly, while failures of the query
        // below are logged.
        db = m_storage->db();
    } catch (const core::StateError &) {
        co_return;
    }
    // Every other failure (a query that fails, a row that does not read) keeps the state.
    try {
        std::optional<CustomTheme> row = co_await db->customThemesDao().getActiveTheme();
        // The bloc may have stopped accepting states while the query ran.
        if (!emitter.isActive())
            co_return;
        // No active row is a normal answer, not a failure: any manifest in the state is removed.
        if (!row) {
            emitter(emitter.state().withoutManifest());
            co_return;
        }
        // The row may come from anything that wrote the file: it is read under the nesting guard.
        auto manifest = std::make_shared<const core::CustomThemeManifest>(
            core::CustomThemeManifest::fromText(row->jsonPayload.toStdString()));
        // The state is copied after the wait and after parsing. A preference changed during the
        // query is therefore kept, and a manifest that does not read throws before anything is
        // emitted.
        ThemeState next = emitter.state();
        next.customThemeManifest = std::move(manifest);
        emitter(std::move(next));
    } catch (...) {
        qCWarning(themeChannel()).noquote() << "The active custom theme cannot be read; keeping the current theme:"
                                            << core::textFormOf(std::current_exception());
    }
}

} // namespace pylo::hub
