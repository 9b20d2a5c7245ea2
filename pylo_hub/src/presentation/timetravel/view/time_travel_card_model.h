#pragma once

#include <memory>

#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <QtQmlIntegration>

#include "presentation/timetravel/utils/time_travel_format.h"
#include "utils/stream.h"

namespace pylo::core {
class AppClock;
}

namespace pylo::hub {

// The developer cabinet's compact clock control: the application time live, whether time
// travel is on, one-tap presets that always restart the virtual time at normal speed, a picked
// date and time, and a reset. Everything it shows is read from the clock.
class TimeTravelCardModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The time-travel card's model comes with its page")
    Q_PROPERTY(QString timeLine READ timeLine NOTIFY clockChanged)
    Q_PROPERTY(bool active READ active NOTIFY clockChanged)
    Q_PROPERTY(QStringList presets READ presets CONSTANT)
    Q_PROPERTY(QDateTime now READ now NOTIFY clockChanged)
    Q_PROPERTY(QDate firstDate READ firstDate CONSTANT)
    Q_PROPERTY(QDate lastDate READ lastDate CONSTANT)

public:
    TimeTravelCardModel(std::shared_ptr<core::AppClock> clock, ComputerClock computer = systemComputerClock(),
                        QObject *parent = nullptr);
    ~TimeTravelCardModel() override;

    QString timeLine() const;
    bool active() const;
    QStringList presets() const;
    QDateTime now() const;
    QDate firstDate() const { return QDate(2020, 1, 1); }
    QDate lastDate() const { return QDate(2030, 1, 1); }

    // The preset chip at that place (the picker chip, last, is not one).
    Q_INVOKABLE void applyPreset(int index);
    // The picker's answer: that date at that hour and minute, seconds 0, normal speed.
    Q_INVOKABLE void pickDateTime(QDate date, int hour, int minute);
    Q_INVOKABLE void reset();

signals:
    void clockChanged();

private:
    std::shared_ptr<core::AppClock> m_clock;
    ComputerClock m_computer;
    core::Subscription m_ticks;
};

} // namespace pylo::hub
