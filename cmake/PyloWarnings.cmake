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
