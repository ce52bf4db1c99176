# The desktop package: what `cmake --install` puts under the prefix, and the Debian package CPack
# makes of it (`make package`, or `cpack -G DEB` in the build folder).
include(GNUInstallDirs)

set(CAFE_APP_ID "com.brelk.cafe" CACHE STRING "AppStream id of the game (reverse DNS)")
set(CAFE_DEVELOPER "Brelk Games" CACHE STRING "Who makes the game, as the package and its metadata name it")
set(CAFE_PROJECT_LICENSE "LicenseRef-proprietary" CACHE STRING "SPDX expression of the game's licence")
set(CAFE_PACKAGE_MAINTAINER "Brelk Games <cafe@brelk.games>" CACHE STRING "Maintainer field of the Debian package")
set(CAFE_RELEASE_DATE "2026-12-24" CACHE STRING "Release date of this version, as the metadata states it")

set(CAFE_SUMMARY "casual game about pouring layered coffee drinks")
# A game's binary goes to games/ (/usr/games in the package), as Debian's policy has it.
install(TARGETS cafe RUNTIME DESTINATION games)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/cafe.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
configure_file(${CMAKE_CURRENT_LIST_DIR}/cafe.metainfo.xml.in ${CMAKE_BINARY_DIR}/packaging/${CAFE_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/${CAFE_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# The icons are drawn by cafe_icon at build time (app/CMakeLists.txt, target cafe_icons).
foreach(size IN LISTS CAFE_ICON_SIZES)
  install(FILES ${CAFE_ICON_DIR}/${size}x${size}/apps/cafe.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# What Debian wants beside every binary package: the changelog (a native package's changelog.gz),
# the copyright file in the machine-readable format, and a manual page, made from `cafe --help` by
# help2man (section 6, the games).
set(CAFE_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/cafe)
set(CAFE_PACKAGE_OUT ${CMAKE_BINARY_DIR}/packaging)
add_custom_command(OUTPUT ${CAFE_PACKAGE_OUT}/changelog.gz
                   COMMAND gzip -9n -c ${CMAKE_CURRENT_LIST_DIR}/changelog > ${CAFE_PACKAGE_OUT}/changelog.gz
                   DEPENDS ${CMAKE_CURRENT_LIST_DIR}/changelog)
find_program(CAFE_HELP2MAN help2man)
if(CAFE_HELP2MAN)
  # Run by its name from its own folder, so the usage line says "cafe", not the build path.
  add_custom_command(OUTPUT ${CAFE_PACKAGE_OUT}/cafe.6.gz
                     COMMAND ${CMAKE_COMMAND} -E env "PATH=$<TARGET_FILE_DIR:cafe>:$ENV{PATH}" ASAN_OPTIONS=detect_leaks=0
                             ${CAFE_HELP2MAN} --no-info --section=6 --version-string=${PROJECT_VERSION}
                             "--name=${CAFE_SUMMARY}" --output=${CAFE_PACKAGE_OUT}/cafe.6 cafe
                     COMMAND gzip -9nf ${CAFE_PACKAGE_OUT}/cafe.6
                     DEPENDS cafe
                     COMMENT "Writing the manual page from cafe --help")
  add_custom_target(cafe_package_docs ALL DEPENDS ${CAFE_PACKAGE_OUT}/changelog.gz ${CAFE_PACKAGE_OUT}/cafe.6.gz)
  install(FILES ${CAFE_PACKAGE_OUT}/cafe.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
else()
  message(STATUS "help2man not found: no manual page (scripts/install-deps.sh installs it)")
  add_custom_target(cafe_package_docs ALL DEPENDS ${CAFE_PACKAGE_OUT}/changelog.gz)
endif()
install(FILES ${CAFE_PACKAGE_OUT}/changelog.gz ${CMAKE_CURRENT_LIST_DIR}/copyright DESTINATION ${CAFE_DOC_DIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME cafe)
set(CPACK_PACKAGE_VENDOR "${CAFE_DEVELOPER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${CAFE_SUMMARY}")
# The long description, under the summary as its first line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Each cup shows a target drink of coloured layers: coffee, milks, syrups, or
two of them blended in one layer. Hold the machine's drink buttons to pour
until the cup matches. Three cups make a day; a won day pays money for cup
designs and improvements of the cafe room.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # cafe_<version>_<arch>.deb
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CAFE_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_STRIP_FILES ON)
# dpkg-shlibdeps names the libraries the binary links (SDL2, SDL2_ttf, GLES, SQLite, fmt, the C++
# runtime). What is only opened at run time is listed by hand: EGL (SDL loads it to make the GL
# context; it brings Mesa's EGL), and the DejaVu fonts the interface draws its texts with.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libegl1, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libgl1-mesa-dri")
include(CPack)
