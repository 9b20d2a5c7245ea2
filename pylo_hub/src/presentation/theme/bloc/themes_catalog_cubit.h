#pragma once

#include <memory>

#include <QStringList>
#include <QtQmlIntegration>
#include <qcoro/qcorotask.h>

#include "domain/repositories/themes_repository.h"
#include "presentation/theme/bloc/catalog_themes_model.h"
#include "presentation/theme/bloc/custom_themes_cubit.h"
#include "presentation/theme/bloc/themes_catalog_state.h"
#include "presentation/theme/utils/manifest_preview.h"
#include "state/cubit.h"

namespace pylo::hub {

// The shared themes catalog: its pages, search and category, likes and installs. Installed
// themes become local custom themes through the catalog's own custom themes holder, which it
// never shows or closes.
//
// Each load belongs to the search and category in force when it was asked for: an answer that
// arrives after they changed (or after a newer first page was asked for) is dropped, so a list
// never mixes two filters.
class ThemesCatalogCubit : public PYLO_STATE_HOLDER(core::Cubit<ThemesCatalogState>) {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Each themes catalog page gets its own from the composition root")
    Q_PROPERTY(pylo::hub::CatalogThemesModel *themes READ themesModel CONSTANT)
    Q_PROPERTY(int themeCount READ themeCount NOTIFY stateChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(bool loadingMore READ loadingMore NOTIFY stateChanged)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY stateChanged)
    Q_PROPERTY(QString errorMessage READ errorText NOTIFY stateChanged)
    Q_PROPERTY(QString search READ search NOTIFY stateChanged)
    Q_PROPERTY(QString category READ category NOTIFY stateChanged)
    // The distinct non-empty categories of the themes held, in code-unit order.
    Q_PROPERTY(QStringList categories READ categories NOTIFY stateChanged)
    // What the search field holds now, submitted or not; the page keeps it up to date.
    Q_PROPERTY(QString fieldText READ fieldText WRITE setFieldText NOTIFY fieldTextChanged)
    // contentKind(fieldText), followed by the page.
    Q_PROPERTY(ViewKind viewKind READ viewKind NOTIFY viewKindChanged)

public:
    enum class ViewKind { Skeleton, Error, EmptyFiltered, Empty, List };
    Q_ENUM(ViewKind)

    static constexpr int kPageSize = 20;
    static inline const QString kNoThemeData = QStringLiteral("В теме отсутствуют данные (themeData)");
    // What the user reads about a theme whose data do not read; the reader's own (English) words
    // go to the log.
    static inline const QString kUnreadableTheme =
        QStringLiteral("Ошибка установки темы: данные темы повреждены или имеют неизвестный формат");
    static inline const QString kInstalled = QStringLiteral("Тема установлена");
    static inline const QString kNotStored = QStringLiteral("Не удалось сохранить тему на этом компьютере");

    ThemesCatalogCubit(std::shared_ptr<ThemesRepository> repository, std::shared_ptr<CustomThemesCubit> customThemes);

    // Loads the first catalog page; the registration starts it right after construction.
    QCoro::Task<> loadInitial();
    QCoro::Task<> loadMore();
    QCoro::Task<> setSearch(QString query);
    QCoro::Task<> setCategory(QString category);
    QCoro::Task<> likeTheme(qint64 id);
    // Reads the theme's data as a manifest, then tells the service and stores the theme as a
    // new local custom theme. Answers whether a row was stored.
    QCoro::Task<bool> installTheme(CatalogTheme theme);
    // The empty search (waited for), then the empty category.
    QCoro::Task<> resetFilters();

    // Its own, made by the registration for this catalog.
    const std::shared_ptr<CustomThemesCubit> &customThemes() const { return m_customThemes; }

    // For views; none of them is awaited.
    Q_INVOKABLE void retry();
    Q_INVOKABLE void requestMore();
    Q_INVOKABLE void submitSearch(const QString &text);
    Q_INVOKABLE void selectCategory(const QString &category);
    Q_INVOKABLE void toggleLike(qint64 id);
    // Ends with installFinished.
    Q_INVOKABLE void install(qint64 id);
    Q_INVOKABLE void clearFilters();
    // The screen was first shown.
    Q_INVOKABLE void recordOpened() const;

    // What the content area shows. Text typed into the search field but not submitted counts as
    // a filter.
    ViewKind contentKind(const QString &fieldText) const;
    // Whether a scroll position has come within 240 px of the end.
    Q_INVOKABLE static bool nearEnd(double contentY, double viewHeight, double contentHeight);
    // A card's preview for a theme without a readable manifest: the accent and the screen's colours.
    Q_INVOKABLE pylo::hub::ManifestPreview fallbackPreview(const QColor &accent, const QColor &onSurface,
                                                           const QColor &onSurfaceVariant, const QColor &low,
                                                           const QColor &highest, const QColor &error,
                                                           const QColor &outline) const;

    CatalogThemesModel *themesModel() const { return m_model.get(); }
    int themeCount() const { return int(state().themes.size()); }
    bool loading() const { return state().isLoading; }
    bool loadingMore() const { return state().isLoadingMore; }
    bool hasMore() const { return state().hasMore; }
    QString errorText() const { return state().errorMessage.value_or(QString()); }
    QString search() const { return state().search; }
    QString category() const { return state().category; }
    QStringList categories() const;
    static QStringList categoriesOf(const QList<CatalogTheme> &themes);

    QString fieldText() const { return m_fieldText; }
    void setFieldText(const QString &text);
    ViewKind viewKind() const { return contentKind(m_fieldText); }

signals:
    void installFinished(bool stored, const QString &message);
    void fieldTextChanged();
    void viewKindChanged();

private:
    static std::optional<QString> orAbsent(const QString &text) {
        return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
    }

    std::shared_ptr<ThemesRepository> m_repository;
    std::shared_ptr<CustomThemesCubit> m_customThemes;
    std::unique_ptr<CatalogThemesModel> m_model;
    // Counts first-page requests and filter changes; an answer of another count is stale.
    quint64 m_generation = 0;
    QString m_fieldText;
};

} // namespace pylo::hub
