#pragma once
// How much of anything that comes from outside the program it takes in: a server's answers, the
// pictures and articles it points at, files that a user or a server placed on disk. Past a limit
// the input is refused with a clear failure; nothing is allocated for the rest of it. Every reader
// of outside input takes its limit from here, so the numbers are named once.

#include <QtGlobal>

namespace pylo::core::limits {

// Bodies of HTTP answers.
inline constexpr qint64 kJsonAnswerBytes = 16 * 1024 * 1024;

// Pictures: the bytes of one file and the pixels it may decode to.
inline constexpr qint64 kPictureBytes = 16 * 1024 * 1024;
inline constexpr qint64 kPicturePixels = 40 * 1000 * 1000;

} // namespace pylo::core::limits
