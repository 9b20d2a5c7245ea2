#pragma once
// The text form of a row's field values, shared by every row type's toString().

#include <QDateTime>
#include <QString>

#include <optional>

namespace pylo::hub::rows {

inline QString show(const QString &v) { return v; }
inline QString show(qint64 v) { return QString::number(v); }
inline QString show(bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); }
inline QString show(const QDateTime &v) { return v.toString(Qt::ISODate); }
template <typename T> QString show(const std::optional<T> &v) { return v ? show(*v) : QStringLiteral("null"); }

} // namespace pylo::hub::rows
