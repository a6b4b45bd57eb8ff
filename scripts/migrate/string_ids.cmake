# Script mode: writes OUT, the header of the string table's symbolic names,
# from TABLE (resources/strings.txt, rows "<id><TAB><name><TAB><text>").
# A row without a name, a name given twice or an id given twice stops the
# build, and so does every use of a name that has no row: the header is the
# only place that defines them.
file(STRINGS ${TABLE} rows REGEX "^[0-9]+\t" ENCODING UTF-8)
set(body "// Generated from resources/strings.txt; do not edit.\n#pragma once\n#include <cstdint>\n\nnamespace quillock::ids {\n\n")
foreach(row IN LISTS rows)
  # A ";" in a text splits a row into several list items; only the first
  # begins with an id, since texts hold no raw tabs.
  if(NOT row MATCHES "^([0-9]+)\t([^\t]*)\t")
    if(row MATCHES "^([0-9]+)\t")
      message(FATAL_ERROR "${TABLE}: row ${CMAKE_MATCH_1} has no symbolic name")
    endif()
    continue()
  endif()
  set(id ${CMAKE_MATCH_1})
  set(name ${CMAKE_MATCH_2})
  if(NOT name MATCHES "^k[A-Za-z0-9_]+$")
    message(FATAL_ERROR "${TABLE}: row ${id}: \"${name}\" is not a name of the form kName")
  endif()
  if(DEFINED row_of_${name})
    message(FATAL_ERROR "${TABLE}: the name ${name} is given to rows ${row_of_${name}} and ${id}")
  endif()
  if(DEFINED name_of_${id})
    message(FATAL_ERROR "${TABLE}: the id ${id} has more than one row")
  endif()
  set(row_of_${name} ${id})
  set(name_of_${id} ${name})
  string(APPEND body "inline constexpr std::uint32_t ${name} = ${id};\n")
endforeach()
string(APPEND body "\n}  // namespace quillock::ids\n")
file(WRITE ${OUT}.tmp "${body}")
file(COPY_FILE ${OUT}.tmp ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.tmp)
