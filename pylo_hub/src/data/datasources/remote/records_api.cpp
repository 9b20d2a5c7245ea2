/*
 * Builds addresses and paging parameters for the records API without sending anything.
 */
#include "data/datasources/remote/records_api.h"

#include "data/datasources/remote/path_segment.h"

namespace pylo::hub {

namespace {
// Strips every trailing slash, so a base with or without one joins to the same address with no
// double slash.
QString trimmedBase(QString base) {
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base;
}
} // namespace

QString RecordsApi::listPath(const QString &siteBase, const QString &collection) {
    return trimmedBase(siteBase) + QStringLiteral("/api/collections/") + pathSegment(collection) +
           QStringLiteral("/records");
}

QString RecordsApi::recordPath(const QString &siteBase, const QString &collection, const QString &recordId) {
    return listPath(siteBase, collection) + QLatin1Char('/') + pathSegment(recordId);
}

core::QueryParams RecordsApi::pageQuery(qint64 limit, qint64 offset) {
    // A page size below one would divide by zero; the server's smallest page is one record.
    const qint64 size = limit < 1 ? 1 : limit;
    // Integer division picks the page holding the offset: limit 20 and offset 45 give 45 / 20 + 1
    // = 3, which starts at record 40. A negative offset gives page 1.
    const qint64 page = (offset < 0 ? 0 : offset) / size + 1;
    return {{QStringLiteral("perPage"), QString::number(size)},
            {QStringLiteral("page"), QString::number(page)},
            {QStringLiteral("sort"), QStringLiteral("-created")}};
}

} // namespace pylo::hub
