#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QtQmlIntegration>

#include "presentation/workmode/bloc/work_mode_bloc.h"

namespace pylo::hub {

// What the work-mode page shows over its holder: which content it has, the page's own
// selection (faculty, group, teacher), each field's value, placeholder and whether it can be
// tapped, the rows of the three selection sheets, and, once per new state, the message to show
// or the fact that the choice was saved.
//
// The selection starts unset and takes each stored value (faculty, group, teacher) while the
// user has not touched that field; a value the user picked is never overwritten, and after a
// faculty was picked only picking a group sets the group again.
//
// The group field offers a group list only while that list is the selected faculty's: until the
// new faculty's groups arrive it is disabled and says they are loading, so a faculty is never
// saved with a group of another faculty.
class WorkModePagePresenter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(pylo::hub::WorkModeBloc *bloc READ bloc WRITE setBloc NOTIFY blocChanged)
    Q_PROPERTY(Content content READ content NOTIFY changed)
    Q_PROPERTY(Mode mode READ mode NOTIFY changed)
    Q_PROPERTY(bool isSaving READ isSaving NOTIFY changed)
    Q_PROPERTY(QString selectedFaculty READ selectedFaculty NOTIFY changed)
    Q_PROPERTY(QString selectedGroup READ selectedGroup NOTIFY changed)
    Q_PROPERTY(QString selectedTeacher READ selectedTeacher NOTIFY changed)
    Q_PROPERTY(QString facultyPlaceholder READ facultyPlaceholder NOTIFY changed)
    Q_PROPERTY(bool facultyEnabled READ facultyEnabled NOTIFY changed)
    Q_PROPERTY(QString groupPlaceholder READ groupPlaceholder NOTIFY changed)
    Q_PROPERTY(bool groupEnabled READ groupEnabled NOTIFY changed)
    Q_PROPERTY(QString teacherPlaceholder READ teacherPlaceholder NOTIFY changed)
    Q_PROPERTY(bool teacherEnabled READ teacherEnabled NOTIFY changed)
    // The sheets' items (see SelectionListModel) and favourite keys.
    Q_PROPERTY(QVariantList facultyItems READ facultyItems NOTIFY changed)
    Q_PROPERTY(QVariantList groupItems READ groupItems NOTIFY changed)
    Q_PROPERTY(QVariantList teacherItems READ teacherItems NOTIFY changed)
    Q_PROPERTY(QStringList favoriteGroups READ favoriteGroups NOTIFY changed)
    Q_PROPERTY(QStringList favoriteTeachers READ favoriteTeachers NOTIFY changed)

public:
    // Progress before the stored choice was read, the form after, nothing once it was saved.
    enum class Content { Progress, Form, Nothing };
    Q_ENUM(Content)
    // Whose timetable is chosen: a study group's, a teacher's, or none yet (also for a stored
    // value the page does not know).
    enum class Mode { None, Student, Teacher };
    Q_ENUM(Mode)

    static inline const QString kNoName = QStringLiteral("Без имени");

    explicit WorkModePagePresenter(QObject *parent = nullptr);

    WorkModeBloc *bloc() const { return m_bloc.data(); }
    void setBloc(WorkModeBloc *bloc);

    Content content() const;
    Mode mode() const;
    bool isSaving() const;
    QString selectedFaculty() const { return m_faculty; }
    QString selectedGroup() const { return m_group; }
    QString selectedTeacher() const { return m_teacher; }
    QString facultyPlaceholder() const;
    bool facultyEnabled() const;
    QString groupPlaceholder() const;
    bool groupEnabled() const;
    QString teacherPlaceholder() const;
    bool teacherEnabled() const;
    QVariantList facultyItems() const;
    QVariantList groupItems() const;
    QVariantList teacherItems() const;
    QStringList favoriteGroups() const;
    QStringList favoriteTeachers() const;

    Q_INVOKABLE void selectMode(pylo::hub::WorkModePagePresenter::Mode mode);
    // A faculty was picked: the group is cleared and the faculty's groups are asked for.
    Q_INVOKABLE void pickFaculty(const QString &name);
    Q_INVOKABLE void pickGroup(const QString &name);
    Q_INVOKABLE void pickTeacher(const QString &name);
    Q_INVOKABLE void toggleFavoriteGroup(const QString &name);
    // A teacher without a name cannot be a favourite.
    Q_INVOKABLE void toggleFavoriteTeacher(const QString &key);
    // Sends the selection as it is.
    Q_INVOKABLE void save();

signals:
    void blocChanged();
    void changed();
    // Once per state that carries a message.
    void errorShown(const QString &message);
    // Once, when the choice was stored; the page says so and closes.
    void saved();

private:
    void follow();
    bool groupsBelongToSelectedFaculty() const;

    QPointer<WorkModeBloc> m_bloc;
    QString m_faculty;
    QString m_group;
    QString m_teacher;
    bool m_facultyTouched = false;
    bool m_groupTouched = false;
    bool m_teacherTouched = false;
};

} // namespace pylo::hub
