# quillock_embed_theme_icons(<target> LIST <file> [THEME <dir>])
# Copies the icons named in LIST (one name a line, "#" starts a comment) from
# the installed icon theme into the build tree and embeds them into <target>
# as the Qt resources ":/theme/<size>/<name>.png", so that the program shows
# the same pictures on every desktop. Only the sizes the theme has for a name
# are taken; every name must have its 16x16 picture.
include_guard(GLOBAL)

set(QUILLOCK_ICON_THEME_DIR /usr/share/icons/oxygen/base CACHE PATH
    "Base folder of the Oxygen icon theme (Debian package oxygen-icon-theme)")

function(quillock_embed_theme_icons target)
  cmake_parse_arguments(ARG "" "LIST" "" ${ARGN})
  set(theme ${QUILLOCK_ICON_THEME_DIR})
  if(NOT EXISTS ${theme}/16x16)
    message(FATAL_ERROR "The Oxygen icon theme is missing (${theme}); "
                        "scripts/install-deps.sh installs it (oxygen-icon-theme).")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ARG_LIST})
  file(STRINGS ${ARG_LIST} lines)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/theme_icons)
  file(REMOVE_RECURSE ${out})
  set(files "")
  foreach(name IN LISTS lines)
    string(STRIP "${name}" name)
    if(name STREQUAL "" OR name MATCHES "^#")
      continue()
    endif()
    foreach(size 16x16 22x22 32x32 48x48)
      file(GLOB found ${theme}/${size}/*/${name}.png)
      if(NOT found)
        if(size STREQUAL "16x16")
          message(FATAL_ERROR "Icon ${name} is not in the theme at ${theme}/16x16.")
        endif()
        continue()
      endif()
      list(GET found 0 source)
      configure_file(${source} ${out}/${size}/${name}.png COPYONLY)
      list(APPEND files ${out}/${size}/${name}.png)
    endforeach()
  endforeach()
  qt_add_resources(${target} quillock_theme_icons PREFIX /theme BASE ${out} FILES ${files})
endfunction()
