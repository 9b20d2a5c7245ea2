#pragma once

#include <QAbstractListModel>
#include <QDate>
#include <QtQmlIntegration>

namespace pylo::hub {

// The time-travel date picker's month: which month is shown between the first and the last
// allowed day, and its six weeks of cells, Monday first. The cells before the month's first day
// are the month before's (a whole week of them when the month starts on a Monday, as Qt's month
// grid lays it out), the cells after its last day the next month's; only the month's own days
// that lie between the limits can be picked.
//
//     TravelCalendar { id: calendar; firstDate: picker.firstDate; lastDate: picker.lastDate }
//     Repeater { model: calendar; delegate: ... model.day, model.inMonth, model.allowed ... }
class TravelCalendar : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    // Either limit may be left unset (an invalid date): no limit on that side.
    Q_PROPERTY(QDate firstDate READ firstDate WRITE setFirstDate NOTIFY limitsChanged)
    Q_PROPERTY(QDate lastDate READ lastDate WRITE setLastDate NOTIFY limitsChanged)
    // The day the picker was opened on, within the limits.
    Q_PROPERTY(QDate chosenDate READ chosenDate NOTIFY chosenChanged)
    Q_PROPERTY(int shownYear READ shownYear NOTIFY shownChanged)
    // 1 for January ... 12.
    Q_PROPERTY(int shownMonth READ shownMonth NOTIFY shownChanged)
    // "Май 2025".
    Q_PROPERTY(QString title READ title NOTIFY shownChanged)
    Q_PROPERTY(bool canStepBack READ canStepBack NOTIFY shownChanged)
    Q_PROPERTY(bool canStepForward READ canStepForward NOTIFY shownChanged)

public:
    static constexpr int kCells = 6 * 7;

    enum Role {
        DateRole = Qt::UserRole + 1, // noon of the day, local time
        DayRole,
        InMonthRole,
        AllowedRole,
        ChosenRole,
        KeyRole,   // "2025-05-28": the cell's name for tests
        LabelRole, // "28.05.2025": what a screen reader says
    };
    Q_ENUM(Role)

    explicit TravelCalendar(QObject *parent = nullptr);

    QDate firstDate() const { return m_first; }
    QDate lastDate() const { return m_last; }
    void setFirstDate(QDate date);
    void setLastDate(QDate date);
    QDate chosenDate() const { return m_chosen; }
    int shownYear() const { return m_shownYear; }
    int shownMonth() const { return m_shownMonth; }
    QString title() const;
    bool canStepBack() const;
    bool canStepForward() const;

    // Shows the month of `day` with `day` chosen, moved inside the limits first; an invalid day
    // opens on today. Answers the day chosen.
    Q_INVOKABLE QDate openAt(QDate day);
    // Shows the month `months` after (or before) the one shown, across years; a month outside
    // the limits' months is not shown, and the answer is false.
    Q_INVOKABLE bool step(int months);
    // The day at `index` of the cells, from the first shown day.
    Q_INVOKABLE QDate dateAt(int index) const;
    // Whether `day` lies between the limits.
    bool allows(QDate day) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void limitsChanged();
    void chosenChanged();
    void shownChanged();

private:
    // The month as a count of months since year 0, so that stepping needs no carrying.
    static int monthNumber(int year, int month) { return year * 12 + (month - 1); }
    void show(int number);
    void cellsChanged();

    QDate m_first;
    QDate m_last;
    QDate m_chosen;
    int m_shownYear;
    int m_shownMonth;
    QDate m_firstShown;
};

} // namespace pylo::hub
