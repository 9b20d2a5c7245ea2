#pragma once

#include <memory>
#include <optional>

#include <QtQmlIntegration>
#include <qcoro/qcorotask.h>

#include "data/datasources/local/local_storage_contract.h"
#include "presentation/theme/bloc/custom_themes_model.h"
#include "presentation/theme/bloc/custom_themes_state.h"
#include "presentation/theme/bloc/theme_bloc.h"
#include "state/cubit.h"
#include "theme/custom_theme_manifest.h"

namespace pylo::hub {

// The signed-in user's custom themes: the one holder that changes the custom themes table, and
// the only one that tells the interface preferences holder which custom theme is in force.
// No operation throws: what goes wrong ends in `errorMessage`, in words for the user.
class CustomThemesCubit : public PYLO_STATE_HOLDER(core::Cubit<CustomThemesState>) {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Each custom themes page gets its own from the composition root")
    // One row per stored theme, in table order, kept across states (CustomThemesModel).
    Q_PROPERTY(pylo::hub::CustomThemesModel *themes READ themesModel CONSTANT)
    Q_PROPERTY(int themeCount READ themeCount NOTIFY stateChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(QString errorMessage READ errorText NOTIFY stateChanged)
    // The header line under the title: an invitation, or the count with its word.
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY stateChanged)

public:
    CustomThemesCubit(std::shared_ptr<LocalStorageContract> storage, std::shared_ptr<ThemeBloc> themeBloc);

    // Reads every custom theme of the signed-in user; the registration starts it right after construction.
    QCoro::Task<> loadThemes();
    // Makes the row the active theme and applies it. A stored payload that does not read as a
    // manifest changes nothing and says so.
    QCoro::Task<> applyTheme(CustomTheme row);
    // Clears the active theme; the preset colours apply again.
    QCoro::Task<> unapplyTheme();
    // Deletes the row; when it was the active one the preset colours apply again once it is gone.
    QCoro::Task<> deleteTheme(qint64 id);
    // Without `id` stores a new inactive theme; with one replaces that theme's manifest (and
    // applies it again when it is the active one). Answers whether a row was stored.
    QCoro::Task<bool> saveTheme(core::CustomThemeManifest manifest, std::optional<qint64> id = std::nullopt);

    // For views; none of them is awaited.
    Q_INVOKABLE void reload();
    // Applies the theme of that id, or takes it back when it is the active one.
    Q_INVOKABLE void toggleTheme(qint64 id);
    Q_INVOKABLE void removeTheme(qint64 id);

    CustomThemesModel *themesModel() const { return m_model.get(); }
    int themeCount() const { return int(state().themes.size()); }
    bool loading() const { return state().isLoading; }
    QString errorText() const { return state().errorMessage.value_or(QString()); }
    QString subtitle() const;

    // "тема", "темы" or "тем" for a count, by the Russian rules.
    static QString themeCountWord(qint64 n);

    static inline const QString kNoDatabase = QStringLiteral("Войдите в аккаунт, чтобы работать со своими темами");
    static inline const QString kUnreadable = QStringLiteral("Тема повреждена: её данные не читаются, она не применена");
    static inline const QString kLoadFailed = QStringLiteral("Не удалось загрузить темы");
    static inline const QString kApplyFailed = QStringLiteral("Не удалось применить тему");
    static inline const QString kUnapplyFailed = QStringLiteral("Не удалось отключить тему");
    static inline const QString kDeleteFailed = QStringLiteral("Не удалось удалить тему");
    static inline const QString kSaveFailed = QStringLiteral("Не удалось сохранить тему");
    static inline const QString kSaveMissing = QStringLiteral("Тема не найдена: возможно, она уже удалена");

private:
    void fail(const QString &message, const std::exception_ptr &error);

    std::shared_ptr<LocalStorageContract> m_storage;
    std::shared_ptr<ThemeBloc> m_themeBloc;
    std::unique_ptr<CustomThemesModel> m_model;
};

} // namespace pylo::hub
