# format-check: fails when a C++ file of ours differs from what clang-format
# makes of it (the style is in .clang-format; `make format` applies it).
# `make test` runs it first.
include_guard(GLOBAL)

find_program(CLANG_FORMAT clang-format)
if(NOT CLANG_FORMAT)
  message(STATUS "clang-format not found: no format-check target")
  return()
endif()
set(format_files)
foreach(folder src tests bench fuzz)
  file(GLOB_RECURSE found CONFIGURE_DEPENDS
       ${PROJECT_SOURCE_DIR}/${folder}/*.cpp ${PROJECT_SOURCE_DIR}/${folder}/*.h)
  list(APPEND format_files ${found})
endforeach()
list(SORT format_files)
add_custom_target(format-check
  COMMAND ${CLANG_FORMAT} --dry-run --Werror --style=file ${format_files}
  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
  COMMENT "Checking the format of the C++ files (make format fixes it)"
  VERBATIM)
