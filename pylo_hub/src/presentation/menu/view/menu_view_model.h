#pragma once

#include <memory>
#include <optional>

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <QtQmlIntegration>

#include "domain/entities/user.h"

namespace pylo::hub {

class AnalyticsRepository;
class AuthBloc;
class ShellNavigation;

// The menu tab: the signed-in user's card and the rows that open the secondary pages or sign
// the user out, rebuilt from the authentication holder's state. Every row tap is recorded before
// it navigates.
class MenuViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The menu's view model comes with its page")
    Q_PROPERTY(bool signedIn READ isSignedIn NOTIFY changed)
    Q_PROPERTY(QString displayName READ displayName NOTIFY changed)
    Q_PROPERTY(QString userHandle READ userHandle NOTIFY changed)
    // Empty: the page shows the fallback avatar and asks nothing of the network.
    Q_PROPERTY(QUrl avatarUrl READ avatarUrl NOTIFY changed)
    // Each row: itemId, title, icon, destructive (for the sign-out row).
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)

public:
    struct Row {
        QString itemId;
        QString title;
        QString icon;
        // Where the row goes; empty for the sign-out row, which asks first.
        QString location;
        bool destructive = false;
    };
    static inline const QString kLogoutItem = QStringLiteral("logout");

    // The rows a user sees, top to bottom; the administration row only for an administrator.
    static QList<Row> rowsFor(const std::optional<User> &user);
    // A relative avatar path is taken from the web site; anything but http(s) is not shown.
    static QUrl avatarUrlFor(const std::optional<User> &user, const QUrl &webBaseUrl);

    MenuViewModel(std::shared_ptr<AuthBloc> authBloc, std::shared_ptr<AnalyticsRepository> analytics,
                  std::shared_ptr<ShellNavigation> navigation, QUrl webBaseUrl, QObject *parent = nullptr);

    bool isSignedIn() const;
    QString displayName() const;
    QString userHandle() const;
    QUrl avatarUrl() const;
    QVariantList rows() const;

    // Records the tap, then opens the row's page; the sign-out row asks first
    // (logoutConfirmationRequested).
    Q_INVOKABLE void tapRow(const QString &itemId);
    // "Выйти" in the sign-out question.
    Q_INVOKABLE void confirmLogout();

signals:
    void changed();
    void logoutConfirmationRequested();

private:
    std::shared_ptr<AuthBloc> m_authBloc;
    std::shared_ptr<AnalyticsRepository> m_analytics;
    std::shared_ptr<ShellNavigation> m_navigation;
    QUrl m_webBaseUrl;
};

} // namespace pylo::hub
