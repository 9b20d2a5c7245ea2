#pragma once
// How much of anything that comes from outside the program it takes in: a server's answers, the
// pictures and articles it points at, files that a user or a server placed on disk. Past a limit
// the input is refused with a clear failure; nothing is allocated for the rest of it. Every reader
// of outside input takes its limit from here, so the numbers are named once.

#include <cstddef>

#include <QtGlobal>

namespace pylo::core::limits {

// Bodies of HTTP answers.
inline constexpr qint64 kJsonAnswerBytes = qint64{16} * 1024 * 1024;
// The themes service's answer to a picture upload: the address it stored the picture under.
inline constexpr qint64 kUploadAnswerBytes = qint64{64} * 1024;
// Deepest nesting of arrays and objects that a JSON text may have; real answers nest a handful of
// levels, and every JSON value is copied, dumped and destroyed with one recursion per level.
inline constexpr std::size_t kJsonDepth = 128;
// The HTML of one news article as the site sends it; the article views lay out at most this much.
inline constexpr qint64 kArticleHtmlBytes = qint64{4} * 1024 * 1024;
// An installer download, written to disk as it comes.
inline constexpr qint64 kInstallerBytes = qint64{512} * 1024 * 1024;
// What the signature checking tool prints about one installer (names and certificates from it).
inline constexpr qint64 kVerifierOutputBytes = qint64{1024} * 1024;

// Pictures: the bytes of one file and the pixels it may decode to.
inline constexpr qint64 kPictureBytes = qint64{16} * 1024 * 1024;
inline constexpr qint64 kPicturePixels = qint64{40} * 1000 * 1000;
// Deepest nesting of the elements of a vector picture (SVG): its reader draws one recursion per level.
inline constexpr int kVectorPictureDepth = 128;

// Files on this computer that someone other than the program may have written.
inline constexpr qint64 kConfigFileBytes = qint64{256} * 1024;      // config.ini
inline constexpr qint64 kCaFileBytes = qint64{4} * 1024 * 1024;     // the extra certificate authorities (PEM)
inline constexpr qint64 kShaderPackBytes = qint64{8} * 1024 * 1024; // a compiled shader pack, packed and unpacked
inline constexpr qsizetype kInstanceMessageBytes = 16384;           // one message of a second instance

} // namespace pylo::core::limits
