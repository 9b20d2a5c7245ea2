#pragma once

#include <QString>
#include <QUrl>

namespace pylo::hub {

// The one rule for addresses that come from data: a server's answer, a cache of one, a theme,
// an add-on's manifest, what an administrator typed. Only web addresses (http or https, with a
// host) are ever fetched or opened; a `file:`, `qrc:`, `data:` or `javascript:` address, and a
// relative one, is refused where it enters: the picture loader, the rich-text picture provider
// and the URL opener. The program's own pictures come through entry points of their own that
// data cannot reach (ImageLoader::loadBuiltIn).
bool isWebAddress(const QUrl &url);

// How a refused or failing address is written in a log: scheme, host, port and path, without
// the user part, the query and the fragment (tokens travel there), and never longer than
// 200 characters.
QString addressForLog(const QUrl &url);

} // namespace pylo::hub
