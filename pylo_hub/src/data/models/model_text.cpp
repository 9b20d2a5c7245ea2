/*
 * Appends "name: value" pairs to a growing string; the field overloads turn their value into text
 * and pass it to raw, which returns the builder for chaining.
 */
#include "data/models/model_text.h"

namespace pylo::hub {

ModelText::ModelText(QLatin1StringView modelName) : m_text(modelName + QLatin1Char('(')) {}

ModelText &ModelText::raw(QLatin1StringView name, const QString &value) {
    // The separator goes before each field but the first, so text() only has to add the bracket:
    // "FacultyModel(id: 7, name: IT)".
    if (!m_first)
        m_text += QLatin1String(", ");
    m_first = false;
    m_text += name + QLatin1String(": ") + value;
    return *this;
}

ModelText &ModelText::field(QLatin1StringView name, const QString &value) { return raw(name, value); }

ModelText &ModelText::field(QLatin1StringView name, const std::optional<QString> &value) {
    // An absent value and the text "null" print alike.
    return raw(name, value.value_or(QStringLiteral("null")));
}

ModelText &ModelText::field(QLatin1StringView name, qint64 value) { return raw(name, QString::number(value)); }

ModelText &ModelText::field(QLatin1StringView name, const std::optional<qint64> &value) {
    return raw(name, value ? QString::number(*value) : QStringLiteral("null"));
}

ModelText &ModelText::field(QLatin1StringView name, bool value) {
    return raw(name, value ? QStringLiteral("true") : QStringLiteral("false"));
}

ModelText &ModelText::field(QLatin1StringView name, const QStringList &value) {
    // An empty list prints as "[]", and commas inside the elements are not escaped.
    return raw(name, QLatin1Char('[') + value.join(QLatin1String(", ")) + QLatin1Char(']'));
}

ModelText &ModelText::jsonField(QLatin1StringView name, const core::Json &value) {
    return raw(name, core::json::textForm(value));
}

} // namespace pylo::hub
