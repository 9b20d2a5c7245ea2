#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include "domain/entities/catalog_theme.h"
#include "error/failure.h"

namespace pylo::hub {

// The shared themes catalog of the themes service: its pages, installs, likes and the image
// upload of the theme editor. Every outcome is a value; nothing is thrown.
class ThemesRepository {
public:
    virtual ~ThemesRepository() = default;

    // One page (from 1); an absent or empty category or search is not sent.
    virtual QCoro::Task<core::Result<CatalogThemePage>> getAllThemes(std::optional<QString> category, int limit, int page,
                                                                     std::optional<QString> search) = 0;
    virtual QCoro::Task<core::Result<core::Unit>> installTheme(qint64 id) = 0;
    // Whether the user likes the theme after the call.
    virtual QCoro::Task<core::Result<bool>> likeTheme(qint64 id) = 0;
    // The address of the stored image, as the service sends it (possibly a path without host).
    virtual QCoro::Task<core::Result<QString>> uploadImage(QString fileName, QByteArray bytes) = 0;
};

} // namespace pylo::hub
