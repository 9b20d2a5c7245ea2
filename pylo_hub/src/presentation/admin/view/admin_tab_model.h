#pragma once

#include <QObject>
#include <QPointer>
#include <QtQmlIntegration>

#include "presentation/admin/bloc/admin_bloc.h"

namespace pylo::hub {

// What every tab of the admin page shares: the page's AdminBloc, whose state it follows, and a
// view state of its own that lives only as long as the tab's view (a tab shown again starts
// afresh). Subclasses read the state in refresh() and add events through bloc(). They name it
// with its namespace (`public pylo::hub::AdminTabModel`): the type registrar finds a base by the
// name moc read, and without the namespace the module's type information lost this base, so
// the QML tools saw no `bloc` on the tabs' models.
class AdminTabModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The base of the admin tabs' models")
    Q_PROPERTY(pylo::hub::AdminBloc *bloc READ bloc WRITE setBloc NOTIFY blocChanged)

public:
    // What a tab's body shows; each tab's `view` is one of these.
    enum class View { Spinner, Error, List, Empty, Dashboard, Tiles };
    Q_ENUM(View)

    // A tab's list or counters: shown once loaded; until then its own load's spinner, and once
    // no load of its own runs, the error with a way out. Another tab's answer moves `status` and
    // says nothing about this tab, so only the first load of a visit (status initial) counts too.
    static View loadedOr(View loaded, bool present, bool ownLoadRuns, AdminStatus status);

    explicit AdminTabModel(QObject *parent = nullptr) : QObject(parent) {}

    AdminBloc *bloc() const { return m_bloc.data(); }
    void setBloc(AdminBloc *bloc);

    // The state the tab shows; the initial state before a holder is set.
    const AdminState &state() const;

signals:
    void blocChanged();
    // The state or the tab's own view state changed.
    void changed();

protected:
    // Called once when the holder is first set: the tab's first-show loads.
    virtual void attached() {}
    // Called on every new state of the holder, before changed().
    virtual void refresh() {}
    void add(AdminEvent event);

private:
    QPointer<AdminBloc> m_bloc;
    QMetaObject::Connection m_connection;
};

} // namespace pylo::hub
