#pragma once

#include <memory>

#include <QDateTime>
#include <QObject>
#include <QVariantList>
#include <QtQmlIntegration>

#include "presentation/timetravel/utils/time_travel_format.h"
#include "utils/stream.h"

namespace pylo::core {
class AppClock;
}

namespace pylo::hub {

// The time-travel page: shows the application clock live, composes a moment to the second
// that does not tick, keeps the page's speed and its field text, and drives the clock from the
// start button, the speed chips, the field, the presets and the reset. It stores nothing itself.
class TimeTravelViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The time-travel page's view model comes with its page")
    Q_PROPERTY(QString nowText READ nowText NOTIFY clockChanged)
    Q_PROPERTY(QString nowWeekday READ nowWeekday NOTIFY clockChanged)
    Q_PROPERTY(bool overridden READ overridden NOTIFY clockChanged)
    Q_PROPERTY(QString badgeText READ badgeText NOTIFY clockChanged)
    Q_PROPERTY(QString selectedText READ selectedText NOTIFY selectedChanged)
    Q_PROPERTY(QDate selectedDate READ selectedDate NOTIFY selectedChanged)
    Q_PROPERTY(int selectedHour READ selectedHour NOTIFY selectedChanged)
    Q_PROPERTY(int selectedMinute READ selectedMinute NOTIFY selectedChanged)
    Q_PROPERTY(int selectedSecond READ selectedSecond NOTIFY selectedChanged)
    Q_PROPERTY(double multiplier READ multiplier NOTIFY multiplierChanged)
    Q_PROPERTY(QString fieldText READ fieldText WRITE setFieldText NOTIFY fieldTextChanged)
    // Each: label, value.
    Q_PROPERTY(QVariantList speedChips READ speedChips CONSTANT)
    // Each: label, icon.
    Q_PROPERTY(QVariantList presets READ presets CONSTANT)
    Q_PROPERTY(QDate firstDate READ firstDate CONSTANT)
    Q_PROPERTY(QDate lastDate READ lastDate CONSTANT)

public:
    static inline const QString kRealBadge = QStringLiteral("РЕАЛЬНОЕ ВРЕМЯ");
    static inline const QString kResetMessage = QStringLiteral("Сброшено на реальное системное время");

    TimeTravelViewModel(std::shared_ptr<core::AppClock> clock, ComputerClock computer = systemComputerClock(),
                        QObject *parent = nullptr);
    ~TimeTravelViewModel() override;

    QString nowText() const;
    QString nowWeekday() const;
    bool overridden() const;
    QString badgeText() const;
    QString selectedText() const { return formatTravelTime(m_selected); }
    QDate selectedDate() const { return m_selected.date(); }
    int selectedHour() const { return m_selected.time().hour(); }
    int selectedMinute() const { return m_selected.time().minute(); }
    int selectedSecond() const { return m_selected.time().second(); }
    QDateTime selected() const { return m_selected; }
    double multiplier() const { return m_multiplier; }
    QString fieldText() const { return m_fieldText; }
    void setFieldText(const QString &text);
    QVariantList speedChips() const;
    QVariantList presets() const;
    QDate firstDate() const { return QDate(2020, 1, 1); }
    QDate lastDate() const { return QDate(2035, 1, 1); }

    // "Запустить время": answers the snack bar's text.
    Q_INVOKABLE QString start();
    // A speed chip; the clock follows at once only while it is overridden.
    Q_INVOKABLE void chooseSpeed(double multiplier);
    // "Задать": the field's text as a speed, like a chip; false (and nothing changes) when it
    // is no speed.
    Q_INVOKABLE bool applyField();
    // A preset chip, by its place in `presets`.
    Q_INVOKABLE void applyPreset(int index);
    // "Сбросить на реальное время": answers the snack bar's text.
    Q_INVOKABLE QString reset();
    // The date picker's answer: that date, the composed time of day kept.
    Q_INVOKABLE void pickDate(QDate date);
    // The precision sheet's answer.
    Q_INVOKABLE void pickTime(int hour, int minute, int second);
    Q_INVOKABLE bool isChipSelected(double value) const { return m_multiplier == value; }

signals:
    void clockChanged();
    void selectedChanged();
    void multiplierChanged();
    void fieldTextChanged();

private:
    void takeMultiplier(double multiplier);

    std::shared_ptr<core::AppClock> m_clock;
    ComputerClock m_computer;
    QDateTime m_selected;
    double m_multiplier;
    QString m_fieldText;
    core::Subscription m_ticks;
};

} // namespace pylo::hub
