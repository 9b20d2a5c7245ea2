#pragma once

#include <optional>

#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

#include "domain/entities/addon.h"
#include "domain/entities/dev_file.h"
#include "error/failure.h"

namespace pylo::hub {

// The developer cabinet's add-on manifests; online only, nothing is kept locally.
class DevRepository {
public:
    virtual ~DevRepository() = default;

    virtual QCoro::Task<core::Result<QList<Addon>>> getMyAddons() = 0;
    // `id` absent (or empty) saves a new add-on; `iconUrl` goes out as the manifest's external URL.
    virtual QCoro::Task<core::Result<core::Unit>> saveAddon(std::optional<QString> id, QString name, QString slug,
                                                            QString version, QString description, QString iconUrl) = 0;
    virtual QCoro::Task<core::Result<core::Unit>> submitAddon(QString addonId) = 0;
    // The server no longer manages add-on files: both always fail, without a request.
    virtual QCoro::Task<core::Result<QList<DevFile>>> getFiles(QString addonId) = 0;
    virtual QCoro::Task<core::Result<core::Unit>> saveFile(QString addonId, QString path, QString content) = 0;
};

} // namespace pylo::hub
