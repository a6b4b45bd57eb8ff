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
  set(command $<TARGET_FILE:${name}>)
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
