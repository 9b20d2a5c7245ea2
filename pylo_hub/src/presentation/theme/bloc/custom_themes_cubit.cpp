/*
 * Changes the user's stored themes and keeps the shown look in step with them. Each operation is a
 * coroutine of one shape: work on the table, return if the holder was closed during the wait, hand
 * a failure to the user as text, and otherwise pass any change of look to ThemeBloc as an event. A
 * successful change ends by running loadThemes() again, so the list comes from the table and is
 * not patched by hand. The model follows each new state through the signal connected in the
 * constructor.
 */
#include "presentation/theme/bloc/custom_themes_cubit.h"

#include <QLoggingCategory>

#include "core/analytics/analytics_events.h"
#include "core/analytics/usage_recording.h"
#include "data/datasources/local/app_database.h"
#include "data/datasources/local/custom_themes_dao.h"
#include "platform/log_channels.h"
#include "utils/detach.h"
#include "utils/keep_alive.h"

namespace pylo::hub {

namespace {

const QLoggingCategory &customThemesLog() { return core::logChannel(QStringLiteral("PYLO_HUB_CUSTOM_THEMES")); }

// What fromText() throws passes through, and applyTheme() relies on that to stop before the table
// is touched.
ManifestPtr readManifest(const QString &payload) {
    return std::make_shared<const core::CustomThemeManifest>(core::CustomThemeManifest::fromText(payload.toStdString()));
}

} // namespace

CustomThemesCubit::CustomThemesCubit(std::shared_ptr<LocalStorageContract> storage, std::shared_ptr<ThemeBloc> themeBloc)
    : Cubit(CustomThemesState{}), m_storage(std::move(storage)), m_themeBloc(std::move(themeBloc)),
      m_model(std::make_unique<CustomThemesModel>()) {
    // With the model as context object the connection ends when the model is destroyed, so
    // follow() cannot run on a dead one.
    connect(this, &core::StateHolderBase::stateChanged, m_model.get(), [this] { m_model->follow(state().themes); });
}

// The last digit picks the form, except that the teens take the third one. 1 and 21 give "тема"; 3
// and 22 give "темы"; 11 (last digit 1) and 12 (last digit 2) are held back by the mod100 tests
// and give "тем", as do 5 and 20.
QString CustomThemesCubit::themeCountWord(qint64 n) {
    const qint64 mod10 = n % 10;
    const qint64 mod100 = n % 100;
    if (mod10 == 1 && mod100 != 11)
        return QStringLiteral("тема");
    if (mod10 >= 2 && mod10 <= 4 && !(mod100 >= 10 && mod100 <= 19))
        return QStringLiteral("темы");
    return QStringLiteral("тем");
}

QString CustomThemesCubit::subtitle() const {
    if (state().themes.isEmpty())
        return QStringLiteral("Создайте свою цветовую схему");
    return QStringLiteral("%1 %2").arg(state().themes.size()).arg(themeCountWord(state().themes.size()));
}

// A StateError means there is no open database, so the user is asked to sign in whichever
// operation failed; the log still gets the operation's own message. The list and the loading flag
// stay as they were.
void CustomThemesCubit::fail(const QString &message, const std::exception_ptr &error) {
    const bool noDatabase = core::exceptionIs<core::StateError>(error);
    // A damaged stored theme is bad data the user is told about, not a fault of the program.
    if (message == kUnreadable)
        qCInfo(customThemesLog()).noquote() << message << "—" << core::textFormOf(error);
    else
        qCWarning(customThemesLog()).noquote() << message << "—" << core::textFormOf(error);
    emitState(state().copyWith(std::nullopt, std::nullopt, noDatabase ? kNoDatabase : message));
}

QCoro::Task<> CustomThemesCubit::loadThemes() {
    const auto alive = core::keepAlive(this);
    // Names no error, so the message of an earlier operation disappears as soon as a reload
    // starts.
    emitState(state().copyWith(std::nullopt, true));
    std::exception_ptr error;
    try {
        const std::shared_ptr<AppDatabase> db = m_storage->db();
        QList<CustomTheme> rows = co_await db->customThemesDao().getAllThemes();
        // The holder may have been closed while the query ran; nothing may be emitted after that.
        if (isClosed())
            co_return;
        emitState(state().copyWith(std::move(rows), false));
        co_return;
    } catch (...) {
        error = std::current_exception();
    }
    if (isClosed())
        co_return;
    qCWarning(customThemesLog()).noquote() << kLoadFailed << "—" << core::textFormOf(error);
    // Emitted here and not through fail(), which would leave isLoading at true. The themes loaded
    // before stay in the list.
    emitState(state().copyWith(std::nullopt, false, core::exceptionIs<core::StateError>(error) ? kNoDatabase : kLoadFailed));
}

// `row` is taken by value because toggleTheme() passes an element of the state's list, and that
// list can be replaced while this coroutine waits.
QCoro::Task<> CustomThemesCubit::applyTheme(CustomTheme row) {
    const auto alive = core::keepAlive(this);
    // The manifest is read before anything changes: a row that cannot be applied must not end
    // up marked active while the look stays as it was.
    ManifestPtr manifest;
    try {
        manifest = readManifest(row.jsonPayload);
    } catch (...) {
        fail(kUnreadable, std::current_exception());
        co_return;
    }
    std::exception_ptr error;
    try {
        const std::shared_ptr<AppDatabase> db = m_storage->db();
        co_await db->customThemesDao().setActiveTheme(row.id);
    } catch (...) {
        error = std::current_exception();
    }
    if (isClosed())
        co_return;
    if (error) {
        fail(kApplyFailed, error);
        co_return;
    }
    // The look changes only after the table has accepted the active row, and uses the manifest
    // already read above.
    m_themeBloc->add(SetCustomThemeManifestEvent{manifest});
    namespace prop = analytics::prop;
    core::Json props = core::Json::object();
    props[prop::themeId] = row.id;
    props[prop::presetName] = manifest->name.toStdString();
    props[prop::isDarkMode] = manifest->isDark;
    recordUsageNow(analytics::event::themeApplied, std::move(props));
    // Brings the new active flag into the list; the state's own rows were not edited.
    co_await loadThemes();
}

QCoro::Task<> CustomThemesCubit::unapplyTheme() {
    const auto alive = core::keepAlive(this);
    std::exception_ptr error;
    try {
        const std::shared_ptr<AppDatabase> db = m_storage->db();
        std::optional<CustomTheme> active = co_await db->customThemesDao().getActiveTheme();
        // With no active row there is nothing to update, yet the look is still cleared below, so a
        // repeated call does no harm.
        if (active) {
            CustomThemesCompanion change;
            change.isActive = false;
            co_await db->customThemesDao().updateTheme(active->id, change);
        }
    } catch (...) {
        error = std::current_exception();
    }
    if (isClosed())
        co_return;
    if (error) {
        fail(kUnapplyFailed, error);
        co_return;
    }
    // An event without a manifest makes ThemeBloc drop the custom theme.
    m_themeBloc->add(SetCustomThemeManifestEvent{});
    co_await loadThemes();
}

QCoro::Task<> CustomThemesCubit::deleteTheme(qint64 id) {
    const auto alive = core::keepAlive(this);
    std::exception_ptr error;
    bool wasActive = false;
    try {
        const std::shared_ptr<AppDatabase> db = m_storage->db();
        // Asked before the delete, since afterwards the table can no longer tell whether this
        // theme was the active one.
        const std::optional<CustomTheme> active = co_await db->customThemesDao().getActiveTheme();
        wasActive = active && active->id == id;
        // The row goes first: were the look cleared before a delete that then failed, the
        // theme would stay marked active without being shown.
        co_await db->customThemesDao().deleteTheme(id);
    } catch (...) {
        error = std::current_exception();
    }
    if (isClosed())
        co_return;
    if (error) {
        fail(kDeleteFailed, error);
        co_return;
    }
    if (wasActive)
        m_themeBloc->add(SetCustomThemeManifestEvent{});
    co_await loadThemes();
}

QCoro::Task<bool> CustomThemesCubit::saveTheme(core::CustomThemeManifest manifest, std::optional<qint64> id) {
    const auto alive = core::keepAlive(this);
    // The stored text and the manifest sent to ThemeBloc below come from the same argument, so the
    // saved theme and the shown one agree.
    const QString payload = QString::fromStdString(manifest.toJson().dump());
    std::exception_ptr error;
    bool stored = false;
    bool missing = false;
    bool reapply = false;
    try {
        const std::shared_ptr<AppDatabase> db = m_storage->db();
        if (!id) {
            CustomThemesCompanion row;
            row.jsonPayload = payload;
            row.isActive = false;
            co_await db->customThemesDao().insertTheme(row);
            stored = true;
        } else {
            // The row is read first for two reasons: to tell a theme that is gone from a write
            // that failed, and to learn whether the edited theme is the one in force.
            const std::optional<CustomTheme> before = co_await db->customThemesDao().getThemeById(*id);
            if (before) {
                CustomThemesCompanion change;
                change.jsonPayload = payload;
                stored = co_await db->customThemesDao().updateTheme(*id, change);
                reapply = stored && before->isActive;
            } else {
                missing = true;
            }
        }
    } catch (...) {
        error = std::current_exception();
    }
    // Even a closed holder answers truthfully: `stored` turns true only once the write has
    // succeeded, so the caller learns about the row although no state follows.
    if (isClosed())
        co_return stored;
    if (error) {
        fail(kSaveFailed, error);
        co_return false;
    }
    // Only a new theme counts as created; an edit records nothing.
    if (stored && !id) {
        namespace prop = analytics::prop;
        core::Json props = core::Json::object();
        props[prop::name] = manifest.name.toStdString();
        props[prop::isDark] = manifest.isDark;
        props[prop::hasBgImage] = manifest.backgroundImage && !manifest.backgroundImage->isEmpty();
        recordUsageNow(analytics::event::themeCreated, std::move(props));
    }
    if (reapply)
        m_themeBloc->add(SetCustomThemeManifestEvent{std::make_shared<const core::CustomThemeManifest>(manifest)});
    co_await loadThemes();
    // Comes after the reload because loadThemes() clears errorMessage; set earlier, the text would
    // be lost at once. The reload itself takes the vanished theme off the list. Closing is checked
    // again since the reload was awaited.
    if (missing && !isClosed())
        emitState(state().copyWith(std::nullopt, std::nullopt, kSaveMissing));
    co_return stored;
}

void CustomThemesCubit::reload() { core::detach(loadThemes(), customThemesLog()); }

// An id that is not in the loaded list does nothing. The loop returns right after starting the
// coroutine, which may already have replaced the list being walked.
void CustomThemesCubit::toggleTheme(qint64 id) {
    for (const CustomTheme &row : state().themes) {
        if (row.id != id)
            continue;
        if (row.isActive)
            core::detach(unapplyTheme(), customThemesLog());
        else
            core::detach(applyTheme(row), customThemesLog());
        return;
    }
}

void CustomThemesCubit::removeTheme(qint64 id) { core::detach(deleteTheme(id), customThemesLog()); }

} // namespace pylo::hub
