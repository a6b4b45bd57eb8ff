# Installation of the desktop program: the executables with the language files
# and the help pages ("help/") beside them (the programs look for both in their
# own folder), links to them in bin/, the desktop entry and the ".kvault" file type.
#   cmake --install <build> [--prefix ~/.local]
# registers the file type; the desktop databases are refreshed when their tools
# are present.
include(GNUInstallDirs)
set(QUILLOCK_INSTALL_PROGRAM_DIR ${CMAKE_INSTALL_LIBDIR}/quillock)
install(TARGETS quillock quillock-cli RUNTIME DESTINATION ${QUILLOCK_INSTALL_PROGRAM_DIR})
file(GLOB QUILLOCK_LANGUAGE_FILES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/resources/lang/*.lng)
install(FILES ${QUILLOCK_LANGUAGE_FILES} DESTINATION ${QUILLOCK_INSTALL_PROGRAM_DIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/resources/help DESTINATION ${QUILLOCK_INSTALL_PROGRAM_DIR})
install(FILES ${CMAKE_CURRENT_LIST_DIR}/quillock.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/quillock-kvault.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
# The links in bin/ are relative, so the tree can move (DESTDIR, --prefix).
file(RELATIVE_PATH QUILLOCK_LINK_TARGET_DIR /prefix/${CMAKE_INSTALL_BINDIR}
     /prefix/${QUILLOCK_INSTALL_PROGRAM_DIR})
install(CODE "
  set(prefix \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
  file(MAKE_DIRECTORY \"\${prefix}/${CMAKE_INSTALL_BINDIR}\")
  foreach(program quillock quillock-cli)
    file(CREATE_LINK \"${QUILLOCK_LINK_TARGET_DIR}/\${program}\"
         \"\${prefix}/${CMAKE_INSTALL_BINDIR}/\${program}\" SYMBOLIC)
  endforeach()
  # A package leaves the databases to the system's triggers.
  if(NOT prefix MATCHES \"/_CPack_Packages/\")
    find_program(UPDATE_MIME update-mime-database)
    find_program(UPDATE_DESKTOP update-desktop-database)
  endif()
  if(UPDATE_MIME)
    execute_process(COMMAND \${UPDATE_MIME} \"\${prefix}/${CMAKE_INSTALL_DATADIR}/mime\")
  endif()
  if(UPDATE_DESKTOP)
    execute_process(COMMAND \${UPDATE_DESKTOP} \"\${prefix}/${CMAKE_INSTALL_DATADIR}/applications\")
  endif()
")
