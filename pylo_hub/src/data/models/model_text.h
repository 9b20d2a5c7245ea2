#pragma once

#include <optional>

#include <QList>
#include <QString>
#include <QStringList>

#include "utils/json_read.h"

namespace pylo::hub {

// Builds the diagnostic text form of a wire model: "Name(field: value, other: value)". Absent
// values read "null"; nothing parses this text.
class ModelText {
public:
    explicit ModelText(QLatin1StringView modelName);

    ModelText &field(QLatin1StringView name, const QString &value);
    ModelText &field(QLatin1StringView name, const std::optional<QString> &value);
    ModelText &field(QLatin1StringView name, qint64 value);
    ModelText &field(QLatin1StringView name, const std::optional<qint64> &value);
    ModelText &field(QLatin1StringView name, bool value);
    ModelText &field(QLatin1StringView name, const QStringList &value);
    ModelText &jsonField(QLatin1StringView name, const core::Json &value);

    // Nested models print their own text form.
    template <typename Model> ModelText &model(QLatin1StringView name, const std::optional<Model> &value) {
        return raw(name, value ? value->toString() : QStringLiteral("null"));
    }
    template <typename Model> ModelText &models(QLatin1StringView name, const QList<Model> &values) {
        QStringList parts;
        parts.reserve(values.size());
        for (const Model &m : values)
            parts.append(m.toString());
        return raw(name, QLatin1Char('[') + parts.join(QLatin1String(", ")) + QLatin1Char(']'));
    }

    QString text() const { return m_text + QLatin1Char(')'); }

private:
    ModelText &raw(QLatin1StringView name, const QString &value);

    QString m_text;
    bool m_first = true;
};

} // namespace pylo::hub
