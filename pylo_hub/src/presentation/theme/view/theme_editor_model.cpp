/*
 * Holds the form state of a theme editor: loads a stored theme or starts a new one, takes edits,
 * uploads a background picture and saves the result. Edits change m_values and announce it through
 * valuesChanged(), and EditorValues converts between that form and the stored manifest. The load,
 * save and upload coroutines can outlive the model, so they carry a QPointer and copies of their
 * dependencies and check the pointer after waiting. Saving is refused until load() has finished,
 * because m_loading starts out true.
 */
#include "presentation/theme/view/theme_editor_model.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLoggingCategory>

#include "core/analytics/analytics_events.h"
#include "core/analytics/usage_recording.h"
#include "data/datasources/local/app_database.h"
#include "data/datasources/local/custom_themes_dao.h"
#include "data/datasources/local/local_storage_contract.h"
#include "platform/log_channels.h"
#include "utils/detach.h"

namespace pylo::hub {

const QLoggingCategory &themeEditorLog() { return core::logChannel(QStringLiteral("PYLO_HUB_THEME_EDITOR")); }

namespace {

// Pictures larger than this are no background a theme needs, and would only be slow to send.
constexpr qint64 kMaxImageBytes = qint64{20} * 1024 * 1024;

} // namespace

// The position in this table is the index into EditorValues::colors and kFields as well, so a slot
// moved or added here must be moved or added there too. Colours are 0xAARRGGBB.
const std::array<EditorColorSlot, 15> kEditorColorSlots = {{
    {"_background_color", "Цвет фона", "Цвет фона", 0xFFFFFFFF, 0xFF0E0E12},
    {"_accent_color", "Акцент", "Акцент", 0xFF0056C6, 0xFF4C9AFF},
    {"_default", "Основной текст", "Основной текст", 0xFF000000, 0xFFE3E2E6},
    {"_caption", "Вторичный текст", "Вторичный текст", 0xFF757575, 0xFF9E9EA3},
    {"_link", "Ссылки", "Ссылки", 0xFF0056C6, 0xFF4C9AFF},
    {"_box1_background", "Фон карточек (Box 1)", "Фон Box 1", 0xFFF5F5F5, 0xFF16161A},
    {"_box2_background", "Фон полей (Box 2)", "Фон Box 2", 0xFFEEEEEE, 0xFF222228},
    {"_color_lecture", "Лекция", "Лекция", 0xFF4CAF50, 0xFF1E88E5},
    {"_color_lab", "Лабораторная", "Лабораторная", 0xFF2196F3, 0xFFFB8C00},
    {"_color_practice", "Практика", "Практика", 0xFFFF9800, 0xFF43A047},
    {"_color_exam", "Экзамен", "Экзамен", 0xFFF44336, 0xFFE53935},
    {"_color_test", "Зачёт", "Зачёт", 0xFF9C27B0, 0xFFF4511E},
    {"_color_consult", "Консультация", "Консультация", 0xFF00BCD4, 0xFF8E24AA},
    {"_color_kusr", "КУСР", "КУСР", 0xFF8BC34A, 0xFF26A69A},
    {"_color_other", "Другое", "Другое", 0xFF9E9E9E, 0xFF757575},
}};

namespace {

// The manifest's colour fields in the order of kEditorColorSlots.
constexpr std::array<core::Argb core::CustomThemeManifest::*, 15> kFields = {
    &core::CustomThemeManifest::backgroundColor, &core::CustomThemeManifest::accentColor,
    &core::CustomThemeManifest::defaultColor,    &core::CustomThemeManifest::captionColor,
    &core::CustomThemeManifest::linkColor,       &core::CustomThemeManifest::box1Background,
    &core::CustomThemeManifest::box2Background,  &core::CustomThemeManifest::colorLecture,
    &core::CustomThemeManifest::colorLab,        &core::CustomThemeManifest::colorPractice,
    &core::CustomThemeManifest::colorExam,       &core::CustomThemeManifest::colorTest,
    &core::CustomThemeManifest::colorConsult,    &core::CustomThemeManifest::colorKusr,
    &core::CustomThemeManifest::colorOther,
};

// Gives the index shared by the slot table and the colour array, or -1 for an unknown key, which
// callers must check before indexing.
int slotOf(const QString &key) {
    for (size_t i = 0; i < kEditorColorSlots.size(); ++i)
        if (key == QLatin1String(kEditorColorSlots[i].key))
            return int(i);
    return -1;
}

// A single differing colour, alpha included, makes the answer false.
bool allEqual(const std::array<core::Argb, 15> &colors, bool dark) {
    for (size_t i = 0; i < colors.size(); ++i)
        if (colors[i].value != (dark ? kEditorColorSlots[i].dark : kEditorColorSlots[i].light))
            return false;
    return true;
}

void setAll(std::array<core::Argb, 15> &colors, bool dark) {
    for (size_t i = 0; i < colors.size(); ++i)
        colors[i] = core::Argb{dark ? kEditorColorSlots[i].dark : kEditorColorSlots[i].light};
}

} // namespace

// Leaves isDark at its false default, which agrees with the light colours set here;
// switchDarkMode() relies on the flag and the defaults matching.
EditorValues EditorValues::lightDefaults() {
    EditorValues v;
    setAll(v.colors, false);
    return v;
}

EditorValues EditorValues::fromManifest(const core::CustomThemeManifest &m) {
    EditorValues v;
    v.name = m.name;
    v.description = m.description.value_or(QString());
    v.isDark = m.isDark;
    v.mask = m.backgroundColorMask;
    v.backgroundImage = m.backgroundImage;
    // Copies through member pointers, so slot i receives the field named at kFields[i]; manifest()
    // walks the same table the other way.
    for (size_t i = 0; i < kFields.size(); ++i)
        v.colors[i] = m.*kFields[i];
    return v;
}

core::CustomThemeManifest EditorValues::manifest() const {
    core::CustomThemeManifest m;
    // Trimming happens on copies: the form keeps the text as typed, including spaces still being
    // typed at its end.
    const QString trimmedName = name.trimmed();
    m.name = trimmedName.isEmpty() ? QStringLiteral("Без названия") : trimmedName;
    const QString trimmedDescription = description.trimmed();
    if (!trimmedDescription.isEmpty())
        m.description = trimmedDescription;
    m.isDark = isDark;
    m.backgroundColorMask = mask;
    if (backgroundImage && !backgroundImage->isEmpty())
        m.backgroundImage = backgroundImage;
    for (size_t i = 0; i < kFields.size(); ++i)
        m.*kFields[i] = colors[i];
    return m;
}

void EditorValues::switchDarkMode(bool dark) {
    if (dark == isDark)
        return;
    // With untouched light values, switching to dark turns the accent from 0xFF0056C6 into
    // 0xFF4C9AFF along with the other colours. If just one colour was edited, neither comparison
    // holds and only the flag changes.
    if (dark && allEqual(colors, false))
        setAll(colors, true);
    else if (!dark && allEqual(colors, true))
        setAll(colors, false);
    isDark = dark;
}

QString joinUploadUrl(const QUrl &serviceBase, const QString &answer) {
    if (answer.startsWith(QLatin1String("http")))
        return answer;
    // Only the host and port of the service address are used; its path is dropped and the scheme
    // is https. A base with port 8443 and path /api, given the answer //img/a.png, yields that
    // host with :8443/img/a.png.
    QUrl origin;
    origin.setScheme(QStringLiteral("https"));
    origin.setHost(serviceBase.host());
    // A base without an explicit port reports -1, which QUrl also takes as no port, so none is
    // written.
    origin.setPort(serviceBase.port());
    QString base = origin.toString();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    QString path = answer;
    while (path.startsWith(QLatin1Char('/')))
        path.remove(0, 1);
    return base + QLatin1Char('/') + path;
}

// Starts from the light defaults so that the page has complete values to show before load() runs.
// Opening is recorded at once, marked as an edit when a theme id was given.
ThemeEditorModel::ThemeEditorModel(Dependencies dependencies, std::optional<qint64> themeId, QObject *parent)
    : QObject(parent), m_deps(std::move(dependencies)), m_themeId(themeId), m_values(EditorValues::lightDefaults()) {
    core::Json props = core::Json::object();
    props[analytics::prop::isEdit] = m_themeId.has_value();
    recordUsageNow(analytics::event::themeEditorOpened, std::move(props));
}

ThemeEditorModel::~ThemeEditorModel() = default;

void ThemeEditorModel::setLoading(bool v) {
    // The signal follows a real change only, and the field is set first so that listeners read the
    // new value. The other setters below keep the same rule.
    if (v != m_loading) {
        m_loading = v;
        emit loadingChanged();
    }
}
void ThemeEditorModel::setUploading(bool v) {
    if (v != m_uploading) {
        m_uploading = v;
        emit uploadingChanged();
    }
}
void ThemeEditorModel::setSaving(bool v) {
    if (v != m_saving) {
        m_saving = v;
        emit savingChanged();
    }
}
void ThemeEditorModel::setNameError(const QString &text) {
    if (text != m_nameError) {
        m_nameError = text;
        emit nameErrorChanged();
    }
}

QVariantList ThemeEditorModel::colorRows() const {
    QVariantList rows;
    for (size_t i = 0; i < kEditorColorSlots.size(); ++i) {
        const core::Argb c = m_values.colors[i];
        // The hex text leaves out alpha while the color entry keeps it: 0xFF0056C6 masked with
        // 0xFFFFFF is 0x0056C6, padded to six digits as #0056C6. Without the padding its leading
        // zeros would be lost.
        rows.append(QVariantMap{
            {QStringLiteral("key"), QString::fromLatin1(kEditorColorSlots[i].key)},
            {QStringLiteral("label"), QString::fromUtf8(kEditorColorSlots[i].label)},
            {QStringLiteral("dialogTitle"), QString::fromUtf8(kEditorColorSlots[i].dialogTitle)},
            {QStringLiteral("color"), QColor::fromRgba(c.value)},
            {QStringLiteral("hex"), QStringLiteral("#%1").arg(c.value & 0xFFFFFF, 6, 16, QLatin1Char('0')).toUpper()}});
    }
    return rows;
}

void ThemeEditorModel::setName(const QString &name) {
    if (name == m_values.name)
        return;
    m_values.name = name;
    // A usable name clears the complaint while typing. A blank one raises none here; saveNow()
    // does that.
    if (!name.trimmed().isEmpty())
        setNameError(QString());
    emit valuesChanged();
}

void ThemeEditorModel::setDescription(const QString &description) {
    if (description == m_values.description)
        return;
    m_values.description = description;
    emit valuesChanged();
}

void ThemeEditorModel::setMask(bool mask) {
    if (mask == m_values.mask)
        return;
    m_values.mask = mask;
    emit valuesChanged();
}

void ThemeEditorModel::setDarkMode(bool dark) {
    if (dark == m_values.isDark)
        return;
    // May replace the colours as well as the flag, which is why the single signal below covers all
    // values.
    m_values.switchDarkMode(dark);
    emit valuesChanged();
}

void ThemeEditorModel::setColor(const QString &key, const QColor &color) {
    const int i = slotOf(key);
    // An unknown key or an invalid QColor is ignored without a signal, leaving the old colour in
    // place.
    if (i < 0 || !color.isValid())
        return;
    const core::Argb next{color.rgba()};
    if (m_values.colors[size_t(i)] == next)
        return;
    m_values.colors[size_t(i)] = next;
    emit valuesChanged();
}

QColor ThemeEditorModel::colorOf(const QString &key) const {
    const int i = slotOf(key);
    return i < 0 ? QColor() : QColor::fromRgba(m_values.colors[size_t(i)].value);
}

void ThemeEditorModel::clearImage() {
    if (!m_values.backgroundImage)
        return;
    m_values.backgroundImage.reset();
    emit valuesChanged();
}

QCoro::Task<> ThemeEditorModel::load() {
    // The lambda captures nothing and takes what it needs as parameters: those are copied into the
    // coroutine's frame, while captures would die with the lambda object as soon as load()
    // returns.
    const auto run = [](QPointer<ThemeEditorModel> self, std::shared_ptr<LocalStorageContract> storage,
                        std::optional<qint64> id) -> QCoro::Task<> {
        // A theme without an id is a new one. QCoro tasks start running at once and nothing has
        // been awaited yet, so self needs no check in this branch.
        if (!id) {
            self->m_values.name = QStringLiteral("Новая тема");
            self->m_values.description.clear();
            emit self->valuesChanged();
            self->setLoading(false);
            co_return;
        }
        // Stays empty both when no row has this id and when reading or parsing throws, so the two
        // cases share the fallback below.
        std::optional<EditorValues> loaded;
        try {
            // Held in a local so that the database outlives the wait for the row.
            const std::shared_ptr<AppDatabase> db = storage->db();
            const std::optional<CustomTheme> row = co_await db->customThemesDao().getThemeById(*id);
            if (row)
                loaded = EditorValues::fromManifest(core::CustomThemeManifest::fromText(row->jsonPayload.toStdString()));
        } catch (...) {
            qCWarning(themeEditorLog()).noquote()
                << QStringLiteral("Failed to load theme: ") + core::textFormOf(std::current_exception());
        }
        // The model may have been destroyed while the row was being read.
        if (!self)
            co_return;
        if (loaded) {
            self->m_values = std::move(*loaded);
            emit self->valuesChanged();
        } else {
            // Nothing to edit: empty texts over the light defaults.
            self->m_values.name.clear();
            self->m_values.description.clear();
            emit self->valuesChanged();
        }
        // Comes after the values are in place, so a listener to loadingChanged() finds the loaded
        // theme, and saving is refused up to this point.
        self->setLoading(false);
    };
    return run(QPointer<ThemeEditorModel>(this), m_deps.storage, m_themeId);
}

void ThemeEditorModel::save() { core::detach(saveNow(), themeEditorLog()); }

QCoro::Task<bool> ThemeEditorModel::saveNow() {
    // These refusals return false without any signal; a blank name also returns false but sets the
    // name error.
    if (m_saving || m_loading || m_saved)
        co_return false;
    if (m_values.name.trimmed().isEmpty()) {
        setNameError(kNameRequired);
        co_return false;
    }
    setNameError(QString());
    setSaving(true);
    // Everything needed after the wait is copied beforehand, since members may be gone by then.
    // The manifest is a snapshot too: edits made while the save runs are not part of it.
    const QPointer<ThemeEditorModel> self(this);
    const std::shared_ptr<CustomThemesCubit> cubit = m_deps.customThemes;
    const core::CustomThemeManifest manifest = m_values.manifest();
    const std::optional<qint64> id = m_themeId;
    const bool stored = co_await cubit->saveTheme(manifest, id);
    if (!self)
        co_return stored;
    self->setSaving(false);
    // A failed save leaves m_saved false, so the user can try again; a successful one blocks
    // further saves by this model.
    self->m_saved = stored;
    if (stored)
        emit self->saved();
    else
        emit self->saveFailed(cubit->state().errorMessage.value_or(CustomThemesCubit::kSaveFailed));
    co_return stored;
}

void ThemeEditorModel::uploadFrom(const QUrl &fileUrl) { core::detach(upload(fileUrl), themeEditorLog()); }

// The URL is taken by value because uploadFrom() passes on a reference that may not last until the
// coroutine resumes.
QCoro::Task<> ThemeEditorModel::upload(QUrl fileUrl) {
    // A second pick is dropped without a message while an upload runs.
    if (!fileUrl.isLocalFile() || m_uploading)
        co_return;
    const QString path = fileUrl.toLocalFile();
    if (path.isEmpty())
        co_return;
    const QPointer<ThemeEditorModel> self(this);
    const std::shared_ptr<ThemesRepository> repository = m_deps.themesRepository;
    const QUrl base = m_deps.themesBase;
    setUploading(true);
    QString outcome;
    // Set only when the service accepted the picture; its presence later decides both whether the
    // background changes and whether the message is good news.
    std::optional<QString> url;
    try {
        // A regular file only (a pipe or a device would never end), and never more of it than
        // the limit: it may grow while it is read.
        if (!QFileInfo(path).isFile())
            throw core::SocketError(QStringLiteral("%1 is not a regular file").arg(path));
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw core::SocketError(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
        // Asking for one byte over the limit tells a full file from an oversized one: 20971520
        // bytes pass, while a result of 20971521 is rejected.
        const QByteArray bytes = file.read(kMaxImageBytes + 1);
        if (bytes.size() > kMaxImageBytes)
            throw core::SocketError(QStringLiteral("%1 is too large").arg(path));
        // Judged by the bytes read, as the picture loader judges what it is given.
        QBuffer read;
        // Detection works on the content, so a text file renamed to .png should end as not an
        // image and is never sent.
        read.setData(bytes);
        read.open(QIODevice::ReadOnly);
        if (QImageReader::imageFormat(&read).isEmpty()) {
            outcome = kNotAnImage;
        } else {
            // Only the file name goes along, not the directory it lies in.
            const core::Result<QString> answer = co_await repository->uploadImage(QFileInfo(path).fileName(), bytes);
            // A refusal returned by the repository shows its own message, whereas anything thrown
            // shows the general text set in the catch block.
            if (answer.isLeft()) {
                outcome = answer.leftValue().message();
            } else {
                url = joinUploadUrl(base, answer.rightValue());
                outcome = kUploaded;
            }
        }
    } catch (...) {
        // Errors thrown above for an unreadable or oversized file land here as well: the details,
        // path included, go to the log and the user gets the general text.
        qCWarning(themeEditorLog()).noquote()
            << QStringLiteral("Image upload failed: ") + core::textFormOf(std::current_exception());
        outcome = kUploadFailed;
    }
    // The model may have been destroyed during the upload; the uploaded address is then dropped.
    if (!self)
        co_return;
    if (url) {
        self->m_values.backgroundImage = *url;
        emit self->valuesChanged();
    }
    // Cleared before the message goes out, so a listener reacting to it can start another upload.
    // This line is reached after failures too, which keeps the form from staying busy.
    self->setUploading(false);
    emit self->message(outcome, url.has_value());
}

} // namespace pylo::hub
