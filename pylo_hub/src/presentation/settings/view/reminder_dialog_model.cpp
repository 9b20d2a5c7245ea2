/*
 * Keeps the number field's text and the slider position in step, whichever of the two the user
 * changes. Typed text is kept as it stands and moves the slider only when it parses to a number in
 * the follow range, while slider and chip input rewrite the text. The value to save and the unit
 * word are worked out from the text on each call, so the slider position is not consulted for
 * either.
 */
#include "presentation/settings/view/reminder_dialog_model.h"

#include <algorithm>
#include <cmath>

#include "presentation/settings/bloc/notifications_settings_cubit.h"

namespace pylo::hub {

namespace {

int clampToSlider(qint64 minutes) {
    return int(std::clamp<qint64>(minutes, ReminderDialogModel::kSliderMin, ReminderDialogModel::kSliderMax));
}

// Digits only, as the field lets in; a number too long for an int is no lead time either.
std::optional<int> parseWholeNumber(const QString &text) {
    // Nine digits reach at most 999999999, which fits an int, so the conversion below cannot
    // overflow.
    if (text.isEmpty() || text.size() > 9)
        return std::nullopt;
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    return text.toInt();
}

} // namespace

void ReminderDialogModel::reset(int storedMinutes) {
    m_fieldText = QString::number(storedMinutes);
    m_sliderValue = clampToSlider(storedMinutes);
    emit changed();
}

void ReminderDialogModel::textEdited(const QString &text) {
    m_fieldText = text;
    const std::optional<int> number = parseWholeNumber(text);
    // Typing 200 puts the slider at 180; 301 or an empty field leaves it where it was.
    if (number && *number >= kSliderMin && *number <= kFollowMax)
        m_sliderValue = clampToSlider(*number);
    emit changed();
}

void ReminderDialogModel::sliderMoved(double value) {
    // Rounding NaN or infinity to an integer has no defined result.
    if (!std::isfinite(value))
        return;
    m_sliderValue = clampToSlider(std::llround(value));
    m_fieldText = QString::number(m_sliderValue);
    emit changed();
}

void ReminderDialogModel::chipSelected(int minutes) {
    m_sliderValue = clampToSlider(minutes);
    m_fieldText = QString::number(minutes);
    emit changed();
}

std::optional<int> ReminderDialogModel::parsed() const { return parseWholeNumber(m_fieldText); }

int ReminderDialogModel::valueToSave() const {
    const std::optional<int> number = parsed();
    return number && *number >= 1 && *number <= kSaveMax ? *number : -1;
}

QString ReminderDialogModel::unitWord() const { return minutesWord(parsed().value_or(15)); }

} // namespace pylo::hub
