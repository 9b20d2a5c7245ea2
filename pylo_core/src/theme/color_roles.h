/*
 * Holds the role names as lists that take a macro as their argument and apply it to each name. A
 * user defines a one-parameter macro, passes it in and gets one expansion per role, so the same
 * list can yield members, table entries or strings. The lists put no separator between expansions;
 * the macro passed in has to supply its own comma or semicolon. Each list is a single logical line
 * joined by backslashes: a role appended at the end needs a backslash on the line before it, and a
 * // comment inside a list would swallow the roles after it.
 */
#pragma once

// The one list of a colour scheme's roles. ColorScheme's members, the order of the presets'
// tables, the roles views read (Theme.colors.<role>) and the roles' names are all built from it,
// so a role is added or renamed here and nowhere else.
//
// X(role) for each role a preset or a custom theme sets, in the order of the presets' tables.
#define PYLO_SET_COLOR_ROLES(X)                                                                                             \
    X(primary)                                                                                                              \
    X(onPrimary)                                                                                                            \
    X(primaryContainer)                                                                                                     \
    X(onPrimaryContainer)                                                                                                   \
    X(secondary)                                                                                                            \
    X(onSecondary)                                                                                                          \
    X(secondaryContainer)                                                                                                   \
    X(onSecondaryContainer)                                                                                                 \
    X(tertiary)                                                                                                             \
    X(onTertiary)                                                                                                           \
    X(tertiaryContainer)                                                                                                    \
    X(onTertiaryContainer)                                                                                                  \
    X(error)                                                                                                                \
    X(onError)                                                                                                              \
    X(errorContainer)                                                                                                       \
    X(onErrorContainer)                                                                                                     \
    X(surface)                                                                                                              \
    X(onSurface)                                                                                                            \
    X(surfaceContainerLow)                                                                                                  \
    X(surfaceContainerHighest)                                                                                              \
    X(onSurfaceVariant)                                                                                                     \
    X(outline)                                                                                                              \
    X(outlineVariant)

// X(role) for each role completeColorScheme() derives from the set ones. `disabled` is the content
// colour of a control that does not react.
#define PYLO_DERIVED_COLOR_ROLES(X)                                                                                         \
    X(surfaceContainerLowest)                                                                                               \
    X(surfaceContainer)                                                                                                     \
    X(surfaceContainerHigh)                                                                                                 \
    X(inverseSurface)                                                                                                       \
    X(onInverseSurface)                                                                                                     \
    X(inversePrimary)                                                                                                       \
    X(shadow)                                                                                                               \
    X(scrim)                                                                                                                \
    X(surfaceTint)                                                                                                          \
    X(disabled)

// The set roles have to come first. fromRow() in color_scheme.cpp walks a preset's row and
// kColorRoles with the same index, so entry 16 of a row must meet surface, the seventeenth set
// role. Inserting a set role in the middle shifts the meaning of all later numbers, and each row
// of both preset tables then needs a value at that place. A row left short still compiles and ends
// in zero, which makes its last role transparent. A derived role needs no table entry, but
// completeColorScheme() has to assign it.
#define PYLO_COLOR_ROLES(X) PYLO_SET_COLOR_ROLES(X) PYLO_DERIVED_COLOR_ROLES(X)
