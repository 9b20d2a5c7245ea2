/*
 * Looks a teacher up once for each opened sheet and turns the outcome into the sheet's state. The
 * opener makes the sheet, whose constructor starts a detached coroutine; that ends in apply or
 * applyNoAnswer, which set the whole state before the one `changed` signal tells the view. Sheets
 * are children of their opener until they are released.
 */
#include "presentation/schedule/view/teacher_sheet_model.h"

#include <QPointer>

#include "core/analytics/analytics_events.h"
#include "core/analytics/usage_recording.h"
#include "domain/usecases/get_teacher_info_use_case.h"
#include "error/exceptions.h"
#include "platform/log_channels.h"
#include "utils/detach.h"

namespace pylo::hub {

namespace {

const QLoggingCategory &sheetLog() { return core::logChannel(QStringLiteral("PYLO_HUB_TEACHER_SHEET")); }

// Folds a missing text and an empty one into the same case for the name fallback and the details
// check.
bool present(const std::optional<QString> &text) { return text && !text->isEmpty(); }

// The sheet may be closed while the lookup runs; its answer then goes nowhere.
QCoro::Task<> lookUp(QPointer<TeacherSheetModel> sheet, std::shared_ptr<GetTeacherInfoUseCase> useCase, QString name) {
    // Holds the answer until the try block is left, so that only errors of the lookup itself are
    // caught; empty afterwards means it threw.
    std::optional<core::Result<TeacherInfo>> answer;
    try {
        answer = co_await useCase->call(std::move(name));
    } catch (...) {
        qCWarning(sheetLog()).noquote() << "teacher lookup ended without an answer:"
                                        << core::textFormOf(std::current_exception());
    }
    // Checked after the await, because the sheet can be destroyed while the coroutine is
    // suspended; QPointer is null by then.
    if (!sheet)
        co_return;
    if (answer)
        sheet->apply(*answer);
    else
        sheet->applyNoAnswer();
}

} // namespace

TeacherSheetModel::TeacherSheetModel(QString teacherName, std::shared_ptr<GetTeacherInfoUseCase> lookup, QObject *parent)
    : QObject(parent), m_teacherName(std::move(teacherName)) {
    if (!lookup) {
        // Nobody can be connected to the signal yet, but the view reads the failed status as soon
        // as it binds.
        applyNoAnswer();
        return;
    }
    // The coroutine gets its own copy of the name and its own share of the use case, so neither
    // depends on the sheet's lifetime.
    core::detach(lookUp(QPointer<TeacherSheetModel>(this), std::move(lookup), m_teacherName), sheetLog());
}

QString TeacherSheetModel::displayName() const { return present(m_info.fullName) ? *m_info.fullName : m_teacherName; }

// Also true while loading or after a failure, as the card is empty then; it says something about
// the teacher only when the status is Loaded.
bool TeacherSheetModel::noDetails() const {
    return !present(m_info.department) && !present(m_info.description) && !present(m_info.email) && !present(m_info.phone);
}

void TeacherSheetModel::apply(const core::Result<TeacherInfo> &answer) {
    if (answer.isRight()) {
        m_info = answer.rightValue();
        m_errorMessage.clear();
        m_status = Status::Loaded;
    } else {
        // Clears the card so that no earlier details stand beside the error.
        m_info = {};
        m_errorMessage = answer.leftValue().message();
        m_status = Status::Failed;
    }
    emit changed();
}

void TeacherSheetModel::applyNoAnswer() {
    m_info = {};
    m_errorMessage = kNoAnswer;
    m_status = Status::Failed;
    emit changed();
}

TeacherSheetOpener::TeacherSheetOpener(std::shared_ptr<GetTeacherInfoUseCase> lookup, AnalyticsLookup analytics,
                                       QObject *parent)
    : QObject(parent), m_lookup(std::move(lookup)), m_analytics(std::move(analytics)) {}

TeacherSheetModel *TeacherSheetOpener::open(const QString &teacherName) {
    namespace ev = analytics::event;
    namespace pr = analytics::prop;
    // Stays null when no lookup is set or when it throws; either way the sheet is still made
    // below.
    std::shared_ptr<AnalyticsRepository> analytics;
    try {
        if (m_analytics)
            analytics = m_analytics();
    } catch (...) {
        qCDebug(sheetLog()).noquote() << ev::teacherProfileOpened
                                      << "not recorded:" << core::textFormOf(std::current_exception());
    }
    // Every schedule view opens the sheet the same way, so the source is always the schedule.
    recordUsage(analytics, ev::teacherProfileOpened,
                core::Json{{pr::teacherName, teacherName.toStdString()}, {pr::source, "schedule"}});
    // Having a parent keeps the sheet in C++ ownership, so the QML engine does not collect it.
    return new TeacherSheetModel(teacherName, m_lookup, this);
}

void TeacherSheetOpener::release(TeacherSheetModel *sheet) {
    // Ignores null and sheets of another opener. Deletion waits for the event loop, so a handler
    // of the sheet that is still running can finish.
    if (sheet && sheet->parent() == this)
        sheet->deleteLater();
}

} // namespace pylo::hub
