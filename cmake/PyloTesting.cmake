# Every Qt Test suite is one executable registered with CTest. Suites run with a fixed time zone
# and a private HOME/XDG tree under the build directory, so no suite sees the developer's files.
set(PYLO_TEST_TZ "Europe/Moscow" CACHE STRING "Time zone the suites run in")

# Under -DPYLO_SANITIZE=ON every suite runs with AddressSanitizer, LeakSanitizer and
# UndefinedBehaviorSanitizer reporting: any finding fails the suite. The suppression files hold
# only what comes from Qt's and the system's own code, each entry with its reason; allocation stacks
# are unwound in full (slower, but a suppression can then name the Qt function that owns a block).
set(PYLO_SANITIZER_ENVIRONMENT
  "ASAN_OPTIONS=detect_leaks=1:fast_unwind_on_malloc=0:detect_stack_use_after_return=1:strict_init_order=1:check_initialization_order=1"
  "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/cmake/sanitizers/lsan.supp:print_suppressions=0"
  "UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1:suppressions=${CMAKE_SOURCE_DIR}/cmake/sanitizers/ubsan.supp"
  # Mesa's llvmpipe registers the unwind tables of the code it compiles; the unwinder then
  # allocates while it holds its own lock, and that allocation's full unwind (above) waits for the
  # same lock: the render thread hangs for good. softpipe draws the same without compiling code.
  "GALLIUM_DRIVER=softpipe")

# One precompiled header per test directory, shared by its suites: Qt Test defines the
# directory in its compile definitions, so suites of one directory can reuse one header.
# pylo_test_directory(<name>) is called once at the top of each tests/CMakeLists.txt.
macro(pylo_test_directory name)
  set(PYLO_TEST_PCH ${name}_pch)
  add_library(${PYLO_TEST_PCH} OBJECT ${CMAKE_SOURCE_DIR}/cmake/pch_anchor.cpp)
  # The same Qt modules as the suites of the core (through pylo_core), so the header is valid for
  # all of them; a directory whose suites link more (the GUI stack) links it to ${PYLO_TEST_PCH}.
  target_link_libraries(${PYLO_TEST_PCH} PRIVATE Qt6::Core Qt6::Network Qt6::Test QCoro6::Core QCoro6::Network nlohmann_json::nlohmann_json)
  target_precompile_headers(${PYLO_TEST_PCH} PRIVATE ${CMAKE_SOURCE_DIR}/cmake/pylo_pch.h)
  # The target exists for its header alone: the anchor has no class for moc, and automoc's empty
  # file compiled against the header cost as much as the anchor itself.
  set_target_properties(${PYLO_TEST_PCH} PROPERTIES AUTOMOC OFF)
  pylo_target_warnings(${PYLO_TEST_PCH})
endmacro()

# pylo_add_test(NAME <name> SOURCES <files...> LIBS <targets...> [NEEDS_CERTS] [USES_DISPLAY] [TIMEOUT <s>])
# USES_DISPLAY: the suite shows windows on the session's X display (./test.sh starts one). Such
# suites take turns on it: keyboard focus and the pointer are one per display, so two of them
# typing at once steal each other's input. Every other suite runs without DISPLAY, so it cannot
# reach the display by accident and runs on the offscreen platform.
function(pylo_add_test)
  cmake_parse_arguments(T "NEEDS_CERTS;USES_DISPLAY" "NAME;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE pylo_test_support ${T_LIBS} Qt6::Test)
  target_precompile_headers(${T_NAME} REUSE_FROM ${PYLO_TEST_PCH})
  # A suite's test class lives in its own source, which includes its moc output at the end. moc
  # reads that one file without following its includes: given the include path, it parsed every
  # Qt and project header again for each suite (about 6 s of a processor each, 10 s of waiting)
  # for the same output, and automoc compiled an empty file beside it.
  set_target_properties(${T_NAME} PROPERTIES AUTOMOC OFF)
  set(moc_dir "${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}_moc")
  foreach(src ${T_SOURCES})
    get_filename_component(src_path "${src}" ABSOLUTE)
    get_filename_component(src_name "${src}" NAME_WE)
    file(STRINGS "${src_path}" moc_include REGEX "^#include \"${src_name}\\.moc\"")
    if(moc_include)
      add_custom_command(OUTPUT "${moc_dir}/${src_name}.moc"
        COMMAND Qt6::moc "${src_path}" -o "${moc_dir}/${src_name}.moc"
        DEPENDS "${src_path}" Qt6::moc
        COMMENT "moc ${src_name}.cpp" VERBATIM)
      target_sources(${T_NAME} PRIVATE "${moc_dir}/${src_name}.moc")
    endif()
  endforeach()
  target_include_directories(${T_NAME} PRIVATE "${moc_dir}")
  pylo_target_warnings(${T_NAME})
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  set(home "${CMAKE_BINARY_DIR}/test-home/${T_NAME}")
  file(MAKE_DIRECTORY "${home}")
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set(environment "TZ=${PYLO_TEST_TZ};HOME=${home};XDG_CONFIG_HOME=${home}/.config;XDG_DATA_HOME=${home}/.local/share;XDG_CACHE_HOME=${home}/.cache;QT_QPA_PLATFORM=offscreen;PYLO_TEST_HOME=${home};PYLO_TEST_CERT_DIR=${CMAKE_BINARY_DIR}/test-certs;LC_ALL=C.UTF-8")
  if(PYLO_SANITIZE)
    list(APPEND environment ${PYLO_SANITIZER_ENVIRONMENT})
  endif()
  set_tests_properties(${T_NAME} PROPERTIES TIMEOUT ${T_TIMEOUT} ENVIRONMENT "${environment}")
  if(T_NEEDS_CERTS)
    set_tests_properties(${T_NAME} PROPERTIES FIXTURES_REQUIRED pylo_test_certs)
  endif()
  if(T_USES_DISPLAY)
    set_tests_properties(${T_NAME} PROPERTIES RESOURCE_LOCK pylo_x_display LABELS display)
  else()
    set_tests_properties(${T_NAME} PROPERTIES ENVIRONMENT_MODIFICATION "DISPLAY=unset:")
  endif()
endfunction()

add_test(NAME generate_test_certs
  COMMAND ${CMAKE_SOURCE_DIR}/tools/standin_server/make_test_certs.sh ${CMAKE_BINARY_DIR}/test-certs)
set_tests_properties(generate_test_certs PROPERTIES FIXTURES_SETUP pylo_test_certs)

# The test session itself: it refuses to run the suites on a display that is not there.
add_test(NAME session_missing_x_server
  COMMAND ${CMAKE_SOURCE_DIR}/scripts/tests/missing_x_server.sh ${CMAKE_SOURCE_DIR}/scripts/test-session.sh)
