#pragma once

#include <array>
#include <memory>
#include <optional>

#include <QColor>
#include <QLoggingCategory>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariantList>
#include <QtQmlIntegration>

#include "domain/repositories/themes_repository.h"
#include "presentation/theme/bloc/custom_themes_cubit.h"
#include "presentation/theme/utils/manifest_preview.h"
#include "theme/custom_theme_manifest.h"

namespace pylo::hub {

// "PYLO_HUB_THEME_EDITOR": the theme editor, and the recipe that starts its loading.
const QLoggingCategory &themeEditorLog();

class LocalStorageContract;

// The fifteen colours of the editor's form, in manifest order, with their two sets of defaults.
struct EditorColorSlot {
    const char *key;
    const char *label;
    const char *dialogTitle;
    quint32 light;
    quint32 dark;
};
extern const std::array<EditorColorSlot, 15> kEditorColorSlots;

// The working values of one theme being made or edited.
struct EditorValues {
    QString name;
    QString description;
    bool isDark = false;
    bool mask = true;
    std::optional<QString> backgroundImage;
    std::array<core::Argb, 15> colors{};

    static EditorValues lightDefaults();
    static EditorValues fromManifest(const core::CustomThemeManifest &manifest);
    // The manifest the values make: the name trimmed ("Без названия" when blank), a blank
    // description and an empty image absent.
    core::CustomThemeManifest manifest() const;
    // Switching to a mode swaps all fifteen colours to its defaults only while all of them are
    // still the other mode's defaults; colours the user chose are never overwritten.
    void switchDarkMode(bool dark);
};

// A stored image's address: an answer starting with "http" as it is, anything else joined to
// the themes service's address with exactly one "/".
QString joinUploadUrl(const QUrl &serviceBase, const QString &answer);

// The theme editor's state for its page: loads the theme of `themeId`, keeps the working values,
// uploads a background picture and saves through its own custom themes holder. A save that
// stored nothing keeps the editor open and says why; a second save is refused while one runs.
class ThemeEditorModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The theme editor's page gets its model from the composition root")
    Q_PROPERTY(bool isEdit READ isEdit CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(bool uploading READ uploading NOTIFY uploadingChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY valuesChanged)
    Q_PROPERTY(QString description READ description WRITE setDescription NOTIFY valuesChanged)
    Q_PROPERTY(bool isDark READ isDark NOTIFY valuesChanged)
    Q_PROPERTY(bool mask READ mask WRITE setMask NOTIFY valuesChanged)
    Q_PROPERTY(QString backgroundImage READ backgroundImage NOTIFY valuesChanged)
    // One map per colour row: key, label, dialogTitle, color, hex ("#RRGGBB").
    Q_PROPERTY(QVariantList colorRows READ colorRows NOTIFY valuesChanged)
    Q_PROPERTY(pylo::hub::ManifestPreview preview READ preview NOTIFY valuesChanged)
    Q_PROPERTY(QString nameError READ nameError NOTIFY nameErrorChanged)

public:
    struct Dependencies {
        std::shared_ptr<CustomThemesCubit> customThemes;
        std::shared_ptr<ThemesRepository> themesRepository;
        std::shared_ptr<LocalStorageContract> storage;
        QUrl themesBase;
    };

    ThemeEditorModel(Dependencies dependencies, std::optional<qint64> themeId, QObject *parent = nullptr);
    ~ThemeEditorModel() override;

    bool isEdit() const { return m_themeId.has_value(); }
    bool loading() const { return m_loading; }
    bool uploading() const { return m_uploading; }
    bool saving() const { return m_saving; }
    QString name() const { return m_values.name; }
    QString description() const { return m_values.description; }
    bool isDark() const { return m_values.isDark; }
    bool mask() const { return m_values.mask; }
    QString backgroundImage() const { return m_values.backgroundImage.value_or(QString()); }
    QVariantList colorRows() const;
    ManifestPreview preview() const { return ManifestPreview(m_values.manifest()); }
    QString nameError() const { return m_nameError; }
    const EditorValues &values() const { return m_values; }

    void setName(const QString &name);
    void setDescription(const QString &description);
    void setMask(bool mask);
    Q_INVOKABLE void setDarkMode(bool dark);
    Q_INVOKABLE void setColor(const QString &key, const QColor &color);
    Q_INVOKABLE QColor colorOf(const QString &key) const;
    Q_INVOKABLE void clearImage();
    // Ends with saved(), or saveFailed() with words for the user.
    Q_INVOKABLE void save();
    // The picked file: a URL that is no file on disk does nothing; the outcome is told by message().
    Q_INVOKABLE void uploadFrom(const QUrl &fileUrl);

    // The load the page starts when it opens (also awaitable by tests).
    QCoro::Task<> load();
    QCoro::Task<bool> saveNow();
    QCoro::Task<> upload(QUrl fileUrl);

    static inline const QString kNameRequired = QStringLiteral("Введите название");
    static inline const QString kUploaded = QStringLiteral("Изображение загружено");
    static inline const QString kUploadFailed = QStringLiteral("Ошибка загрузки изображения");
    static inline const QString kNotAnImage = QStringLiteral("Файл не является изображением");

signals:
    void loadingChanged();
    void uploadingChanged();
    void savingChanged();
    void valuesChanged();
    void nameErrorChanged();
    void saved();
    void saveFailed(const QString &message);
    // A short message for a snack bar; ok for good news.
    void message(const QString &text, bool ok);

private:
    void setLoading(bool v);
    void setUploading(bool v);
    void setSaving(bool v);
    void setNameError(const QString &text);

    Dependencies m_deps;
    std::optional<qint64> m_themeId;
    EditorValues m_values;
    bool m_loading = true;
    bool m_uploading = false;
    bool m_saving = false;
    // Saved: the page is closing, and a late second click must not store the theme again.
    bool m_saved = false;
    QString m_nameError;
};

} // namespace pylo::hub
