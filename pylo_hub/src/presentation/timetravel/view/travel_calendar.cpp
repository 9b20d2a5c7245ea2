#include "presentation/timetravel/view/travel_calendar.h"

#include <QDateTime>

#include "core/utils/russian_calendar.h"

namespace pylo::hub {

namespace {

// The first cell of a month's six weeks: the Monday before its first day. A month that starts on
// a Monday is led by the whole week before, so every month shows days of the one before it.
QDate firstCellOfMonth(int year, int month) {
    const QDate first(year, month, 1);
    const int leading = first.dayOfWeek() == 1 ? 7 : first.dayOfWeek() - 1;
    return first.addDays(-leading);
}

} // namespace

TravelCalendar::TravelCalendar(QObject *parent) : QAbstractListModel(parent) {
    const QDate today = QDate::currentDate();
    m_chosen = today;
    m_shownYear = today.year();
    m_shownMonth = today.month();
    m_firstShown = firstCellOfMonth(m_shownYear, m_shownMonth);
}

void TravelCalendar::setFirstDate(QDate date) {
    if (date == m_first)
        return;
    m_first = date;
    emit limitsChanged();
    emit shownChanged(); // whether a step is allowed
    cellsChanged();
}

void TravelCalendar::setLastDate(QDate date) {
    if (date == m_last)
        return;
    m_last = date;
    emit limitsChanged();
    emit shownChanged();
    cellsChanged();
}

QString TravelCalendar::title() const { return nominativeMonthName(m_shownMonth) + u' ' + QString::number(m_shownYear); }

bool TravelCalendar::canStepBack() const {
    return !m_first.isValid() || monthNumber(m_shownYear, m_shownMonth) > monthNumber(m_first.year(), m_first.month());
}

bool TravelCalendar::canStepForward() const {
    return !m_last.isValid() || monthNumber(m_shownYear, m_shownMonth) < monthNumber(m_last.year(), m_last.month());
}

bool TravelCalendar::allows(QDate day) const {
    return day.isValid() && (!m_first.isValid() || day >= m_first) && (!m_last.isValid() || day <= m_last);
}

QDate TravelCalendar::openAt(QDate day) {
    if (!day.isValid())
        day = QDate::currentDate();
    // The first limit wins when the two cross, as the picker always did.
    if (m_first.isValid() && day < m_first)
        day = m_first;
    else if (m_last.isValid() && day > m_last)
        day = m_last;
    if (day != m_chosen) {
        m_chosen = day;
        emit chosenChanged();
    }
    show(monthNumber(day.year(), day.month()));
    cellsChanged();
    return day;
}

bool TravelCalendar::step(int months) {
    const int target = monthNumber(m_shownYear, m_shownMonth) + months;
    if (m_first.isValid() && target < monthNumber(m_first.year(), m_first.month()))
        return false;
    if (m_last.isValid() && target > monthNumber(m_last.year(), m_last.month()))
        return false;
    show(target);
    cellsChanged();
    return true;
}

void TravelCalendar::show(int number) {
    const int year = number / 12;
    const int month = number % 12 + 1;
    if (year == m_shownYear && month == m_shownMonth)
        return;
    m_shownYear = year;
    m_shownMonth = month;
    m_firstShown = firstCellOfMonth(year, month);
    emit shownChanged();
}

void TravelCalendar::cellsChanged() {
    // Always six weeks: the cells stay, what they show changes.
    emit dataChanged(index(0), index(kCells - 1));
}

QDate TravelCalendar::dateAt(int index) const {
    return index >= 0 && index < kCells ? m_firstShown.addDays(index) : QDate();
}

int TravelCalendar::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : kCells; }

QVariant TravelCalendar::data(const QModelIndex &index, int role) const {
    const QDate day = dateAt(index.row());
    if (!index.isValid() || !day.isValid())
        return {};
    switch (role) {
    case DateRole:
        // A QDate reaches QML as the start of its day in UTC, which is the day before west of
        // Greenwich; noon of this computer's day is the same day in every zone.
        return QDateTime(day, QTime(12, 0));
    case DayRole:
        return day.day();
    case InMonthRole:
        return day.month() == m_shownMonth && day.year() == m_shownYear;
    case AllowedRole:
        return allows(day);
    case ChosenRole:
        return day == m_chosen;
    case KeyRole:
        return day.toString(QStringLiteral("yyyy-MM-dd"));
    case LabelRole:
        return day.toString(QStringLiteral("dd.MM.yyyy"));
    default:
        return {};
    }
}

QHash<int, QByteArray> TravelCalendar::roleNames() const {
    return {{DateRole, "date"},     {DayRole, "day"}, {InMonthRole, "inMonth"}, {AllowedRole, "allowed"},
            {ChosenRole, "chosen"}, {KeyRole, "key"}, {LabelRole, "label"}};
}

} // namespace pylo::hub
