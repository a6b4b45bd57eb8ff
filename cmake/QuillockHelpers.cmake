# Helpers shared by every folder's CMakeLists.txt.
include_guard(GLOBAL)

# quillock_library(<folder> DEPS <targets...> [EXCLUDE <regex...>])
# One static library per core folder, named quillock_<folder>, built from every
# .cpp in src/<folder> (subfolders included). Headers are included as
# "<folder>/<file>.h" relative to src/.
function(quillock_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(pattern IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${pattern}")
  endforeach()
  if(sources)
    add_library(quillock_${name} STATIC ${sources})
    target_include_directories(quillock_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(quillock_${name} PUBLIC ${ARG_DEPS})
  else()
    # A folder whose code has not been written yet still takes part in the graph.
    add_library(quillock_${name} INTERFACE)
    target_include_directories(quillock_${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(quillock_${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# quillock_qt_precompiled_headers(<target> [HEADERS <more...>])
# With QUILLOCK_PCH, the Qt headers most of the shell includes are parsed
# once per target instead of once per file.
function(quillock_qt_precompiled_headers target)
  cmake_parse_arguments(ARG "" "" "HEADERS" ${ARGN})
  if(QUILLOCK_PCH)
    target_precompile_headers(${target} PRIVATE
      <QApplication> <QCheckBox> <QComboBox> <QDialog> <QDialogButtonBox> <QFileInfo>
      <QGridLayout> <QHBoxLayout> <QLabel> <QLineEdit> <QPushButton> <QString>
      <QVBoxLayout> <QWidget> <memory> <string> <vector> ${ARG_HEADERS})
  endif()
endfunction()

# Test code is compiled with little optimisation: it compiles a third faster,
# and what it checks runs in the libraries, which keep the build's level.
function(quillock_test_optimisation target)
  target_compile_options(${target} PRIVATE $<$<CONFIG:Release,RelWithDebInfo>:-O1>)
endfunction()

# quillock_test(<name> SOURCES <files...> DEPS <targets...> [X11] [QT] [DBUS])
# A GoogleTest (or QtTest with QT) binary registered with ctest. X11 tests run
# under their own Xvfb server through xvfb-run; QT tests run offscreen, or on
# that X server with X11. DBUS tests get a private session bus of their own
# (dbus-run-session).
function(quillock_test name)
  cmake_parse_arguments(ARG "X11;QT;DBUS" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  if(ARG_QT)
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} Qt6::Test)
  else()
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  endif()
  target_compile_definitions(${name} PRIVATE
    QUILLOCK_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data")
  quillock_test_optimisation(${name})
  set(flags)
  foreach(flag X11 QT DBUS)
    if(ARG_${flag})
      list(APPEND flags ${flag})
    endif()
  endforeach()
  quillock_add_test(${name} PROGRAM ${name} ${flags})
endfunction()

# quillock_add_test(<name> PROGRAM <target> [ARGS <args...>] [X11] [QT] [DBUS])
# Registers a run of <target> with ctest, under Xvfb, offscreen or with its
# own session bus as for quillock_test.
function(quillock_add_test name)
  cmake_parse_arguments(ARG "X11;QT;DBUS" "PROGRAM" "ARGS" ${ARGN})
  set(command $<TARGET_FILE:${ARG_PROGRAM}> ${ARG_ARGS})
  if(ARG_DBUS)
    find_program(DBUS_RUN_SESSION dbus-run-session REQUIRED)
    set(command ${DBUS_RUN_SESSION} -- ${command})
  endif()
  if(ARG_X11)
    find_program(XVFB_RUN xvfb-run REQUIRED)
    set(command ${XVFB_RUN} -a -s "-screen 0 1280x1024x24" ${command})
  endif()
  add_test(NAME ${name} COMMAND ${command})
  if(ARG_QT AND ARG_X11)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=xcb")
  elseif(ARG_QT)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT 600)
  if(ARG_X11)
    # xvfb-run -a picks the first free display; two starting at once in one
    # ctest run could pick the same one.
    set_tests_properties(${name} PROPERTIES RESOURCE_LOCK xvfb)
  endif()
endfunction()

# quillock_qt_tests(<program> PREFIX <prefix> DEPS <targets...> [X11] [DBUS])
# The QtTest classes of one folder (every *_test.cpp in it) built into one
# program with the runner of tests/shell/support, and one ctest entry per
# file, <prefix><file name>, that runs only that file's class in a process of
# its own. The files keep QTEST_MAIN(Class); tests/shell/support/qt_test_registry.h
# (included into each) turns it into a registration.
function(quillock_qt_tests program)
  cmake_parse_arguments(ARG "X11;DBUS" "PREFIX" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  if(NOT sources)
    return()
  endif()
  set(support ${PROJECT_SOURCE_DIR}/tests/shell/support)
  add_executable(${program} ${sources})
  set_target_properties(${program} PROPERTIES AUTOMOC ON)
  # The moc step only follows the files it has seen: when the list of files
  # changes, its time stamp goes, so that it looks at the new ones too.
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${program}_sources.txt)
  set(old_list)
  if(EXISTS ${list_file})
    file(READ ${list_file} old_list)
  endif()
  if(NOT old_list STREQUAL "${sources}")
    file(WRITE ${list_file} "${sources}")
    file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${program}_autogen/timestamp)
  endif()
  target_include_directories(${program} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${support}/..)
  target_link_libraries(${program} PRIVATE quillock_shell_test_support ${ARG_DEPS})
  target_compile_options(${program} PRIVATE -include ${support}/qt_test_registry.h)
  target_compile_definitions(${program} PRIVATE
    QUILLOCK_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data")
  quillock_test_optimisation(${program})
  quillock_qt_precompiled_headers(${program} HEADERS <QTest>)
  set(flags QT)
  foreach(flag X11 DBUS)
    if(ARG_${flag})
      list(APPEND flags ${flag})
    endif()
  endforeach()
  foreach(source IN LISTS sources)
    get_filename_component(name ${source} NAME_WE)
    quillock_add_test(${ARG_PREFIX}${name} PROGRAM ${program} ARGS ${name} ${flags})
  endforeach()
endfunction()

# quillock_embed(<target> <output.cpp> FILES <files...> BASE <dir>)
# Compiles files into the program. Each becomes an entry of the resource
# directory that framework/resources.h looks up by its path relative to BASE.
function(quillock_embed out_cpp)
  cmake_parse_arguments(ARG "" "BASE" "FILES" ${ARGN})
  add_custom_command(
    OUTPUT ${out_cpp}
    COMMAND ${CMAKE_COMMAND} -DOUT=${out_cpp} -DBASE=${ARG_BASE}
            "-DFILES=${ARG_FILES}" -P ${PROJECT_SOURCE_DIR}/cmake/EmbedFiles.cmake
    DEPENDS ${ARG_FILES} ${PROJECT_SOURCE_DIR}/cmake/EmbedFiles.cmake
    COMMENT "Embedding resources"
    VERBATIM)
endfunction()

# Language files (resources/lang/*.lng) are looked up beside the program:
# copies them next to the target's executable after every build.
function(quillock_copy_language_files target)
  file(GLOB language_files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/resources/lang/*.lng)
  foreach(file IN LISTS language_files)
    get_filename_component(name ${file} NAME)
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E copy_if_different ${file} $<TARGET_FILE_DIR:${target}>/${name}
      VERBATIM)
  endforeach()
endfunction()
