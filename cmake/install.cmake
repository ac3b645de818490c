# Installing KORVAND as a desktop program (`cmake --install`), and its Debian package
# (`cpack -G DEB`, see scripts/build-deb.sh): the program and the simulated board, the
# desktop entry, the icon, the ".kvx" type and the manual page, each in its
# freedesktop place. dpkg's triggers refresh the MIME and desktop databases.
include(GNUInstallDirs)
# Installing and packaging need only the installed targets, not every test: the
# scripts build those first.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY TRUE)

set(KORVAND_PACKAGING ${PROJECT_SOURCE_DIR}/packaging)

install(TARGETS korvand korvand-board-sim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${KORVAND_PACKAGING}/korvand.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${KORVAND_PACKAGING}/korvand.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${KORVAND_PACKAGING}/korvand.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)

# Manual pages are installed compressed; -n keeps the archive the same from build to build.
set(KORVAND_MANPAGE ${CMAKE_BINARY_DIR}/packaging/korvand.1)
add_custom_command(OUTPUT ${KORVAND_MANPAGE}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
    COMMAND ${CMAKE_COMMAND} -E copy ${KORVAND_PACKAGING}/korvand.1 ${KORVAND_MANPAGE}
    COMMAND gzip -9nf ${KORVAND_MANPAGE}
    DEPENDS ${KORVAND_PACKAGING}/korvand.1
    VERBATIM)
add_custom_target(korvand_manpage ALL DEPENDS ${KORVAND_MANPAGE}.gz)
install(FILES ${KORVAND_MANPAGE}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME korvand)
set(CPACK_PACKAGE_VENDOR MERIDAX)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "MERIDAX <support@meridax.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "editor and live controller for 32-channel servo boards")
# One string: separate quoted pieces would become a list, joined by ";".
string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "KORVAND drives up to 32 hobby servos live from a desktop window over a USB serial\n"
    "adapter or the board's Wi-Fi module, records poses as command lists, plays them,\n"
    "stores them on the board and manages the board's files and settings. It includes\n"
    "korvand-board-sim, a simulated board for trying it without hardware.")
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.meridax.example/")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
# The shared libraries the programs link come from dpkg-shlibdeps, with Debian's own
# package names; the rest is what Qt loads at run time or what the texts need.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-noto-cjk | fonts-wqy-microhei")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "desktop-file-utils, shared-mime-info")
include(CPack)
