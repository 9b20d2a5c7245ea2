#pragma once

#include <QVariantList>

#include "presentation/admin/view/admin_tab_model.h"

namespace pylo::hub {

// The analytics tab: the selected period (30 days at every showing, and again after a clearing,
// whose reload is of 30 days), what the dashboard shows and the texts of its rows. The figures
// come from AdminState.analyticsData.
class AdminAnalyticsModel : public pylo::hub::AdminTabModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int period READ period NOTIFY changed)
    // Spinner, Empty or Dashboard.
    Q_PROPERTY(pylo::hub::AdminTabModel::View view READ view NOTIFY changed)
    Q_PROPERTY(bool demonstration READ demonstration NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    // {label, value, caption, color}
    Q_PROPERTY(QVariantList userTiles READ userTiles NOTIFY changed)
    // {label, value, measured, color}
    Q_PROPERTY(QVariantList ttucItems READ ttucItems NOTIFY changed)
    // {label, figures, share (0…1), color, icon}
    Q_PROPERTY(QVariantList platformRows READ platformRows NOTIFY changed)
    Q_PROPERTY(QVariantList featureRows READ featureRows NOTIFY changed)
    // {count, message, details}
    Q_PROPERTY(QVariantList errorRows READ errorRows NOTIFY changed)

public:
    static inline const QString kDemonstrationCaption = QStringLiteral("Демонстрационные данные");
    // A response time nothing measured today.
    static inline const QString kNoFigure = QStringLiteral("—");

    explicit AdminAnalyticsModel(QObject *parent = nullptr) : AdminTabModel(parent) {}

    int period() const { return m_period; }
    View view() const;
    bool demonstration() const;
    QString subtitle() const;
    QVariantList userTiles() const;
    QVariantList ttucItems() const;
    QVariantList platformRows() const;
    QVariantList featureRows() const;
    QVariantList errorRows() const;

    // The figures drawn by the charts; empty without data.
    const AdminAnalyticsData &data() const;

    Q_INVOKABLE void reload();
    Q_INVOKABLE void choosePeriod(int days);
    Q_INVOKABLE void clear();

protected:
    void attached() override;
    void refresh() override;

private:
    int m_period = 30;
    // A clearing of this tab runs.
    bool m_clearing = false;
};

} // namespace pylo::hub
