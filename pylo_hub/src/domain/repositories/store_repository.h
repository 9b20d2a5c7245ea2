#pragma once

#include <optional>

#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

#include "domain/entities/addon.h"
#include "error/failure.h"

namespace pylo::hub {

// The add-on store's catalogue and the user's add-ons; online only, nothing is kept locally.
// Add-on ids are texts here; an id that is not a positive decimal number is refused without a
// request.
class StoreRepository {
public:
    virtual ~StoreRepository() = default;

    // The catalogue, filtered by `search` when it is given and not empty.
    virtual QCoro::Task<core::Result<QList<Addon>>> getStoreAddons(std::optional<QString> search) = 0;
    virtual QCoro::Task<core::Result<QList<Addon>>> getInstalledAddons() = 0;
    virtual QCoro::Task<core::Result<core::Unit>> installAddon(QString addonId) = 0;
    virtual QCoro::Task<core::Result<core::Unit>> uninstallAddon(QString addonId) = 0;
    virtual QCoro::Task<core::Result<core::Unit>> toggleAddon(QString addonId, bool active) = 0;
};

} // namespace pylo::hub
