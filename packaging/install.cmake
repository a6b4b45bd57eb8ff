# Installation of the desktop program: the executable, its desktop entry and
# the ".kvault" file type. Included from the top-level CMakeLists.txt when the
# shell is built:   include(packaging/install.cmake)
# `cmake --install <build> [--prefix ~/.local]` then registers the file type;
# the desktop databases are refreshed when the tools are present.
include(GNUInstallDirs)
install(TARGETS quillock RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_CURRENT_LIST_DIR}/quillock.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/quillock-kvault.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
install(CODE "
  find_program(UPDATE_MIME update-mime-database)
  find_program(UPDATE_DESKTOP update-desktop-database)
  if(UPDATE_MIME)
    execute_process(COMMAND \${UPDATE_MIME} \"\$ENV{DESTDIR}${CMAKE_INSTALL_FULL_DATADIR}/mime\")
  endif()
  if(UPDATE_DESKTOP)
    execute_process(COMMAND \${UPDATE_DESKTOP} \"\$ENV{DESTDIR}${CMAKE_INSTALL_FULL_DATADIR}/applications\")
  endif()
")
