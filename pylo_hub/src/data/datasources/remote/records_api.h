#pragma once

#include <QString>

#include "network/pylo_api_client.h"

namespace pylo::hub {

// Requests to the records-collection API of the site server: absolute addresses under the site
// base, every inserted value one encoded path segment.
struct RecordsApi {
    static QString listPath(const QString &siteBase, const QString &collection);
    static QString recordPath(const QString &siteBase, const QString &collection, const QString &recordId);
    // "perPage", "page" (from 1: offset / limit + 1) and "sort" "-created".
    static core::QueryParams pageQuery(qint64 limit, qint64 offset);
};

} // namespace pylo::hub
