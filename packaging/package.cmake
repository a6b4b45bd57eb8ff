# `make package` (cpack): a Debian package of the desktop program with the
# command-line tool, the language files, the help pages, the desktop entry and
# the ".kvault" file type. The library dependencies are worked out from the
# programs (dpkg-shlibdeps); the Qt platform plugins and the tools that open
# web pages are named here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quillock)
set(CPACK_PACKAGE_VENDOR "Tarnwick")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Quillock developers <quillock@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Password manager with encrypted password files and AutoFill")
set(CPACK_PACKAGE_DESCRIPTION
    "Tarnwick Quillock keeps user names, passwords, PINs, card data, TAN lists,
memos and files in encrypted password files (.kvault), fills the login
windows of other programs, generates and rates passwords, and imports,
exports and synchronises password files.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, qt6-translations-l10n, at-spi2-core")
include(CPack)
