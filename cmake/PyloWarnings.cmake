# Warnings apply to our own targets only; Qt's and QCoro's headers come in as system headers.
function(pylo_target_warnings target)
  # A local hiding another local is the shadowing that bites; clang has no warning for only that
  # (its -Wshadow also reports every local named like a member of the class).
  set(shadow "")
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    set(shadow -Wshadow=local)
  endif()
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic ${shadow} -Wnon-virtual-dtor)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND PYLO_UNITY_BUILD)
    # In a batch every source but the first is an included file to GCC, which then reports each
    # coroutine frame that holds a type of that source's own anonymous namespace.
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
  # Conversions Qt would otherwise make without a word: a const char * out of a QString, a QString
  # out of a QByteArray (whose encoding the call does not say), a QUrl parsed from any QString
  # passed where a URL was meant, and a signal's argument narrowed on its way to a slot. Each is
  # written out where it is meant (QString::fromUtf8, toUtf8(), QUrl(text), QUrl::fromLocalFile).
  target_compile_definitions(${target} PRIVATE QT_NO_CAST_TO_ASCII QT_NO_CAST_FROM_BYTEARRAY
    QT_NO_URL_CAST_FROM_STRING QT_NO_NARROWING_CONVERSIONS_IN_CONNECT)
  if(PYLO_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  if(PYLO_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
endfunction()

# The libraries' and the programs' own sources, on top of pylo_target_warnings: no QString made
# out of a char literal or a const char * without a word (QT_NO_CAST_FROM_ASCII), so every text
# says how it is read: QStringLiteral for a text kept or passed on, QLatin1String and QLatin1Char
# to compare with or append, QString::fromUtf8 for bytes from outside. And every join of strings
# with + is built in one allocation (QT_USE_QSTRINGBUILDER). A join is then a QStringBuilder that
# refers to its parts until it is converted: kept in an auto variable or returned from a lambda
# without `-> QString`, it outlives the temporaries it refers to. Such a declaration fails the
# tidy gate (scripts/check-tidy.py, "string joins"); a join is named QString where it is kept.
#
# The suites and their support libraries keep both conversions: their thousands of literals
# read as the server sends them and as the user sees them, and a suite's joins are few and cheap.
function(pylo_target_string_guards target)
  target_compile_definitions(${target} PRIVATE QT_NO_CAST_FROM_ASCII QT_USE_QSTRINGBUILDER)
endfunction()
