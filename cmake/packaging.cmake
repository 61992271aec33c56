# Install rules and packages: a .deb for Debian and its relatives, a .zip
# for Windows.
include(GNUInstallDirs)

if(WIN32)
  # Unpacked anywhere, the program runs from its folder with the README and
  # the licence beside it.
  install(TARGETS dravnik RUNTIME DESTINATION .)
  install(FILES README.md LICENSE DESTINATION .)
  set(CPACK_GENERATOR ZIP)
else()
  install(TARGETS dravnik RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES doc/dravnik.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES README.md LICENSE DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/dravnik)
  set(CPACK_GENERATOR DEB)
endif()

set(CPACK_PACKAGE_NAME dravnik)
set(CPACK_PACKAGE_VENDOR "Die Dravnik-Entwickler")
set(CPACK_PACKAGE_CONTACT "Die Dravnik-Entwickler")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "shortens CompeGPS waypoint files (.wpt)")
set(CPACK_PACKAGE_DESCRIPTION
    "Dravnik drops trailing zeros, dates, times, descriptions and symbol records
from waypoint files in the CompeGPS text layout, so that more waypoints fit on
a GPS device with little memory. No waypoint value changes. The program
speaks German.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES TRUE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

include(CPack)
