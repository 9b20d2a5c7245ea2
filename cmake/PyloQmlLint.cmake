# The views are linted as a test (tree_qmllint): a view that loads without what it needs (an
# import, a type, an id of another file) passes every structural suite and is drawn unstyled or
# not at all. qt_add_qml_module makes a lint target of its own (<target>_qmllint), but it runs
# qmllint with its default warning levels and only when asked; scripts/check-qml.sh holds the
# levels this tree fails on.
#
# pylo_qml_lint(<target>) registers the QML module of <target> with the test: it writes the
# arguments of Qt's own lint target (the same import paths, the module's generated resource files
# and every QML file of the module) to qmllint/<target>.args under the build directory, one per
# line after the folder qmllint runs in. A module added later calls it beside its
# qt_add_qml_module.
function(pylo_qml_lint target)
  get_target_property(output_dir ${target} QT_QML_MODULE_OUTPUT_DIRECTORY)
  get_target_property(target_path ${target} QT_QML_MODULE_TARGET_PATH)
  # As Qt's lint target: the folder above the module's own path, where `import <URI>` finds the
  # module's qmldir and the types its C++ side registers.
  if(NOT output_dir MATCHES "/${target_path}$")
    message(FATAL_ERROR "${target}: the QML module's OUTPUT_DIRECTORY (${output_dir}) must end in ${target_path}, "
      "or qmllint cannot find the module by its import")
  endif()
  string(REGEX REPLACE "/${target_path}$" "" import_base "${output_dir}")
  set(args_file "${CMAKE_BINARY_DIR}/qmllint/${target}.args")
  set(import_paths "$<TARGET_PROPERTY:${target},QT_QML_IMPORT_PATH>")
  set(resources "$<TARGET_PROPERTY:${target},_qt_generated_qrc_files>")
  set(files "$<TARGET_PROPERTY:${target},QT_QML_LINT_FILES>")
  string(JOIN "\n" content
    "$<TARGET_PROPERTY:${target},SOURCE_DIR>"
    "$<$<BOOL:${import_paths}>:-I\n$<JOIN:${import_paths},\n-I\n>>"
    "-I" "${import_base}"
    "-I" "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_QML}"
    "$<$<BOOL:${resources}>:--resource\n$<JOIN:${resources},\n--resource\n>>"
    "$<JOIN:${files},\n>"
  )
  file(GENERATE OUTPUT "${args_file}" CONTENT "${content}\n")
  set_property(GLOBAL APPEND PROPERTY PYLO_QML_LINT_ARGS "${args_file}")
endfunction()

# Called once at the end of the top-level CMakeLists.txt, after every module has registered.
function(pylo_add_qml_lint_test)
  get_property(args_files GLOBAL PROPERTY PYLO_QML_LINT_ARGS)
  if(NOT args_files)
    return()
  endif()
  # The Qt tool itself, the one qt_add_qml_module's lint target runs.
  add_test(NAME tree_qmllint COMMAND ${CMAKE_SOURCE_DIR}/scripts/check-qml.sh --qmllint $<TARGET_FILE:Qt6::qmllint> ${args_files})
endfunction()
