# Installing KORVAND as a desktop program (`cmake --install`), and its Debian package
# (`cpack -G DEB`, see scripts/build-deb.sh): the program, the command-line tool and
# the simulated board, the desktop entry, the icon, the ".kvx" type, the AppStream
# metadata, a manual page for each program, bash completion, and the copyright and
# changelog Debian asks for, each in its place. dpkg's triggers refresh the MIME and
# desktop databases.
include(GNUInstallDirs)
# Installing and packaging need only the installed targets, not every test: the
# scripts build those first.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY TRUE)

set(KORVAND_PACKAGING ${PROJECT_SOURCE_DIR}/packaging)

install(TARGETS korvand korvand-cli korvand-board-sim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${KORVAND_PACKAGING}/korvand.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${KORVAND_PACKAGING}/korvand.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${KORVAND_PACKAGING}/korvand.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)

install(FILES ${KORVAND_PACKAGING}/korvand.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
        RENAME example.meridax.korvand.metainfo.xml)
# bash-completion loads a command's file from here when the command is first completed.
install(FILES ${KORVAND_PACKAGING}/korvand-cli.bash-completion
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME korvand-cli)
install(FILES ${KORVAND_PACKAGING}/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/korvand)

# Manual pages and the changelog are installed compressed; -n keeps the archive the same
# from build to build.
set(KORVAND_COMPRESSED)
foreach(page korvand.1 korvand-cli.1 korvand-board-sim.1 changelog)
    set(out ${CMAKE_BINARY_DIR}/packaging/${page})
    add_custom_command(OUTPUT ${out}.gz
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
        COMMAND ${CMAKE_COMMAND} -E copy ${KORVAND_PACKAGING}/${page} ${out}
        COMMAND gzip -9nf ${out}
        DEPENDS ${KORVAND_PACKAGING}/${page}
        VERBATIM)
    list(APPEND KORVAND_COMPRESSED ${out}.gz)
endforeach()
add_custom_target(korvand_manpage ALL DEPENDS ${KORVAND_COMPRESSED})
install(FILES ${CMAKE_BINARY_DIR}/packaging/korvand.1.gz ${CMAKE_BINARY_DIR}/packaging/korvand-cli.1.gz
              ${CMAKE_BINARY_DIR}/packaging/korvand-board-sim.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_BINARY_DIR}/packaging/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/korvand)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME korvand)
set(CPACK_PACKAGE_VENDOR MERIDAX)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "MERIDAX <support@meridax.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "editor and live controller for 32-channel servo boards")
# One string: separate quoted pieces would become a list, joined by ";".
# Lines of at most 79 characters, as Debian's policy asks.
string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "KORVAND drives up to 32 hobby servos live from a desktop window, over a USB\n"
    "serial adapter or the board's Wi-Fi module. It records poses as command lists,\n"
    "plays them, stores them on the board and manages the board's files and\n"
    "settings. It includes korvand-cli, which does the same from the shell and\n"
    "diagnoses serial ports, and korvand-board-sim, a simulated board for trying\n"
    "it without hardware.")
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
