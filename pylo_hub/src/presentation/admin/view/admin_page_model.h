#pragma once

#include <optional>

#include <QVariantList>

#include "presentation/admin/view/admin_tab_model.h"

namespace pylo::hub {

// A snack bar the admin page shows for a change of the state's messages.
struct AdminSnack {
    QString text;
    bool isError = false;
    friend bool operator==(const AdminSnack &, const AdminSnack &) = default;
};

// The admin page and its overview tab: the page's snack bars, the loads each tab starts when it
// is shown and finds its part of the state absent, and the overview's content.
class AdminPageModel : public pylo::hub::AdminTabModel {
    Q_OBJECT
    QML_ELEMENT
    // Spinner, Error or Tiles.
    Q_PROPERTY(pylo::hub::AdminTabModel::View overviewView READ overviewView NOTIFY changed)
    Q_PROPERTY(QString lastUpdateLine READ lastUpdateLine NOTIFY changed)
    // {counter (text), label, icon, accent}
    Q_PROPERTY(QVariantList tiles READ tiles NOTIFY changed)

public:
    static constexpr int kTabCount = 7;

    explicit AdminPageModel(QObject *parent = nullptr) : AdminTabModel(parent) {}

    // The snack bar for a move from `previous` to `next`: only when a message changed; the error
    // wins; none when both are absent.
    static std::optional<AdminSnack> snackFor(const AdminState &previous, const AdminState &next);
    // The load tab `index` starts when it is shown, when its field is absent.
    static std::optional<AdminEvent> loadForTab(int index, const AdminState &state, int analyticsDays = 30);
    View overviewView() const;
    QString lastUpdateLine() const;
    QVariantList tiles() const;

    Q_INVOKABLE void reloadStats() { add(admin::LoadStats{}); }

signals:
    void snack(const QString &text, bool isError);

protected:
    void attached() override;
    void refresh() override;

private:
    AdminState m_previous;
};

} // namespace pylo::hub
