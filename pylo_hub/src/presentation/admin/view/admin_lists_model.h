#pragma once

#include <QVariantList>

#include "presentation/admin/view/admin_tab_model.h"

namespace pylo::hub {

// The users tab: the local search and the rows of the server's list, and the four role and ban
// actions (each asked for after a confirmation in the view).
class AdminUsersModel : public pylo::hub::AdminTabModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY changed)
    // Spinner, Error or List.
    Q_PROPERTY(pylo::hub::AdminTabModel::View view READ view NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    // {id, displayName, login, isAdmin, isDeveloper, isBanned, shortName}
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)

public:
    explicit AdminUsersModel(QObject *parent = nullptr) : AdminTabModel(parent) {}

    static QList<User> filtered(const QList<User> &users, const QString &query);
    static QString displayName(const User &user);
    static QString shortName(const User &user);
    // "Вы уверены, что хотите <wording> пользователя <short name>?"
    Q_INVOKABLE static QString confirmText(const QString &wording, const QString &shortName);
    // Only the ban itself is confirmed on red.
    Q_INVOKABLE static bool isDangerous(const QString &wording) { return wording.contains(QStringLiteral("забан")); }

    QString query() const { return m_query; }
    void setQuery(const QString &query);
    View view() const;
    QString errorText() const { return state().errorMessage.value_or(QString()); }
    QVariantList rows() const;

    Q_INVOKABLE void reload();
    Q_INVOKABLE void ban(qint64 id);
    Q_INVOKABLE void unban(qint64 id);
    Q_INVOKABLE void grantDeveloper(qint64 id);
    Q_INVOKABLE void revokeDeveloper(qint64 id);

protected:
    void attached() override;

private:
    QString m_query;
};

// The teacher records tab: search, completeness filter, counts, rows, the editor's card and the
// clearing (both of which the server no longer serves).
class AdminTeachersModel : public pylo::hub::AdminTabModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY changed)
    Q_PROPERTY(QString filter READ filter WRITE setFilter NOTIFY changed)
    // Spinner, Error or List.
    Q_PROPERTY(pylo::hub::AdminTabModel::View view READ view NOTIFY changed)
    // {value, label, selected}
    Q_PROPERTY(QVariantList chips READ chips NOTIFY changed)
    // {index, displayName, department, lessons, photoUrl, completeness, badge, badgeColor, key}
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)

public:
    explicit AdminTeachersModel(QObject *parent = nullptr) : AdminTabModel(parent) {}

    // "none", "partial" or "full".
    static QString completeness(const TeacherInfo &card);
    static QString displayName(const TeacherInfo &card);
    static QString keyOf(const TeacherInfo &card);
    static QList<TeacherInfo> filtered(const QList<TeacherInfo> &cards, const QString &query, const QString &filter);
    // The card the editor saves: names kept, the fields' texts trimmed (empty, not absent).
    static TeacherInfo edited(const TeacherInfo &card, const QVariantMap &fields);

    QString query() const { return m_query; }
    void setQuery(const QString &query);
    QString filter() const { return m_filter; }
    void setFilter(const QString &filter);
    View view() const;
    QVariantList chips() const;
    QVariantList rows() const;

    // The editor's heading and fields for the card at `index` of the whole list.
    Q_INVOKABLE QVariantMap editorOf(int index) const;
    Q_INVOKABLE void save(int index, const QVariantMap &fields);
    Q_INVOKABLE void clearCard(int index);
    Q_INVOKABLE void reload();

protected:
    void attached() override;

private:
    QString m_query;
    QString m_filter = QStringLiteral("all");
};

// The add-on moderation tab: status filter with counts, cards, approval, rejection, deletion.
class AdminAddonsModel : public pylo::hub::AdminTabModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString filter READ filter WRITE setFilter NOTIFY changed)
    Q_PROPERTY(pylo::hub::AdminTabModel::View view READ view NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(QVariantList chips READ chips NOTIFY changed)
    // {id, name, description, meta, badge, badgeColor, pending}
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)

public:
    explicit AdminAddonsModel(QObject *parent = nullptr) : AdminTabModel(parent) {}

    static QString badgeText(const std::optional<QString> &status);
    static QString badgeColor(const std::optional<QString> &status);
    static QString metaLine(const Addon &addon);

    QString filter() const { return m_filter; }
    void setFilter(const QString &filter);
    View view() const;
    QString errorText() const { return state().errorMessage.value_or(QString()); }
    QVariantList chips() const;
    QVariantList rows() const;

    Q_INVOKABLE void approve(const QString &id);
    Q_INVOKABLE void reject(const QString &id, const QString &reason);
    Q_INVOKABLE void remove(const QString &id);
    Q_INVOKABLE void reload();

protected:
    void attached() override;

private:
    QString m_filter = QStringLiteral("all");
};

// The push broadcast form. The texts are validated trimmed (blanks only are refused: an empty
// push must never reach every user), and the form is emptied only once the broadcast succeeded,
// so a failure keeps what was typed.
class AdminPushModel : public pylo::hub::AdminTabModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY changed)
    Q_PROPERTY(QString body READ body WRITE setBody NOTIFY changed)
    Q_PROPERTY(QString titleError READ titleError NOTIFY changed)
    Q_PROPERTY(QString bodyError READ bodyError NOTIFY changed)
    Q_PROPERTY(bool sending READ sending NOTIFY changed)

public:
    explicit AdminPushModel(QObject *parent = nullptr) : AdminTabModel(parent) {}

    QString title() const { return m_title; }
    void setTitle(const QString &t);
    QString body() const { return m_body; }
    void setBody(const QString &b);
    QString titleError() const { return m_titleError; }
    QString bodyError() const { return m_bodyError; }
    bool sending() const { return state().isBroadcasting; }

    // Validates and sends; false when a field was refused or a broadcast already runs.
    Q_INVOKABLE bool send();

protected:
    void refresh() override;

private:
    QString m_title;
    QString m_body;
    QString m_titleError;
    QString m_bodyError;
    bool m_awaiting = false;
};

} // namespace pylo::hub
