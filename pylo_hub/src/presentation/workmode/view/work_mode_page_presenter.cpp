/*
 * Combines the bloc's state with the page's own selection into the values the page binds to. The
 * bloc's stateChanged signal leads to follow(), which fills untouched fields from the stored
 * choice, emits changed() and then reports a save or an error. The getters compute their answers
 * from the bloc and the selection when read, so changed() has to follow whatever alters either.
 * Picks alter the local selection first, and save() hands it to the bloc.
 */
#include "presentation/workmode/view/work_mode_page_presenter.h"

#include <QVariantMap>

#include "presentation/workmode/view/faculty_icon.h"

namespace pylo::hub {

namespace {

const QString kLoadingFaculties = QStringLiteral("Загрузка факультетов...");
const QString kChooseFaculty = QStringLiteral("Выберите факультет...");
const QString kFacultyFirst = QStringLiteral("Сначала выберите факультет");
const QString kLoadingGroups = QStringLiteral("Загрузка групп...");
const QString kChooseGroup = QStringLiteral("Выберите группу...");
const QString kLoadingTeachers = QStringLiteral("Загрузка преподавателей...");
const QString kChooseTeacher = QStringLiteral("Выберите преподавателя...");

// Builds an item in the form SelectionListModel reads. An argument left out becomes an empty
// string, and an empty key means the item gets no star.
QVariantMap row(const QString &title, const QString &value, const QString &key = QString(), const QString &icon = QString(),
                const QString &subtitle = QString(), const QString &photoUrl = QString()) {
    return {{QStringLiteral("title"), title},       {QStringLiteral("value"), value},
            {QStringLiteral("key"), key},           {QStringLiteral("icon"), icon},
            {QStringLiteral("subtitle"), subtitle}, {QStringLiteral("photoUrl"), photoUrl}};
}

// A teacher's name as the page keys and picks it: the short name, else the full name.
QString teacherKey(const QVariantMap &teacher) {
    const QString name = teacher.value(QStringLiteral("name")).toString();
    return name.isEmpty() ? teacher.value(QStringLiteral("fullName")).toString() : name;
}

} // namespace

WorkModePagePresenter::WorkModePagePresenter(QObject *parent) : QObject(parent) {}

// Swaps the followed bloc. The selection and its touched flags are kept, so a new bloc fills just
// the fields that are still empty and untouched.
void WorkModePagePresenter::setBloc(WorkModeBloc *bloc) {
    if (bloc == m_bloc)
        return;
    // Without this the former bloc's state changes would go on calling follow() here.
    if (m_bloc)
        disconnect(m_bloc, nullptr, this, nullptr);
    m_bloc = bloc;
    if (m_bloc)
        connect(m_bloc, &core::StateHolderBase::stateChanged, this, &WorkModePagePresenter::follow);
    emit blocChanged();
    // The new bloc may be loaded already and send no further signal, so its present state is taken
    // at once.
    follow();
}

void WorkModePagePresenter::follow() {
    if (m_bloc && m_bloc->loaded()) {
        // The flag is needed besides the empty test: picking an empty name is a choice too and
        // must not be filled in again.
        if (!m_facultyTouched && m_faculty.isEmpty())
            m_faculty = m_bloc->faculty();
        // The faculty flag guards the group as well, because pickFaculty() empties the group and
        // the stored one may belong to the former faculty.
        if (!m_facultyTouched && !m_groupTouched && m_group.isEmpty())
            m_group = m_bloc->groupName();
        if (!m_teacherTouched && m_teacher.isEmpty())
            m_teacher = m_bloc->teacherName();
    }
    // Comes before saved() and errorShown(), so bindings are up to date when those are handled.
    emit changed();
    if (!m_bloc)
        return;
    // A saved state wins over an error message in the same state, and an error before loading has
    // finished is not reported.
    if (m_bloc->saved())
        emit saved();
    else if (m_bloc->loaded() && !m_bloc->errorMessage().isEmpty())
        emit errorShown(m_bloc->errorMessage());
}

WorkModePagePresenter::Content WorkModePagePresenter::content() const {
    if (!m_bloc)
        return Content::Progress;
    // Tested before loaded(), because a saved state may be a loaded one too and would show the
    // form again.
    if (m_bloc->saved())
        return Content::Nothing;
    return m_bloc->loaded() ? Content::Form : Content::Progress;
}

WorkModePagePresenter::Mode WorkModePagePresenter::mode() const {
    const QString stored = m_bloc ? m_bloc->mode() : QString();
    if (stored == work_modes::student)
        return Mode::Student;
    if (stored == work_modes::teacher)
        return Mode::Teacher;
    return Mode::None;
}

bool WorkModePagePresenter::isSaving() const { return m_bloc && m_bloc->isSaving(); }

// The text follows the same test as the enabled flag, so an empty faculty list reads as loading.
QString WorkModePagePresenter::facultyPlaceholder() const { return facultyEnabled() ? kChooseFaculty : kLoadingFaculties; }

bool WorkModePagePresenter::facultyEnabled() const { return m_bloc && !m_bloc->faculties().isEmpty(); }

// After a pick from A to B, m_faculty is B while the bloc may still report A; until the two agree
// its groups are not offered. An empty selection never matches, even if the bloc's faculty is
// empty too.
bool WorkModePagePresenter::groupsBelongToSelectedFaculty() const {
    return m_bloc && !m_faculty.isEmpty() && m_bloc->faculty() == m_faculty;
}

QString WorkModePagePresenter::groupPlaceholder() const {
    if (m_faculty.isEmpty())
        return kFacultyFirst;
    return groupEnabled() ? kChooseGroup : kLoadingGroups;
}

// The first test also proves m_bloc is not null, so the order of the two matters.
bool WorkModePagePresenter::groupEnabled() const { return groupsBelongToSelectedFaculty() && !m_bloc->groups().isEmpty(); }

QString WorkModePagePresenter::teacherPlaceholder() const { return teacherEnabled() ? kChooseTeacher : kLoadingTeachers; }

bool WorkModePagePresenter::teacherEnabled() const { return m_bloc && !m_bloc->teachers().isEmpty(); }

QVariantList WorkModePagePresenter::facultyItems() const {
    QVariantList items;
    // Faculties get no favourite key, so their sheet shows no stars.
    if (m_bloc)
        for (const QString &name : m_bloc->faculties())
            items.append(row(name, name, QString(), facultyIconName(name)));
    return items;
}

QVariantList WorkModePagePresenter::groupItems() const {
    QVariantList items;
    if (groupsBelongToSelectedFaculty())
        for (const QString &name : m_bloc->groups())
            items.append(row(name, name, name));
    // The list is empty while another faculty's groups are still held by the bloc.
    return items;
}

QVariantList WorkModePagePresenter::teacherItems() const {
    QVariantList items;
    if (!m_bloc)
        return items;
    for (const QVariant &entry : m_bloc->teachers()) {
        const QVariantMap teacher = entry.toMap();
        const QString key = teacherKey(teacher);
        // A nameless teacher is shown as kNoName, but its value and key stay empty, so it is never
        // marked as selected or offered a star.
        items.append(row(key.isEmpty() ? kNoName : key, key, key, QString(),
                         teacher.value(QStringLiteral("department")).toString(),
                         teacher.value(QStringLiteral("photoUrl")).toString()));
    }
    return items;
}

QStringList WorkModePagePresenter::favoriteGroups() const { return m_bloc ? m_bloc->favoriteGroups() : QStringList(); }

QStringList WorkModePagePresenter::favoriteTeachers() const { return m_bloc ? m_bloc->favoriteTeachers() : QStringList(); }

void WorkModePagePresenter::selectMode(Mode mode) {
    // None is a display state and not a choice, so it is not sent on.
    if (m_bloc && mode != Mode::None)
        m_bloc->selectMode(mode == Mode::Student ? work_modes::student : work_modes::teacher);
}

void WorkModePagePresenter::pickFaculty(const QString &name) {
    m_faculty = name;
    m_facultyTouched = true;
    m_group.clear();
    // Announced before the groups are asked for, so the page drops the old group without waiting
    // for the bloc.
    emit changed();
    if (m_bloc)
        m_bloc->loadGroups(name);
}

void WorkModePagePresenter::pickGroup(const QString &name) {
    m_group = name;
    m_groupTouched = true;
    emit changed();
}

void WorkModePagePresenter::pickTeacher(const QString &name) {
    m_teacher = name;
    m_teacherTouched = true;
    emit changed();
}

void WorkModePagePresenter::toggleFavoriteGroup(const QString &name) {
    if (m_bloc && !name.isEmpty())
        m_bloc->toggleFavoriteGroup(name);
}

void WorkModePagePresenter::toggleFavoriteTeacher(const QString &key) {
    if (m_bloc && !key.isEmpty())
        m_bloc->toggleFavoriteTeacher(key);
}

void WorkModePagePresenter::save() {
    // The three names go out together whatever the mode is, and an unset one goes as an empty
    // string.
    if (m_bloc)
        m_bloc->saveWorkMode(m_faculty, m_group, m_teacher);
}

} // namespace pylo::hub
