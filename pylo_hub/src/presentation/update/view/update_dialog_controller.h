#pragma once

#include <QObject>
#include <QPointer>
#include <QtQmlIntegration>

#include "domain/entities/app_release.h"
#include "presentation/update/bloc/update_bloc.h"

namespace pylo::hub {

// What the update dialog (UpdateDialog.qml) shows of one offered release and of the update
// holder's state, and its two buttons. It closes when the release is postponed or handed to the
// installer; a failure is raised for a snack bar and the dialog stays, buttons back, so the user
// may retry or postpone.
class UpdateDialogController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The update listener opens the dialog")
    Q_PROPERTY(bool open READ isOpen NOTIFY openChanged)
    Q_PROPERTY(QString versionText READ versionText NOTIFY releaseChanged)
    // The change log as plain text, or the words for none; never markup.
    Q_PROPERTY(QString changelogText READ changelogText NOTIFY releaseChanged)
    Q_PROPERTY(bool downloading READ downloading NOTIFY progressChanged)
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(QString percentText READ percentText NOTIFY progressChanged)
    Q_PROPERTY(QString sizeText READ sizeText NOTIFY progressChanged)

public:
    static inline const QString kNoChangelog = QStringLiteral("Информация об изменениях не указана");

    UpdateDialogController(UpdateBloc *bloc, AppRelease release, QObject *parent = nullptr);

    bool isOpen() const { return m_open; }
    const AppRelease &release() const { return m_release; }
    // A newer offer while the dialog is open shows in the same dialog.
    void setRelease(AppRelease release);

    QString versionText() const;
    QString changelogText() const { return m_changelog; }
    bool downloading() const;
    double progress() const;
    QString percentText() const { return percentText(progress()); }
    QString sizeText() const;

    // progress × 100, cut to a whole number, and "%".
    static QString percentText(double progress);
    // received and total in mebibytes with one decimal: "x МБ из y МБ".
    static QString sizeText(qint64 received, qint64 total);
    // The release's change log cleaned to plain text, or the words for none.
    static QString changelogOf(const AppRelease &release);

    Q_INVOKABLE void later();
    Q_INVOKABLE void update();

signals:
    void openChanged();
    void releaseChanged();
    void progressChanged();
    // A failed check or download, for the snack bar.
    void errorRaised(const QString &message);

private:
    void onState();
    void close();

    QPointer<UpdateBloc> m_bloc;
    AppRelease m_release;
    QString m_changelog;
    bool m_open = true;
};

} // namespace pylo::hub
