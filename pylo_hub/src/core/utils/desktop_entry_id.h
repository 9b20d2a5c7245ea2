#pragma once

#include <QString>

namespace pylo::hub {

// The program's name on the Linux desktop: its desktop entry is <id>.desktop, and its icon in the
// icon theme and its AppStream metainfo bear the same name. The windows (the application's
// desktop file name) and every notification give it, so that the desktop shows them with the
// entry's name and icon. The build names it (PYLO_APP_ID), as it names the installed files.
inline const QString kDesktopEntryId = QStringLiteral(PYLO_APP_ID);

} // namespace pylo::hub
