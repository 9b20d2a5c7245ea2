/*
 * Ties a tab to its AdminBloc: each state change runs refresh() and then emits changed(), so
 * bindings read what the subclass has just rebuilt. Until a bloc is set, a default state stands
 * in.
 */
#include "presentation/admin/view/admin_tab_model.h"

namespace pylo::hub {

using namespace admin;

void AdminTabModel::setBloc(AdminBloc *bloc) {
    if (bloc == m_bloc)
        return;
    disconnect(m_connection);
    m_bloc = bloc;
    if (bloc) {
        m_connection = connect(bloc, &AdminBloc::stateChanged, this, [this] {
            refresh();
            emit changed();
        });
    }
    emit blocChanged();
    if (bloc)
        attached();
    // Also runs for a null bloc, so the tab falls back to the initial state.
    refresh();
    emit changed();
}

AdminTabModel::View AdminTabModel::loadedOr(View loaded, bool present, bool ownLoadRuns, AdminStatus status) {
    if (present)
        return loaded;
    return ownLoadRuns || status == AdminStatus::initial ? View::Spinner : View::Error;
}

const AdminState &AdminTabModel::state() const {
    static const AdminState initial;
    return m_bloc ? m_bloc->state() : initial;
}

void AdminTabModel::add(AdminEvent event) {
    if (m_bloc && !m_bloc->isClosed())
        m_bloc->add(std::move(event));
}

} // namespace pylo::hub
