#pragma once

#include <functional>

#include <QMetaObject>
#include <QPointer>
#include <QQuickItem>
#include <QTimer>
#include <QtQmlIntegration>

#include "presentation/update/bloc/update_bloc.h"
#include "presentation/update/view/update_dialog_controller.h"

namespace pylo::hub {

// The root view's watcher of the update holder: it repeats the automatic check every hour,
// records when the window is shown ("app_foreground") or hidden ("app_background"), and opens
// the update dialog for every offered release, at most one dialog at a time: an offer while one
// is open shows in it.
class UpdateListener : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(pylo::hub::UpdateBloc *updateBloc READ updateBloc WRITE setUpdateBloc NOTIFY updateBlocChanged)
    // The open dialog's controller; null while none is open.
    Q_PROPERTY(pylo::hub::UpdateDialogController *dialog READ dialog NOTIFY dialogChanged)
    Q_PROPERTY(int checkIntervalMs READ checkIntervalMs WRITE setCheckIntervalMs NOTIFY checkIntervalMsChanged)
    // How many dialogs were opened so far.
    Q_PROPERTY(int dialogsOpened READ dialogsOpened NOTIFY dialogChanged)

public:
    static constexpr int kCheckIntervalMs = 3600 * 1000;
    // Records one lifecycle event; the default looks the analytics repository up at that moment.
    using Recorder = std::function<void(const char *event)>;

    explicit UpdateListener(QQuickItem *parent = nullptr);
    ~UpdateListener() override;

    UpdateBloc *updateBloc() const { return m_bloc; }
    void setUpdateBloc(UpdateBloc *bloc);
    UpdateDialogController *dialog() const { return m_dialog; }
    int checkIntervalMs() const { return m_timer.interval(); }
    void setCheckIntervalMs(int interval);
    int dialogsOpened() const { return m_dialogsOpened; }
    void setRecorder(Recorder recorder) { m_record = std::move(recorder); }

signals:
    void updateBlocChanged();
    void dialogChanged();
    void checkIntervalMsChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    void onState();
    void onDialogOpenChanged();
    void watchWindow(QQuickWindow *window);

    QPointer<UpdateBloc> m_bloc;
    QPointer<UpdateDialogController> m_dialog;
    QPointer<UpdateDialogController> m_retired;
    QTimer m_timer;
    QMetaObject::Connection m_stateConnection;
    QMetaObject::Connection m_windowConnection;
    Recorder m_record;
    int m_dialogsOpened = 0;
};

} // namespace pylo::hub
