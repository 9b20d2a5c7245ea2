// The interface preferences holder over a real preferences file and a real per-user database:
// what it reads at start (corrupt values included), what each event writes and emits, the
// "theme_applied" record, and loading the signed-in user's active custom theme.
#include <cmath>
#include <limits>
#include <optional>

#include <unistd.h>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "core/analytics/analytics_events.h"
#include "data/datasources/local/app_database.h"
#include "data/datasources/local/custom_themes_dao.h"
#include "data/datasources/local/local_storage_impl.h"
#include "file_size_limit.h"
#include "log_capture.h"
#include "presentation/theme/bloc/theme_bloc.h"
#include "test_await.h"

using namespace pylo::hub;
using pylo::core::Json;
using pylo::core::PreferencesStore;
using pylo::core::SettingsPreferencesStore;
using pylo::core::ThemePreset;
using pylo::test::await;
using pylo::test::spinUntil;

// The data tables carry these types through Qt's meta-type system in addColumn and QFETCH. The
// macros stand at global scope because they specialise a Qt template and cannot be used inside
// pylo::hub.
Q_DECLARE_METATYPE(pylo::hub::ThemeState)
Q_DECLARE_METATYPE(pylo::hub::ThemeEvent)
Q_DECLARE_METATYPE(pylo::hub::ThemeMode)

class TstThemeBloc : public QObject {
    Q_OBJECT

private slots:
    // QtTest runs init and cleanup around each data row as well as each test, so a row starts with
    // a new folder, store, storage and recorder.
    void init();
    void cleanup();
    void initialStateFromTheFile_data();
    void initialStateFromTheFile();
    void aFontScaleThatIsNoFiniteNumberReadsAsOne_data();
    void aFontScaleThatIsNoFiniteNumberReadsAsOne();
    void preferenceEventsWriteThenEmit_data();
    void preferenceEventsWriteThenEmit();
    void anEqualValueIsWrittenAgainWithoutANewState();
    void aFailedWriteKeepsTheState_data();
    void aFailedWriteKeepsTheState();
    void applyingAPresetIsRecorded_data();
    void applyingAPresetIsRecorded();
    void settingAndClearingTheCustomTheme();
    void loadingTheActiveCustomTheme_data();
    void loadingTheActiveCustomTheme();
    void withoutAnOpenDatabaseNothingChanges();
};

namespace {

// Records usage events; may be told to fail every recording.
class RecordingAnalytics final : public AnalyticsRepository {
public:
    struct Call {
        QString name;
        Json props;
    };
    // The calls in the order they came, failed ones included.
    QList<Call> calls;
    bool fail = false;

    // The call is noted before the throw, so a test can count an attempt that failed. As this is a
    // coroutine, the exception reaches whoever awaits the task and is not thrown at the call
    // itself.
    QCoro::Task<> track(QString name, Json props) override {
        calls.append({name, props});
        if (fail)
            throw std::runtime_error("the analytics database is gone");
        co_return;
    }
    // Drops the duration and goes through track, so a timing is listed, and can fail, like any
    // other event.
    QCoro::Task<> trackTiming(QString name, std::chrono::microseconds, Json props) override {
        co_await track(std::move(name), std::move(props));
    }
    QCoro::Task<> startSession() override { co_return; }
    QCoro::Task<AnalyticsConsent> getConsent() override { co_return AnalyticsConsent::unknown; }
    QCoro::Task<> setConsent(AnalyticsConsent) override { co_return; }
};

// A manifest that reads without error. The load test stores it as it is and also takes one key out
// of it to get one that does not read.
const QByteArray kManifest = R"({"_name":"Ночь","_description":null,"_is_dark":true,"_background_color_mask":false,
"_background_color":"#FF101010","_background_image":null,"_accent_color":"#FF1E88E5","_default":"#FFFFFFFF",
"_caption":"#B3FFFFFF","_link":"#FF82B1FF","_box1_background":"#FF1A1A1A","_box2_background":"#FF242424",
"_color_lecture":"#FF4CAF50","_color_lab":"#FF2196F3","_color_practice":"#FFFF9800","_color_exam":"#FFF44336",
"_color_test":"#FF9C27B0","_color_consult":"#FF00BCD4","_color_kusr":"#FF795548","_color_other":"#FF9E9E9E"})";

// Each call makes a new object, even for the same name. The tests rely on this, since states
// compare manifests by pointer.
ManifestPtr manifestNamed(const QString &name) {
    Json json = Json::parse(kManifest.constData(), kManifest.constData() + kManifest.size());
    json["_name"] = name.toStdString();
    return std::make_shared<const pylo::core::CustomThemeManifest>(pylo::core::CustomThemeManifest::fromJson(json));
}

} // namespace

namespace pylo::hub {
// QCOMPARE finds this overload through the namespace of ThemeState and prints both states when
// they differ. QtTest frees the returned text with delete[], hence qstrdup.
char *toString(const ThemeState &state) { return qstrdup(qPrintable(state.textForm())); }
} // namespace pylo::hub

namespace {
// Members are destroyed in reverse order, so the folder, declared first, goes last, after this
// object has let go of the store and the storage that use files in it.
struct Fixture {
    QTemporaryDir dir;
    std::shared_ptr<SettingsPreferencesStore> preferences;
    std::shared_ptr<LocalStorageImpl> storage;
    std::shared_ptr<RecordingAnalytics> analytics = std::make_shared<RecordingAnalytics>();

    // In a folder of its own, which a test may take away.
    QString preferencesFolder() const { return dir.filePath(QStringLiteral("config")); }
    QString preferencesFile() const { return preferencesFolder() + QStringLiteral("/preferences.json"); }
    void writePreferences(const QByteArray &json) const {
        QVERIFY(QDir().mkpath(preferencesFolder()));
        QFile file(preferencesFile());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(json);
    }
    // Replaces the store with a new one on the same file. Tests that write the file call it again
    // afterwards, so that the bloc reads through a store opened after the write.
    void openStore() { preferences = std::make_shared<SettingsPreferencesStore>(preferencesFile()); }
    // The bloc shares its storage and analytics with the fixture, which lets a test look at the
    // database and the recorded calls from outside the bloc.
    std::shared_ptr<ThemeBloc> bloc(std::shared_ptr<PreferencesStore> store = {}) {
        return ThemeBloc::create(store ? store : preferences, storage, analytics);
    }
};
// Valid between init() and cleanup() alone; it is a new object for each run.
Fixture *f = nullptr;

// Adds the event and waits for its handler's effect on the state, or for nothing to happen.
void addAndSettle(ThemeBloc &bloc, ThemeEvent event) {
    bloc.add(std::move(event));
    // Drains the loop instead of waiting for a signal, because several tests expect no change and
    // would have no signal to wait for.
    pylo::test::drainEvents(20);
}
} // namespace

void TstThemeBloc::init() {
    f = new Fixture;
    QVERIFY(f->dir.isValid());
    // Names the folder for the users' databases but opens none. A test that needs one calls
    // initDatabase itself.
    f->storage = std::make_shared<LocalStorageImpl>(f->dir.filePath(QStringLiteral("users")));
    f->openStore();
}

void TstThemeBloc::cleanup() {
    // The storage is still null if init() stopped at its check of the folder. Otherwise the
    // database is closed before the fixture, and the folder with it, is deleted.
    if (f->storage)
        await(f->storage->closeDatabase());
    delete f;
    f = nullptr;
}

void TstThemeBloc::initialStateFromTheFile_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<ThemeState>("expected");
    // A default-constructed state is what a file without keys must give. The other rows start from
    // a copy of it and set what their file should change.
    ThemeState defaults;
    QTest::newRow("no preferences") << QByteArray("{}") << defaults;

    // Takes values away from the defaults, such as useAmoled false, so that a key the bloc failed
    // to read would show as a difference.
    ThemeState everything = defaults;
    everything.themeMode = ThemeMode::dark;
    everything.isGlassEnabled = true;
    everything.fontScale = 1.2;
    everything.useFloatingBottomBar = false;
    everything.useAmoled = false;
    everything.themePreset = ThemePreset::deepSpace;
    everything.useTimelineSchedule = true;
    everything.mergeTeacherSubgroups = false;
    everything.showFullLessonTypeNames = true;
    QTest::newRow("every key") << QByteArray(R"({"theme_mode":"dark","is_glass_enabled":true,"font_scale":1.2,
        "use_floating_bar":false,"use_amoled":false,"theme_preset":"deepSpace","use_timeline_schedule":true,
        "merge_teacher_subgroups":false,"show_full_lesson_type_names":true})")
                               << everything;
    // Names are matched with their letter case: "Dark" is not "dark" and "ClassicBlue" is no known
    // preset, so both keys fall back to their defaults.
    QTest::newRow("names in other letter case")
        << QByteArray(R"({"theme_mode":"Dark","theme_preset":"ClassicBlue"})") << defaults;
    QTest::newRow("unknown preset") << QByteArray(R"({"theme_preset":"ocean"})") << defaults;
    ThemeState light = defaults;
    light.themeMode = ThemeMode::light;
    light.themePreset = ThemePreset::sakuraDream;
    QTest::newRow("light sakura") << QByteArray(R"({"theme_mode":"light","theme_preset":"sakuraDream"})") << light;
    // Types are not converted: the text "false" does not count as the boolean, nor the number 1 as
    // a mode.
    QTest::newRow("values of the wrong type") << QByteArray(R"({"use_amoled":"false","theme_mode":1})") << defaults;

    auto scaled = [&](double scale) {
        ThemeState s = defaults;
        s.fontScale = scale;
        return s;
    };
    // Both ends belong to the range, so 0.8 and 1.5 are kept. A value outside it is not moved to
    // the nearest end: 0.79 gives the default scale, not 0.8.
    QTest::newRow("scale at the lower end") << QByteArray(R"({"font_scale":0.8})") << scaled(0.8);
    QTest::newRow("scale at the upper end") << QByteArray(R"({"font_scale":1.5})") << scaled(1.5);
    // JSON does not set whole numbers apart, so 1 must read as the double 1.0 and not be refused
    // as the wrong type.
    QTest::newRow("a whole number") << QByteArray(R"({"font_scale":1})") << scaled(1.0);
    QTest::newRow("scale zero") << QByteArray(R"({"font_scale":0})") << defaults;
    QTest::newRow("negative scale") << QByteArray(R"({"font_scale":-1.2})") << defaults;
    QTest::newRow("huge scale") << QByteArray(R"({"font_scale":50.0})") << defaults;
    QTest::newRow("just below the range") << QByteArray(R"({"font_scale":0.79})") << defaults;
    QTest::newRow("scale as text") << QByteArray(R"({"font_scale":"1.3"})") << defaults;
}

void TstThemeBloc::initialStateFromTheFile() {
    QFETCH(QByteArray, file);
    QFETCH(ThemeState, expected);
    f->writePreferences(file);
    // The store from init() was made before this file was written, so a new one is opened for the
    // bloc to read.
    f->openStore();
    auto bloc = f->bloc();
    QCOMPARE(bloc->state(), expected);
    QCOMPARE(bloc->state().isShaderSupported, true);
    // The custom theme is not among the preferences; it comes from the user's database, and none
    // is open here.
    QVERIFY(!bloc->state().customThemeManifest);
}

void TstThemeBloc::aFontScaleThatIsNoFiniteNumberReadsAsOne_data() {
    QTest::addColumn<double>("stored");
    // NaN makes every ordering comparison false, so a range check written as "below 0.8 or above
    // 1.5" would let it through.
    QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity();
    QTest::newRow("minus infinity") << -std::numeric_limits<double>::infinity();
}

void TstThemeBloc::aFontScaleThatIsNoFiniteNumberReadsAsOne() {
    QFETCH(double, stored);
    // JSON has no way to write these numbers, so the value is put into the open store instead of
    // into the file's text.
    f->preferences->setDouble(theme_keys::fontScale, stored);
    auto bloc = f->bloc();
    QCOMPARE(bloc->state().fontScale, 1.0);
    QCOMPARE(bloc->fontScale(), 1.0);
}

// The rows need values that differ from the defaults, because the test expects exactly one state
// change. A row that set a default again would emit nothing and fail.
void TstThemeBloc::preferenceEventsWriteThenEmit_data() {
    QTest::addColumn<ThemeEvent>("event");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("property"); // the view's property that shows the change
    QTest::addColumn<QVariant>("shown");
    QTest::newRow("mode") << ThemeEvent(SetThemeModeEvent{ThemeMode::dark}) << theme_keys::themeMode
                          << QVariant(QStringLiteral("dark")) << QStringLiteral("themeMode")
                          << QVariant(QStringLiteral("dark"));
    // The event writes and shows 2.5 as given. The range checked in initialStateFromTheFile
    // belongs to reading at start, not to this event.
    QTest::newRow("font scale, unbounded") << ThemeEvent(SetFontScaleEvent{2.5}) << theme_keys::fontScale << QVariant(2.5)
                                           << QStringLiteral("fontScale") << QVariant(2.5);
    QTest::newRow("floating bar") << ThemeEvent(ToggleFloatingBarEvent{false}) << theme_keys::useFloatingBar
                                  << QVariant(false) << QStringLiteral("useFloatingBottomBar") << QVariant(false);
    QTest::newRow("amoled") << ThemeEvent(ToggleAmoledEvent{false}) << theme_keys::useAmoled << QVariant(false)
                            << QStringLiteral("useAmoled") << QVariant(false);
    // The preset is stored and shown under its name, not as a number, the same form the file rows
    // above are read from.
    QTest::newRow("preset") << ThemeEvent(SetThemePresetEvent{ThemePreset::sunsetAmber}) << theme_keys::themePreset
                            << QVariant(QStringLiteral("sunsetAmber")) << QStringLiteral("themePreset")
                            << QVariant(QStringLiteral("sunsetAmber"));
    QTest::newRow("timeline") << ThemeEvent(ToggleTimelineScheduleEvent{true}) << theme_keys::useTimelineSchedule
                              << QVariant(true) << QStringLiteral("useTimelineSchedule") << QVariant(true);
    QTest::newRow("merge subgroups") << ThemeEvent(ToggleMergeTeacherSubgroupsEvent{false})
                                     << theme_keys::mergeTeacherSubgroups << QVariant(false)
                                     << QStringLiteral("mergeTeacherSubgroups") << QVariant(false);
    QTest::newRow("full lesson names") << ThemeEvent(ToggleShowFullLessonTypeNamesEvent{true})
                                       << theme_keys::showFullLessonTypeNames << QVariant(true)
                                       << QStringLiteral("showFullLessonTypeNames") << QVariant(true);
}

void TstThemeBloc::preferenceEventsWriteThenEmit() {
    QFETCH(ThemeEvent, event);
    QFETCH(QString, key);
    QFETCH(QVariant, stored);
    QFETCH(QString, property);
    QFETCH(QVariant, shown);
    auto bloc = f->bloc();
    // Connected after the bloc is made, so the count covers the event alone.
    QSignalSpy changes(bloc.get(), &pylo::core::StateHolderBase::stateChanged);
    addAndSettle(*bloc, event);
    QCOMPARE(changes.count(), 1);
    // Read by name through the meta-object, the way a view's binding reaches it, so a missing or
    // misnamed property fails here too.
    QCOMPARE(bloc->property(property.toLatin1().constData()), shown);

    // What a restart reads back: the value reached the file.
    SettingsPreferencesStore reread(f->preferencesFile());
    // The store's getters are typed, so the expected value's type picks the one to call. The
    // comparison is with a filled optional, so a missing key fails as well as a wrong value.
    if (stored.typeId() == QMetaType::Bool)
        QCOMPARE(reread.getBool(key), std::optional<bool>(stored.toBool()));
    else if (stored.typeId() == QMetaType::Double)
        QCOMPARE(reread.getDouble(key), std::optional<double>(stored.toDouble()));
    else
        QCOMPARE(reread.getString(key), std::optional<QString>(stored.toString()));
}

void TstThemeBloc::anEqualValueIsWrittenAgainWithoutANewState() {
    f->writePreferences(R"({"use_amoled":false})");
    f->openStore();
    auto bloc = f->bloc();
    // The key is taken from the store while the bloc's state still says false. Setting false again
    // must bring the key back, although the state has nothing new to emit.
    f->preferences->remove(theme_keys::useAmoled);
    QSignalSpy changes(bloc.get(), &pylo::core::StateHolderBase::stateChanged);
    addAndSettle(*bloc, ToggleAmoledEvent{false});
    QCOMPARE(changes.count(), 0);
    QCOMPARE(f->preferences->getBool(theme_keys::useAmoled), std::optional<bool>(false));
}

// A write that does not reach the file changes nothing: neither what is shown, nor what the store
// answers, nor what the next start reads.
void TstThemeBloc::aFailedWriteKeepsTheState_data() {
    QTest::addColumn<QString>("fault");
    QTest::newRow("its folder is gone") << QStringLiteral("folder");
    QTest::newRow("the disk is full") << QStringLiteral("full");
    QTest::newRow("a read-only file") << QStringLiteral("read-only");
}

// The fault is set up after the bloc has read its state, four events run into it, and the fault is
// then lifted. The state, the open store, the file and a later write are checked in turn.
void TstThemeBloc::aFailedWriteKeepsTheState() {
    QFETCH(QString, fault);
    f->writePreferences(R"({"theme_mode":"light"})");
    f->openStore();
    auto bloc = f->bloc();
    const ThemeState before = bloc->state();
    QCOMPARE(before.themeMode, ThemeMode::light);
    const QString folder = f->preferencesFolder();
    // The folder is moved aside, not deleted, so that the original file can be put back and read
    // at the end.
    const QString aside = folder + QStringLiteral(".aside");
    std::optional<pylo::test::FileSizeLimit> full;
    if (fault == QLatin1String("folder")) {
        // A file where the folder was: no file can be made in it, whoever runs the suite.
        QVERIFY(QDir().rename(folder, aside));
        QFile blocker(folder);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    } else if (fault == QLatin1String("full")) {
        // The limit lasts as long as the object in the optional, which is why that is declared
        // outside this branch and reset after the events.
        full.emplace(0);
        QVERIFY(full->isActive());
    } else {
        if (geteuid() == 0)
            QSKIP("the superuser writes a read-only file all the same");
        QVERIFY(QFile::setPermissions(f->preferencesFile(), QFileDevice::ReadOwner));
    }
    QSignalSpy changes(bloc.get(), &pylo::core::StateHolderBase::stateChanged);
    // The events cover text, number and boolean values. The preset matters twice, as a successful
    // one would also leave a "theme_applied" record.
    addAndSettle(*bloc, SetThemeModeEvent{ThemeMode::dark});
    addAndSettle(*bloc, SetThemePresetEvent{ThemePreset::deepSpace});
    addAndSettle(*bloc, SetFontScaleEvent{1.3});
    addAndSettle(*bloc, ToggleAmoledEvent{false});
    full.reset();
    QCOMPARE(changes.count(), 0);
    QCOMPARE(bloc->state(), before);
    QVERIFY(f->analytics->calls.isEmpty()); // nothing was applied, so nothing is recorded
    // The open store must answer as the file does: "light" as before, and nothing for use_amoled,
    // a key the file never held.
    QCOMPARE(f->preferences->getString(theme_keys::themeMode), std::optional<QString>(QStringLiteral("light")));
    QCOMPARE(f->preferences->getBool(theme_keys::useAmoled), std::nullopt);

    if (fault == QLatin1String("folder")) {
        // The blocking file has to go first, as it holds the name the folder is moved back to.
        QVERIFY(QFile::remove(folder));
        QVERIFY(QDir().rename(aside, folder));
    }
    // Runs after all three faults; it matters for the read-only one, where the last write below
    // could not succeed without it.
    QVERIFY(QFile::setPermissions(f->preferencesFile(), QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    // The next start finds the file as it was, whole.
    SettingsPreferencesStore reread(f->preferencesFile());
    // Only the original key may be there: a preset, scale or amoled key would mean that part of a
    // failed write had reached the file.
    QCOMPARE(reread.keys(), QStringList{theme_keys::themeMode});
    QCOMPARE(ThemeBloc::loadInitialState(reread), before);
    // And a write that can reach it now goes through.
    addAndSettle(*bloc, SetThemeModeEvent{ThemeMode::dark});
    QCOMPARE(bloc->state().themeMode, ThemeMode::dark);
    // A new store on the file shows that the value was written and is not just held in the open
    // store.
    QCOMPARE(SettingsPreferencesStore(f->preferencesFile()).getString(theme_keys::themeMode),
             std::optional<QString>(QStringLiteral("dark")));
}

void TstThemeBloc::applyingAPresetIsRecorded_data() {
    QTest::addColumn<ThemeMode>("mode");
    QTest::addColumn<bool>("recordingFails");
    QTest::addColumn<bool>("isDarkMode");
    QTest::newRow("dark mode") << ThemeMode::dark << false << true;
    // The flag follows the chosen mode, not the look on screen: system mode records false whatever
    // the desktop shows.
    QTest::newRow("system mode is not dark") << ThemeMode::system << false << false;
    QTest::newRow("a failing recording changes nothing") << ThemeMode::light << true << false;
}

void TstThemeBloc::applyingAPresetIsRecorded() {
    QFETCH(ThemeMode, mode);
    QFETCH(bool, recordingFails);
    QFETCH(bool, isDarkMode);
    f->analytics->fail = recordingFails;
    auto bloc = f->bloc();
    // The mode is set first because the record of the preset carries the mode in force at that
    // moment.
    addAndSettle(*bloc, SetThemeModeEvent{mode});
    addAndSettle(*bloc, SetThemePresetEvent{ThemePreset::emeraldForest});
    QCOMPARE(bloc->state().themePreset, ThemePreset::emeraldForest);
    // One call for two events: changing the mode leaves no record. In the failing case the call is
    // still counted, because the recorder notes it before it throws.
    QCOMPARE(f->analytics->calls.size(), 1);
    QCOMPARE(f->analytics->calls[0].name, QStringLiteral("theme_applied"));
    // Comparing the whole dump also catches a property that should not be there.
    QCOMPARE(f->analytics->calls[0].props.dump(),
             Json({{"preset_name", "emeraldForest"}, {"is_dark_mode", isDarkMode}}).dump());
}

void TstThemeBloc::settingAndClearingTheCustomTheme() {
    auto bloc = f->bloc();
    QSignalSpy changes(bloc.get(), &pylo::core::StateHolderBase::stateChanged);
    // An event without a manifest means "clear". With nothing to clear the state is equal to the
    // old one, so nothing is emitted.
    addAndSettle(*bloc, SetCustomThemeManifestEvent{});
    QCOMPARE(changes.count(), 0); // none was set

    const ManifestPtr night = manifestNamed(QStringLiteral("Ночь"));
    addAndSettle(*bloc, SetCustomThemeManifestEvent{night});
    QCOMPARE(bloc->state().customThemeManifest, night);
    QVERIFY(bloc->hasCustomTheme());
    // Another manifest with the same values is another theme: manifests compare by identity.
    addAndSettle(*bloc, SetCustomThemeManifestEvent{manifestNamed(QStringLiteral("Ночь"))});
    // One change for the first manifest and one for its twin. The clearing below makes the third.
    QCOMPARE(changes.count(), 2);

    addAndSettle(*bloc, SetCustomThemeManifestEvent{});
    QVERIFY(!bloc->state().customThemeManifest);
    QCOMPARE(changes.count(), 3);
    // Setting a custom theme writes nothing to the preferences, so the file may not exist at all;
    // if it does, it holds no such key.
    QVERIFY(!QFile::exists(f->preferencesFile()) || !f->preferences->contains(QStringLiteral("custom_theme")));
}

void TstThemeBloc::loadingTheActiveCustomTheme_data() {
    QTest::addColumn<QString>("payload"); // "" : no active row
    QTest::addColumn<bool>("startsWithManifest");
    QTest::addColumn<QString>("expectedName"); // "" : none; "=" : unchanged
    QTest::addColumn<QString>("logged");       // the diagnostic line on the theme channel, "" : none
    const QString unreadable =
        QStringLiteral("PYLO_HUB_THEME: The active custom theme cannot be read; keeping the current theme:");
    QTest::newRow("an active theme") << QString::fromUtf8(kManifest) << false << QStringLiteral("Ночь") << QString();
    // An open database with no active row is an answer, not a failure, so the theme left from
    // before is cleared and nothing is logged.
    QTest::newRow("no active theme clears the previous user's") << QString() << true << QString() << QString();
    QTest::newRow("text that is no JSON") << QStringLiteral("{not json") << true << QStringLiteral("=") << unreadable;
    QTest::newRow("JSON that is no object") << QStringLiteral("[1,2]") << true << QStringLiteral("=") << unreadable;
    // Complete except for one key, so the refusal can come from nothing but the missing flag.
    Json withoutFlag = Json::parse(kManifest.constData(), kManifest.constData() + kManifest.size());
    withoutFlag.erase("_is_dark");
    QTest::newRow("a manifest without _is_dark")
        << QString::fromStdString(withoutFlag.dump()) << true << QStringLiteral("=") << unreadable;
    // A row written by anything but the editor may nest without end; parsing it must not
    // exhaust the stack.
    const int depth = 200000;
    // The brackets balance, 200000 opened and 200000 closed, so no syntax error ends the parsing
    // early and the reader has to cope with the depth itself.
    QTest::newRow("a hostile nesting") << QStringLiteral("{\"_name\":") + QString(depth, QLatin1Char('[')) +
                                              QString(depth, QLatin1Char(']')) + QLatin1Char('}')
                                       << true << QStringLiteral("=") << unreadable;
}

void TstThemeBloc::loadingTheActiveCustomTheme() {
    QFETCH(QString, payload);
    QFETCH(bool, startsWithManifest);
    QFETCH(QString, expectedName);
    QFETCH(QString, logged);
    f->storage->initDatabase(QStringLiteral("42"));
    CustomThemesDao &dao = f->storage->db()->customThemesDao();
    // An inactive row is there in every case, with a payload that lacks all the manifest's keys.
    // If the load picked it by mistake, the case without an active theme would log a line.
    await(dao.insertTheme(CustomThemesCompanion{std::nullopt, QStringLiteral("{}"), false}));
    if (!payload.isEmpty())
        await(dao.insertTheme(CustomThemesCompanion{std::nullopt, payload, true}));

    // The database answers in order: once a later query returned, the holder's has too.
    auto settle = [&] {
        await(dao.getAllThemes());
        pylo::test::drainEvents(20);
    };
    auto bloc = f->bloc();
    settle(); // the constructor's own load
    const ManifestPtr previous = manifestNamed(QStringLiteral("прежняя"));
    // Set after the constructor's load has finished; a load still under way could replace this
    // manifest and spoil the "unchanged" cases.
    if (startsWithManifest)
        addAndSettle(*bloc, SetCustomThemeManifestEvent{previous});

    // Capturing starts here because the constructor's load has already met the same payload. One
    // line is expected, for the event below alone.
    pylo::test::LogCapture log;
    bloc->add(LoadActiveCustomThemeEvent{});
    settle();
    if (logged.isEmpty())
        QVERIFY2(!log.contains(QStringLiteral("PYLO_HUB_THEME")), qPrintable(log.all()));
    else
        QCOMPARE(log.count(logged), 1);
    const ManifestPtr now = bloc->state().customThemeManifest;
    if (expectedName == QStringLiteral("=")) {
        // Compares pointers, so the very same object must still be in force, not a copy with equal
        // values.
        QCOMPARE(now, previous);
    } else if (expectedName.isEmpty()) {
        QVERIFY(!now);
    } else {
        // Stops the test before a null manifest is dereferenced on the next lines.
        QVERIFY(now);
        QCOMPARE(now->name, expectedName);
        QCOMPARE(now->isDark, true);
    }
}

// init() opens no database and this test does not call initDatabase, so there is nobody whose
// active theme could be asked for. Unlike a database without an active row, which clears the
// theme, this case keeps it.
void TstThemeBloc::withoutAnOpenDatabaseNothingChanges() {
    auto bloc = f->bloc();
    const ManifestPtr kept = manifestNamed(QStringLiteral("оставшаяся"));
    addAndSettle(*bloc, SetCustomThemeManifestEvent{kept});
    // Connected after the manifest is set, so that change is not counted and the load event must
    // add none.
    QSignalSpy changes(bloc.get(), &pylo::core::StateHolderBase::stateChanged);
    addAndSettle(*bloc, LoadActiveCustomThemeEvent{});
    QTest::qWait(20);
    QCOMPARE(changes.count(), 0);
    QCOMPARE(bloc->state().customThemeManifest, kept);
}

// The bloc is read through properties and signals without any window, so a QCoreApplication is
// enough.
QTEST_GUILESS_MAIN(TstThemeBloc)
#include "tst_theme_bloc.moc"
