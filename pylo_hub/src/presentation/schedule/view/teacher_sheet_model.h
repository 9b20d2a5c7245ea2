#pragma once

#include <functional>
#include <memory>

#include <QObject>
#include <QString>
#include <QtQmlIntegration>

#include "domain/entities/teacher_info.h"
#include "error/failure.h"

namespace pylo::hub {

class AnalyticsRepository;
class GetTeacherInfoUseCase;

// What one open teacher sheet shows: the card of the teacher a lesson names, looked up once
// when the sheet is made. Until the answer comes it is loading; a failure shows its message as
// it is, a lookup that ends without an answer shows "Не удалось загрузить данные". Empty texts
// of the card count as absent.
class TeacherSheetModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the schedule page's teacher sheet opener")
    Q_PROPERTY(QString teacherName READ teacherName CONSTANT)
    Q_PROPERTY(Status status READ status NOTIFY changed)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY changed)
    // The card's full name, else the name the sheet was opened with.
    Q_PROPERTY(QString displayName READ displayName NOTIFY changed)
    Q_PROPERTY(QString department READ department NOTIFY changed)
    Q_PROPERTY(QString email READ email NOTIFY changed)
    Q_PROPERTY(QString phone READ phone NOTIFY changed)
    Q_PROPERTY(QString description READ description NOTIFY changed)
    Q_PROPERTY(QString photoUrl READ photoUrl NOTIFY changed)
    // No position, biography, e-mail or phone: the sheet says no details are available.
    Q_PROPERTY(bool noDetails READ noDetails NOTIFY changed)

public:
    enum class Status { Loading, Failed, Loaded };
    Q_ENUM(Status)

    static inline const QString kNoAnswer = QStringLiteral("Не удалось загрузить данные");

    // Starts the lookup at once; without a use case the sheet ends as a lookup without answer.
    TeacherSheetModel(QString teacherName, std::shared_ptr<GetTeacherInfoUseCase> lookup, QObject *parent = nullptr);

    QString teacherName() const { return m_teacherName; }
    Status status() const { return m_status; }
    QString errorMessage() const { return m_errorMessage; }
    QString displayName() const;
    QString department() const { return textOf(m_info.department); }
    QString email() const { return textOf(m_info.email); }
    QString phone() const { return textOf(m_info.phone); }
    QString description() const { return textOf(m_info.description); }
    QString photoUrl() const { return textOf(m_info.photoUrl).trimmed(); }
    bool noDetails() const;

    // The lookup's outcome: its answer, or none when it ended without one.
    void apply(const core::Result<TeacherInfo> &answer);
    void applyNoAnswer();

signals:
    void changed();

private:
    static QString textOf(const std::optional<QString> &text) { return text.value_or(QString()); }

    QString m_teacherName;
    Status m_status = Status::Loading;
    QString m_errorMessage;
    TeacherInfo m_info;
};

// What the schedule views open the teacher sheet with. Each opening records
// "teacher_profile_opened" (a failed record never stops the sheet) and answers a new sheet
// model, which looks the teacher up once; the sheet hands it back when it closes.
class TeacherSheetOpener : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the schedule page's recipe")

public:
    // The usage repository is asked for at the moment of each opening; it may throw.
    using AnalyticsLookup = std::function<std::shared_ptr<AnalyticsRepository>()>;

    TeacherSheetOpener(std::shared_ptr<GetTeacherInfoUseCase> lookup, AnalyticsLookup analytics, QObject *parent = nullptr);

    Q_INVOKABLE pylo::hub::TeacherSheetModel *open(const QString &teacherName);
    Q_INVOKABLE void release(pylo::hub::TeacherSheetModel *sheet);

private:
    std::shared_ptr<GetTeacherInfoUseCase> m_lookup;
    AnalyticsLookup m_analytics;
};

} // namespace pylo::hub
