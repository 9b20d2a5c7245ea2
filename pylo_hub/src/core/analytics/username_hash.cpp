/*
 * Hashes salt and name as one byte string, so changing either the salt or their order changes
 * every resulting pseudonym.
 */
#include "core/analytics/username_hash.h"

#include <QCryptographicHash>

namespace pylo::hub {

namespace {
constexpr char kUsernameSalt[] = "kmr_qex_telemetry_z9";
}

QString hashUsername(const QString &userName) {
    QByteArray bytes(kUsernameSalt);
    bytes += userName.toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

} // namespace pylo::hub
