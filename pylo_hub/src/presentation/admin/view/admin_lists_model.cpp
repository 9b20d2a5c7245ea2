/*
 * Turns the lists held in AdminState into rows, filter chips and badges for QML, and the actions
 * of the tabs into admin events. For users, teachers and add-ons, attached() asks
 * AdminPageModel::loadForTab() whether a load is due, rows() reads whatever the state holds, and
 * an action merely adds an event, so a list changes when a new state arrives. Queries and filters
 * stay in the models and cause no request. The push form works differently: it owns the typed
 * text, checks it in send() and waits in refresh() for its broadcast to end.
 */
#include "presentation/admin/view/admin_lists_model.h"

#include <QVariantMap>

#include "presentation/admin/view/admin_page_model.h"

namespace pylo::hub {

using namespace admin;

namespace {

// Absent and empty both count as not filled; a text of blanks counts as filled.
bool filled(const std::optional<QString> &text) { return text && !text->isEmpty(); }

// The label carries the count: word «Нет инфо» with count 3 gives «Нет инфо (3)». The chip is
// selected when its value equals the model's current filter.
QVariantMap chip(const QString &value, const QString &word, qsizetype count, const QString &selected) {
    return QVariantMap{
        {QStringLiteral("value"), value},
        {QStringLiteral("label"), QString(word + QStringLiteral(" (") + QString::number(count) + QLatin1Char(')'))},
        {QStringLiteral("selected"), value == selected}};
}

// For add-on statuses without a colour of their own, drafts and absent ones included.
const QString kGrey = QStringLiteral("#9E9E9E");

} // namespace

// Users ----------------------------------------------------------------------------------------

QList<User> AdminUsersModel::filtered(const QList<User> &users, const QString &query) {
    // Taken as typed, not trimmed: a leading blank is part of what is looked for.
    const QString q = query.toLower();
    if (q.isEmpty())
        return users;
    QList<User> out;
    for (const User &u : users) {
        // Fields are searched one at a time: a query that spans two of them, such as lastname and
        // name typed together, finds nobody unless a single field holds the whole text.
        for (const QString &field : {u.lastname.value_or(QString()), u.name, u.firstname.value_or(QString()),
                                     u.moodleUsername.value_or(QString())}) {
            if (field.toLower().contains(q)) {
                out.append(u);
                // One matching field is enough; going on would list a user once per matching
                // field.
                break;
            }
        }
    }
    return out;
}

// Absent parts still leave their separating blanks, and trimmed() removes those at the ends: a
// user with just the name «Анна» first gives " Анна " and then "Анна".
QString AdminUsersModel::displayName(const User &user) {
    return QString(user.lastname.value_or(QString()) + QLatin1Char(' ') + user.name + QLatin1Char(' ') +
                   user.firstname.value_or(QString()))
        .trimmed();
}

QString AdminUsersModel::shortName(const User &user) {
    return QString(user.lastname.value_or(QString()) + QLatin1Char(' ') + user.name).trimmed();
}

// The wording is inserted as it is, so it has to read on from «хотите»: «забанить» with «Иванов
// Иван» gives «Вы уверены, что хотите забанить пользователя Иванов Иван?»
QString AdminUsersModel::confirmText(const QString &wording, const QString &shortName) {
    return QStringLiteral("Вы уверены, что хотите ") + wording + QStringLiteral(" пользователя ") + shortName +
           QLatin1Char('?');
}

void AdminUsersModel::setQuery(const QString &query) {
    // The same text again is dropped, so that bindings on changed() are not evaluated for nothing.
    if (query == m_query)
        return;
    m_query = query;
    emit changed();
}

AdminTabModel::View AdminUsersModel::view() const {
    // The list's own loading flag goes in beside status, because status also moves with operations
    // of other tabs.
    return loadedOr(View::List, state().users.has_value(), state().usersLoading, state().status);
}

// A list not loaded yet gives no rows, just like a loaded empty one; view() is what separates the
// two cases.
QVariantList AdminUsersModel::rows() const {
    QVariantList rows;
    if (!state().users)
        return rows;
    for (const User &u : filtered(*state().users, m_query))
        rows.append(
            QVariantMap{{QStringLiteral("id"), u.id},
                        {QStringLiteral("displayName"), displayName(u)},
                        {QStringLiteral("shortName"), shortName(u)},
                        {QStringLiteral("login"), u.moodleUsername ? QStringLiteral("@") + *u.moodleUsername : QString()},
                        {QStringLiteral("isAdmin"), u.isAdmin},
                        {QStringLiteral("isDeveloper"), u.isDeveloper},
                        {QStringLiteral("isBanned"), u.isBanned}});
    return rows;
}

void AdminUsersModel::attached() {
    // 3 is the users tab's number; without an event in the answer nothing is added.
    if (auto load = AdminPageModel::loadForTab(3, state()))
        add(std::move(*load));
}
void AdminUsersModel::reload() { add(LoadUsers{}); }
// Neither this action nor the three after it touches the rows: a badge changes once the holder
// emits a state with the changed user.
void AdminUsersModel::ban(qint64 id) { add(BanUser{id}); }
void AdminUsersModel::unban(qint64 id) { add(UnbanUser{id}); }
void AdminUsersModel::grantDeveloper(qint64 id) { add(GrantDeveloper{id}); }
void AdminUsersModel::revokeDeveloper(qint64 id) { add(RevokeDeveloper{id}); }

// Teachers -------------------------------------------------------------------------------------

QString AdminTeachersModel::completeness(const TeacherInfo &c) {
    if (!filled(c.photoUrl) && !filled(c.description) && !filled(c.department) && !c.email && !c.phone)
        return QStringLiteral("none");
    // Contacts don't count towards "full": a card with photo, description and department but no
    // phone is full, while one with nothing but a phone is partial. The three words returned are
    // also filter values, so a new one has to be added to setFilter() and chips() as well.
    if (filled(c.photoUrl) && filled(c.description) && filled(c.department))
        return QStringLiteral("full");
    return QStringLiteral("partial");
}

QString AdminTeachersModel::displayName(const TeacherInfo &c) {
    // The first name present wins, even an empty one; rows() puts «Без имени» in place of an empty
    // result.
    if (c.fullName)
        return *c.fullName;
    if (c.name)
        return *c.name;
    return c.lookupName.value_or(QString());
}

// lookupName comes first here but last in displayName(): this text tells DeleteTeacherEvent which
// card is meant and is not for display.
QString AdminTeachersModel::keyOf(const TeacherInfo &c) {
    if (c.lookupName)
        return *c.lookupName;
    return c.name.value_or(QString());
}

QList<TeacherInfo> AdminTeachersModel::filtered(const QList<TeacherInfo> &cards, const QString &query,
                                                const QString &filter) {
    const QString q = query.toLower();
    QList<TeacherInfo> out;
    for (const TeacherInfo &c : cards) {
        // Every text contains the empty one, so with an empty query the filter alone decides.
        const bool matches = displayName(c).toLower().contains(q) || c.department.value_or(QString()).toLower().contains(q);
        if (matches && (filter == QLatin1String("all") || filter == completeness(c)))
            out.append(c);
    }
    return out;
}

// Builds the card to send from the old card's names and the six form texts. Nothing else is
// carried over; lessonsCount, for one, stays at its default.
TeacherInfo AdminTeachersModel::edited(const TeacherInfo &card, const QVariantMap &fields) {
    const auto text = [&](const char *key) {
        // A missing key and an emptied input give the same result, a present but empty text. The
        // map therefore has to hold all six fields, or those left out are sent as empty.
        return std::optional<QString>(fields.value(QLatin1String(key)).toString().trimmed());
    };
    TeacherInfo out;
    // Each of the two names fills in for the other, so a card that has just one of them is sent
    // with both.
    out.name = card.name ? card.name : card.lookupName;
    out.lookupName = card.lookupName ? card.lookupName : card.name;
    out.fullName = text("fullName");
    out.department = text("department");
    out.email = text("email");
    out.phone = text("phone");
    out.description = text("description");
    out.photoUrl = text("photoUrl");
    return out;
}

void AdminTeachersModel::setQuery(const QString &query) {
    if (query == m_query)
        return;
    m_query = query;
    emit changed();
}

void AdminTeachersModel::setFilter(const QString &filter) {
    static const QStringList known{QStringLiteral("all"), QStringLiteral("none"), QStringLiteral("partial"),
                                   QStringLiteral("full")};
    // An unknown word is refused, since no card's completeness would equal it and the list would
    // come out empty.
    if (filter == m_filter || !known.contains(filter))
        return;
    m_filter = filter;
    emit changed();
}

AdminTabModel::View AdminTeachersModel::view() const {
    return loadedOr(View::List, state().teachers.has_value(), state().teachersLoading, state().status);
}

QVariantList AdminTeachersModel::chips() const {
    // Counts cover every loaded card whatever the query, so the figures stay put while someone
    // types.
    const QList<TeacherInfo> all = state().teachers.value_or(QList<TeacherInfo>{});
    qsizetype none = 0, partial = 0, full = 0;
    for (const TeacherInfo &c : all) {
        const QString k = completeness(c);
        // A comparison adds 1 or 0. completeness() gives exactly one of the three words, so the
        // three counts add up to the figure of the «Все» chip.
        none += k == QLatin1String("none");
        partial += k == QLatin1String("partial");
        full += k == QLatin1String("full");
    }
    return {chip(QStringLiteral("all"), QStringLiteral("Все"), all.size(), m_filter),
            chip(QStringLiteral("none"), QStringLiteral("Нет инфо"), none, m_filter),
            chip(QStringLiteral("partial"), QStringLiteral("Неполная"), partial, m_filter),
            chip(QStringLiteral("full"), QStringLiteral("Полная"), full, m_filter)};
}

QVariantList AdminTeachersModel::rows() const {
    QVariantList rows;
    if (!state().teachers)
        return rows;
    const QList<TeacherInfo> &all = *state().teachers;
    // The index is the card's place in the whole list, not among the visible rows, because
    // editorOf(), save() and clearCard() look cards up by it. If just the third of three cards
    // matches, the only row has index 2.
    for (qsizetype i = 0; i < all.size(); ++i) {
        const TeacherInfo &c = all[i];
        // Running a list of one card through filtered() keeps a single matching rule while the
        // original index stays at hand.
        if (!filtered({c}, m_query, m_filter).size())
            continue;
        const QString k = completeness(c);
        // Kept apart from the placeholder: confirmName passes on the bare name, which may be
        // empty.
        const QString name = displayName(c);
        rows.append(
            QVariantMap{{QStringLiteral("index"), i},
                        {QStringLiteral("displayName"), name.isEmpty() ? QStringLiteral("Без имени") : name},
                        {QStringLiteral("confirmName"), name},
                        {QStringLiteral("department"), filled(c.department) ? *c.department : QString()},
                        {QStringLiteral("lessons"),
                         c.lessonsCount ? QStringLiteral("Занятий: ") + QString::number(*c.lessonsCount) : QString()},
                        {QStringLiteral("photoUrl"), filled(c.photoUrl) ? *c.photoUrl : QString()},
                        {QStringLiteral("completeness"), k},
                        {QStringLiteral("badge"), k == QLatin1String("none")      ? QStringLiteral("Нет инфо")
                                                  : k == QLatin1String("partial") ? QStringLiteral("Неполная")
                                                                                  : QStringLiteral("Полная")},
                        {QStringLiteral("badgeColor"), k == QLatin1String("none")      ? QStringLiteral("#F44336")
                                                       : k == QLatin1String("partial") ? QStringLiteral("#FF9800")
                                                                                       : QStringLiteral("#4CAF50")}});
    }
    return rows;
}

QVariantMap AdminTeachersModel::editorOf(int index) const {
    const QList<TeacherInfo> all = state().teachers.value_or(QList<TeacherInfo>{});
    // Out of range gives an empty map without keys, which differs from the map of empty texts that
    // a bare card gives.
    if (index < 0 || index >= all.size())
        return {};
    const TeacherInfo &c = all[index];
    // fullName is left out of the heading; it is one of the texts being edited below.
    const QString heading = c.name ? *c.name : c.lookupName ? *c.lookupName : QStringLiteral("Преподаватель");
    return QVariantMap{{QStringLiteral("heading"), heading},
                       {QStringLiteral("photoUrl"), c.photoUrl.value_or(QString())},
                       {QStringLiteral("fullName"), c.fullName.value_or(QString())},
                       {QStringLiteral("department"), c.department.value_or(QString())},
                       {QStringLiteral("description"), c.description.value_or(QString())},
                       {QStringLiteral("email"), c.email.value_or(QString())},
                       {QStringLiteral("phone"), c.phone.value_or(QString())}};
}

// The index has to come from rows() of the list now loaded, because it is resolved against the
// current state. One outside the list adds no event.
void AdminTeachersModel::save(int index, const QVariantMap &fields) {
    const QList<TeacherInfo> all = state().teachers.value_or(QList<TeacherInfo>{});
    if (index >= 0 && index < all.size())
        add(SetTeacherEvent{edited(all[index], fields)});
}

void AdminTeachersModel::clearCard(int index) {
    const QList<TeacherInfo> all = state().teachers.value_or(QList<TeacherInfo>{});
    // Just the card's key travels with the event, not its contents.
    if (index >= 0 && index < all.size())
        add(DeleteTeacherEvent{keyOf(all[index])});
}

void AdminTeachersModel::attached() {
    // 4 is the teachers tab's number.
    if (auto load = AdminPageModel::loadForTab(4, state()))
        add(std::move(*load));
}
void AdminTeachersModel::reload() { add(LoadTeachers{}); }

// Add-ons --------------------------------------------------------------------------------------

QString AdminAddonsModel::badgeText(const std::optional<QString> &status) {
    if (!status)
        return QStringLiteral("Неизвестно");
    if (*status == QLatin1String("approved"))
        return QStringLiteral("Одобрено");
    if (*status == QLatin1String("rejected"))
        return QStringLiteral("Отклонено");
    if (*status == QLatin1String("pending"))
        return QStringLiteral("Ожидает");
    if (*status == QLatin1String("draft"))
        return QStringLiteral("Черновик");
    // A word outside the four known ones is shown as it came; «Неизвестно» is kept for an absent
    // status.
    return *status;
}

QString AdminAddonsModel::badgeColor(const std::optional<QString> &status) {
    // An absent optional never equals a string, so it needs no check of its own and falls through
    // to grey.
    if (status == QStringLiteral("approved"))
        return QStringLiteral("#4CAF50");
    if (status == QStringLiteral("rejected"))
        return QStringLiteral("#F44336");
    if (status == QStringLiteral("pending"))
        return QStringLiteral("#FF9800");
    return kGrey;
}

// Developer «dev», version «1.2» and slug «clock» give «@dev • v1.2 • clock»; without a developer
// name the line starts with «@неизвестно».
QString AdminAddonsModel::metaLine(const Addon &a) {
    return QStringLiteral("@") + a.devName.value_or(QStringLiteral("неизвестно")) + QStringLiteral(" • v") + a.version +
           QStringLiteral(" • ") + a.slug.value_or(QString());
}

void AdminAddonsModel::setFilter(const QString &filter) {
    static const QStringList known{QStringLiteral("all"), QStringLiteral("pending"), QStringLiteral("approved"),
                                   QStringLiteral("rejected"), QStringLiteral("draft")};
    if (filter == m_filter || !known.contains(filter))
        return;
    m_filter = filter;
    emit changed();
}

AdminTabModel::View AdminAddonsModel::view() const {
    return loadedOr(View::List, state().addons.has_value(), state().addonsLoading, state().status);
}

QVariantList AdminAddonsModel::chips() const {
    const QList<Addon> all = state().addons.value_or(QList<Addon>{});
    // An add-on whose status is none of the four words below counts under «Все» alone, so the four
    // figures may add up to less than the total.
    const auto count = [&](const char *status) {
        return std::count_if(all.begin(), all.end(), [&](const Addon &a) { return a.status == QLatin1String(status); });
    };
    return {chip(QStringLiteral("all"), QStringLiteral("Все"), all.size(), m_filter),
            chip(QStringLiteral("pending"), QStringLiteral("Ожидают"), count("pending"), m_filter),
            chip(QStringLiteral("approved"), QStringLiteral("Одобрены"), count("approved"), m_filter),
            chip(QStringLiteral("rejected"), QStringLiteral("Отклонены"), count("rejected"), m_filter),
            chip(QStringLiteral("draft"), QStringLiteral("Черновики"), count("draft"), m_filter)};
}

QVariantList AdminAddonsModel::rows() const {
    QVariantList rows;
    for (const Addon &a : state().addons.value_or(QList<Addon>{})) {
        if (m_filter != QLatin1String("all") && a.status != m_filter)
            continue;
        // Rows carry the add-on's id, so approve(), reject() and remove() don't depend on its
        // place in the list, unlike the teacher actions.
        rows.append(QVariantMap{{QStringLiteral("id"), a.id},
                                {QStringLiteral("name"), a.name},
                                {QStringLiteral("description"), a.description.value_or(QString())},
                                {QStringLiteral("meta"), metaLine(a)},
                                {QStringLiteral("badge"), badgeText(a.status)},
                                {QStringLiteral("badgeColor"), badgeColor(a.status)},
                                {QStringLiteral("pending"), a.status == QLatin1String("pending")}});
    }
    return rows;
}

// The action is a command word, "approve" or "reject", not to be mixed up with the statuses
// "approved" and "rejected" that the badges and filters compare.
void AdminAddonsModel::approve(const QString &id) { add(ReviewAddonEvent{id, QStringLiteral("approve"), QString()}); }
void AdminAddonsModel::reject(const QString &id, const QString &reason) {
    // A reason of nothing but blanks becomes empty, which is how the event says that none was
    // given.
    add(ReviewAddonEvent{id, QStringLiteral("reject"), reason.trimmed()});
}
void AdminAddonsModel::remove(const QString &id) { add(DeleteAddonEvent{id}); }
void AdminAddonsModel::attached() {
    // 5 is the add-ons tab's number.
    if (auto load = AdminPageModel::loadForTab(5, state()))
        add(std::move(*load));
}
void AdminAddonsModel::reload() { add(LoadAddons{}); }

// Push -----------------------------------------------------------------------------------------

void AdminPushModel::setTitle(const QString &t) {
    // This check also ends the round trip when an input bound both ways writes back the text it
    // was just given.
    if (t == m_title)
        return;
    m_title = t;
    emit changed();
}

void AdminPushModel::setBody(const QString &b) {
    if (b == m_body)
        return;
    m_body = b;
    emit changed();
}

// True means that the broadcast was handed to the holder, not that it succeeded; the outcome shows
// later, in refresh().
bool AdminPushModel::send() {
    if (sending())
        return false;
    const QString title = m_title.trimmed();
    const QString body = m_body.trimmed();
    // Both fields are checked before any return, so both errors can show together, and a field
    // that is now filled loses its earlier error.
    m_titleError = title.isEmpty() ? QStringLiteral("Введите заголовок") : QString();
    m_bodyError = body.isEmpty() ? QStringLiteral("Введите текст уведомления") : QString();
    // Has to come before the early return, or a refused form would not show its errors.
    emit changed();
    if (!m_titleError.isEmpty() || !m_bodyError.isEmpty())
        return false;
    // Raised before the event is added, because refresh() skips every state while it is down.
    m_awaiting = true;
    add(BroadcastEvent{title, body});
    return true;
}

void AdminPushModel::refresh() {
    if (!m_awaiting || state().isBroadcasting)
        return;
    // Lowered whatever the outcome: the success text may stay in the state, and a later refresh()
    // would otherwise empty a newly typed form because of it.
    m_awaiting = false;
    if (state().successMessage == AdminBloc::kBroadcastSent) {
        // The form is emptied on success alone; after a failure the text stays and can be sent
        // again.
        m_title.clear();
        m_body.clear();
    }
}

} // namespace pylo::hub
