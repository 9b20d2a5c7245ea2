/*
 * Declares the holder that turns admin events into AdminState values. An event of the AdminEvent
 * variant enters through add(), the coroutine handler for its type does the work and emits through
 * its emitter, and the tab models read the outcome from state(). QML sees just the status and the
 * two messages here; lists and figures reach it through those models. The success texts are part
 * of the contract, because some models compare successMessage with them to learn which operation
 * has ended.
 */
#pragma once

#include <memory>

#include <QtQmlIntegration>

#include "domain/repositories/admin_analytics_repository.h"
#include "domain/repositories/admin_repository.h"
#include "presentation/admin/bloc/admin_event.h"
#include "presentation/admin/bloc/admin_state.h"
#include "state/bloc.h"

namespace pylo::hub {

// The admin panel's one state holder per visit of the admin page: statistics, users, news,
// teacher records, add-on moderation, broadcasts and the local analytics dashboard. Handlers run
// concurrently; each emission copies the state current at that moment.
class AdminBloc : public PYLO_STATE_HOLDER(core::Bloc<AdminEvent, AdminState>) {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Each admin page gets its own from the composition root")
    Q_PROPERTY(QString status READ statusName NOTIFY stateChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY stateChanged)
    Q_PROPERTY(QString successMessage READ successMessage NOTIFY stateChanged)

public:
    static inline const QString kBanned = QStringLiteral("Пользователь успешно забанен");
    static inline const QString kUnbanned = QStringLiteral("Пользователь успешно разбанен");
    static inline const QString kDeveloperGranted = QStringLiteral("Права разработчика успешно выданы");
    static inline const QString kDeveloperRevoked = QStringLiteral("Права разработчика успешно отозваны");
    // Unlike its neighbours this is no full sentence: it ends in a blank, so a word for the
    // outcome has to follow it.
    static inline const QString kAddonReviewed = QStringLiteral("Расширение успешно ");
    static inline const QString kAddonDeleted = QStringLiteral("Расширение успешно удалено");
    static inline const QString kTeacherSaved = QStringLiteral("Информация о преподавателе сохранена");
    static inline const QString kTeacherDeleted = QStringLiteral("Информация о преподавателе удалена");
    static inline const QString kNewsSaved = QStringLiteral("Новость успешно сохранена");
    static inline const QString kNewsDeleted = QStringLiteral("Новость успешно удалена");
    // AdminPushModel::refresh() empties the form when successMessage equals this text; with any
    // other text the typed title and body stay.
    static inline const QString kBroadcastSent = QStringLiteral("Рассылка успешно отправлена");
    static inline const QString kAnalyticsCleared = QStringLiteral("БД аналитики успешно очищена");

    AdminBloc(std::shared_ptr<AdminRepository> repository, std::shared_ptr<AdminAnalyticsRepository> analytics);

    // The status reaches QML as one of the words initial, loading, success and failure, since
    // AdminStatus is a plain enum without meta-object registration.
    QString statusName() const { return AdminState::statusName(state().status); }
    // An absent message and an empty one look alike from QML; C++ code that must tell them apart
    // reads the optional in state().
    QString errorMessage() const { return state().errorMessage.value_or(QString()); }
    QString successMessage() const { return state().successMessage.value_or(QString()); }

    Q_INVOKABLE void loadStats() { add(admin::LoadStats{}); }

private:
    // Handlers take their event by value: the coroutine frame then owns it, while a reference
    // could dangle once the handler resumes after a suspension.
    QCoro::Task<> _onLoadStats(admin::LoadStats event, core::Emitter<AdminState> emitter);
    QCoro::Task<> _onLoadUsers(admin::LoadUsers event, core::Emitter<AdminState> emitter);
    QCoro::Task<> _onBanUser(admin::BanUser event, core::Emitter<AdminState> emitter);
    QCoro::Task<> _onUnbanUser(admin::UnbanUser event, core::Emitter<AdminState> emitter);
    QCoro::Task<> _onGrantDeveloper(admin::GrantDeveloper event, core::Emitter<AdminState> emitter);
    QCoro::Task<> _onRevokeDeveloper(admin::RevokeDeveloper event, core::Emitter<AdminState> emitter);
    QCoro::Task<> _onLoadAddons(admin::LoadAddons event, core::Emitter<AdminState> emitter);
    QCoro::Task<> _onReviewAddon(admin::ReviewAddonEvent event, core::Emitter<AdminState> emitter);
    QCoro::Task<> _onDeleteAddon(admin::DeleteAddonEvent event, core::Emitter<AdminState> emitter);
    QCoro::Task<> _onLoadTeachers(admin::LoadTeachers event, core::Emitter<AdminState> emitter);
    QCoro::Task<> _onSetTeacher(admin::SetTeacherEvent event, core::Emitter<AdminState> emitter);
    QCoro::Task<> _onDeleteTeacher(admin::DeleteTeacherEvent event, core::Emitter<AdminState> emitter);
    QCoro::Task<> _onBroadcast(admin::BroadcastEvent event, core::Emitter<AdminState> emitter);
    QCoro::Task<> _onLoadAdminNews(admin::LoadAdminNews event, core::Emitter<AdminState> emitter);
    QCoro::Task<> _onSaveNews(admin::SaveNewsEvent event, core::Emitter<AdminState> emitter);
    QCoro::Task<> _onDeleteNews(admin::DeleteNewsEvent event, core::Emitter<AdminState> emitter);
    QCoro::Task<> _onLoadAdminAnalytics(admin::LoadAdminAnalytics event, core::Emitter<AdminState> emitter);
    // AdminAnalyticsModel::refresh() counts on two things from this handler: kAnalyticsCleared as
    // the success text, and a reload of 30 days, the period it then marks.
    QCoro::Task<> _onClearAdminAnalytics(admin::ClearAdminAnalytics event, core::Emitter<AdminState> emitter);

    // Shared ownership keeps both repositories alive at least as long as the holder, whoever else
    // lets go of them.
    std::shared_ptr<AdminRepository> m_repository;
    std::shared_ptr<AdminAnalyticsRepository> m_analytics;
};

} // namespace pylo::hub
