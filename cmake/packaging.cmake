# Install rules and packages: a .deb for Debian and its relatives, a .zip
# for Windows.
include(GNUInstallDirs)

set(DRAVNIK_MAINTAINER "Die Dravnik-Entwickler <dravnik@example.org>")
set(dravnik_packaging_dir ${CMAKE_CURRENT_BINARY_DIR}/packaging)

if(WIN32)
  # Windows has no man: the manual goes into the zip as a text Notepad shows
  # right (packaging/manual_text.cmake).
  find_program(DRAVNIK_MANDOC mandoc)
  find_program(DRAVNIK_COL col)
  if(NOT DRAVNIK_MANDOC OR NOT DRAVNIK_COL)
    message(FATAL_ERROR "The zip's dravnik.txt is made with mandoc and col "
                        "(Debian packages mandoc and bsdextrautils)")
  endif()
  set(manual_text ${dravnik_packaging_dir}/dravnik.txt)
  add_custom_command(OUTPUT ${manual_text}
    COMMAND ${CMAKE_COMMAND} -DMANDOC=${DRAVNIK_MANDOC} -DCOL=${DRAVNIK_COL}
      -DMANUAL=${PROJECT_SOURCE_DIR}/doc/dravnik.1 -DOUTPUT=${manual_text}
      -P ${PROJECT_SOURCE_DIR}/packaging/manual_text.cmake
    DEPENDS ${PROJECT_SOURCE_DIR}/doc/dravnik.1 ${PROJECT_SOURCE_DIR}/packaging/manual_text.cmake
    COMMENT "Writing the manual as text for Windows"
    VERBATIM)
  add_custom_target(dravnik_manual_text ALL DEPENDS ${manual_text})

  # dravnik.exe carries parts of the MinGW-w64 runtime (its C runtime
  # additions and winpthreads), whose licences ask that their notices come
  # with the program: the toolchain's own list of them goes along.
  set(DRAVNIK_MINGW_NOTICES /usr/share/doc/mingw-w64-x86-64-dev/copyright CACHE FILEPATH
      "Copyright and licence notices of the MinGW-w64 runtime linked into dravnik.exe")
  if(NOT EXISTS ${DRAVNIK_MINGW_NOTICES})
    message(FATAL_ERROR "The notices of the MinGW-w64 runtime, ${DRAVNIK_MINGW_NOTICES}, are "
                        "missing (Debian package mingw-w64-x86-64-dev); set DRAVNIK_MINGW_NOTICES")
  endif()

  # Unpacked anywhere, the program runs from its folder with the README, the
  # manual and the licences beside it.
  install(TARGETS dravnik RUNTIME DESTINATION .)
  install(FILES README.md LICENSE ${manual_text} DESTINATION .)
  install(FILES ${DRAVNIK_MINGW_NOTICES} DESTINATION . RENAME LICENSE-mingw-w64.txt)
  set(CPACK_GENERATOR ZIP)
else()
  # Debian's layout: the manual page and the changelog compressed with
  # gzip -9n (no name or time stamp in them, so that the same sources give
  # the same package), and the licence in the machine-readable copyright file.
  find_program(DRAVNIK_GZIP gzip REQUIRED)
  set(compressed)
  foreach(source doc/dravnik.1 packaging/changelog)
    get_filename_component(name ${source} NAME)
    set(compressed_file ${dravnik_packaging_dir}/${name}.gz)
    add_custom_command(OUTPUT ${compressed_file}
      COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/${source} ${dravnik_packaging_dir}/${name}
      COMMAND ${DRAVNIK_GZIP} -9nf ${dravnik_packaging_dir}/${name}
      DEPENDS ${PROJECT_SOURCE_DIR}/${source}
      VERBATIM)
    list(APPEND compressed ${compressed_file})
  endforeach()
  add_custom_target(dravnik_compressed_docs ALL DEPENDS ${compressed})

  # The licence text of LICENSE, in the copyright file's form: each line
  # indented by one space, an empty line as " .".
  file(READ ${PROJECT_SOURCE_DIR}/LICENSE license)
  if(NOT license MATCHES "Copyright \\(c\\) ([^\n]+)\n\n(.+)$")
    message(FATAL_ERROR "LICENSE no longer has its copyright line before the licence text")
  endif()
  set(DRAVNIK_COPYRIGHT ${CMAKE_MATCH_1})
  string(STRIP "${CMAKE_MATCH_2}" license_text)
  string(REPLACE "\n\n" "\n.\n" license_text "${license_text}")
  string(REPLACE "\n" "\n " DRAVNIK_LICENSE_TEXT " ${license_text}")
  configure_file(packaging/copyright.in ${dravnik_packaging_dir}/copyright @ONLY)

  set(doc_dir ${CMAKE_INSTALL_DATAROOTDIR}/doc/dravnik)
  install(TARGETS dravnik RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${dravnik_packaging_dir}/dravnik.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES README.md ${dravnik_packaging_dir}/copyright
                ${dravnik_packaging_dir}/changelog.gz DESTINATION ${doc_dir})
  set(CPACK_GENERATOR DEB)
endif()

set(CPACK_PACKAGE_NAME dravnik)
set(CPACK_PACKAGE_VENDOR "Die Dravnik-Entwickler")
set(CPACK_PACKAGE_CONTACT ${DRAVNIK_MAINTAINER})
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
