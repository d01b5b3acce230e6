# Installation layout and the Debian package (scripts/package builds it with CPack).
include(GNUInstallDirs)

# floka-cli hands most commands to its companions, which must lie beside it.
install(TARGETS floka floka-cli floka-cli-flocks floka-cli-central floka-cli-serve floka-devsim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The shipped files that a new data folder gets a copy of.
install(FILES ${CMAKE_BINARY_DIR}/Translator.sqlite DESTINATION ${CMAKE_INSTALL_DATADIR}/floka)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/resources/logos/ DESTINATION ${CMAKE_INSTALL_DATADIR}/floka/Logos)
# The made-up example target curve the manual names, to try the import with.
install(FILES ${PROJECT_SOURCE_DIR}/resources/targets/example-made-up.csv
        DESTINATION ${CMAKE_INSTALL_DATADIR}/floka/targets)

install(FILES ${PROJECT_SOURCE_DIR}/resources/desktop/org.floka.Floka.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/resources/desktop/org.floka.Floka.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${PROJECT_SOURCE_DIR}/resources/icons/floka.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# The manual with its pictures; the program looks for it in ../share/doc/floka.
file(GLOB _floka_manual_pictures CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/*.png)
file(GLOB _floka_manuals CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/manual*.md)
install(FILES ${_floka_manuals} ${_floka_manual_pictures}
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${PROJECT_SOURCE_DIR}/resources/package/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The package's maintainer, in the changelog and the control file; scripts/package sets it.
set(FLOKA_MAINTAINER "Floka project <packaging@floka.invalid>" CACHE STRING "Maintainer of the Debian package")
# Packaging installs what it built for the package; "install" must not build every test first.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

# Debian wants compressed man pages and changelog, reproducibly (no time stamp in the gzip header).
set(_floka_gz)
foreach(_page floka floka-cli floka-devsim)
    set(_out ${CMAKE_BINARY_DIR}/man/${_page}.1.gz)
    add_custom_command(OUTPUT ${_out}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
        COMMAND gzip -9nc ${PROJECT_SOURCE_DIR}/docs/man/${_page}.1 > ${_out}
        DEPENDS ${PROJECT_SOURCE_DIR}/docs/man/${_page}.1 VERBATIM)
    list(APPEND _floka_gz ${_out})
    install(FILES ${_out} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
string(TIMESTAMP _floka_changelog_date "%a, %d %b %Y 00:00:00 +0000" UTC)
file(WRITE ${CMAKE_BINARY_DIR}/changelog
    "floka (${PROJECT_VERSION}) unstable; urgency=medium\n\n"
    "  * Release ${PROJECT_VERSION}.\n\n"
    " -- ${FLOKA_MAINTAINER}  ${_floka_changelog_date}\n")
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/changelog.gz
    COMMAND gzip -9nc ${CMAKE_BINARY_DIR}/changelog > ${CMAKE_BINARY_DIR}/changelog.gz
    DEPENDS ${CMAKE_BINARY_DIR}/changelog VERBATIM)
list(APPEND _floka_gz ${CMAKE_BINARY_DIR}/changelog.gz)
install(FILES ${CMAKE_BINARY_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
add_custom_target(floka_package_files ALL DEPENDS ${_floka_gz})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME floka)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${FLOKA_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "evaluation of poultry weighings from battery platform scales")
# CPack puts the summary in front as the synopsis; this is the extended part, lines under 80.
string(JOIN "\n" CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Floka reads the test series that a platform scale for live birds recorded"
    "in the barn over a serial line (USB or Bluetooth), keeps them in a local"
    "SQLite database and evaluates any selection: bird count, minimum, maximum,"
    "mean, standard deviation, coefficient of variation, uniformity and a"
    "histogram, by gender, in grams or pounds. It prints evaluation reports,"
    "exports CSV files and uploads series to the maker's cloud service."
    "."
    "Reading a scale needs the rights of the dialout group: add the user with"
    "'sudo adduser USER dialout' and log in again.")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Fonts for Chinese and Cyrillic captions and reports, the SQLite driver Qt loads as a plugin,
# Qt Bluetooth for scales paired over Bluetooth, and the optional DataMatrix library that is
# opened at run time. The system's Bluetooth service (bluez) is recommended: without it the
# program says so and reads scales over cables and networks only.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite, libsqlite3-0, libqt6bluetooth6, qt6-translations-l10n, fonts-dejavu-core, fonts-liberation, fonts-noto-cjk, libqrencode4")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "bluez, libdmtx0b, xdg-utils")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
