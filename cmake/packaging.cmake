# What `cmake --install` puts beside the programs (their manual pages, the README and the pages of
# docs/, the dashboard, the changelog and the copyright) and the Debian package that CPack builds from the same install
# rules: `cpack -G DEB` in a build folder.
include(GNUInstallDirs)

# Compressed as Debian keeps them: gzip -9, without the file's name and time.
function(sb_compressed source compressed)
  add_custom_command(OUTPUT ${compressed}
    COMMAND gzip -9nc ${source} > ${compressed}
    DEPENDS ${source}
    COMMENT "Compressing ${source}")
endfunction()

# The manual pages (cmake/man_pages.cmake), each built from its source (docs/man/NAME.SECTION.in)
# and the parts it includes (docs/man/parts/), so that what several pages say alike is written
# once.
file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/man ${PROJECT_BINARY_DIR}/package)
file(GLOB sb_man_parts CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/man/parts/*.man)
include(${PROJECT_SOURCE_DIR}/cmake/man_pages.cmake)
sb_man_pages(sb_man_pages)
foreach(page IN LISTS sb_man_pages)
  string(REGEX REPLACE "\\.[0-9]$" "" name ${page})
  string(REGEX MATCH "[0-9]$" section ${page})
  set(source ${PROJECT_SOURCE_DIR}/docs/man/${page}.in)
  set(built ${PROJECT_BINARY_DIR}/man/${page})
  add_custom_command(OUTPUT ${built}
    COMMAND ${CMAKE_COMMAND} -DSOURCE=${source} -DOUTPUT=${built} -DPAGE=${name}
            "-DPROGRAMS=${SB_PROGRAMS}" -P ${PROJECT_SOURCE_DIR}/cmake/make_man_page.cmake
    DEPENDS ${source} ${sb_man_parts} ${PROJECT_SOURCE_DIR}/cmake/make_man_page.cmake
    COMMENT "Building the manual page ${name}(${section})"
    VERBATIM)
  sb_compressed(${built} ${built}.gz)
  list(APPEND sb_compressed_files ${built}.gz)
  install(FILES ${built}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endforeach()

# The example configuration of a league's brokers (docs/league.md is among the pages below),
# and the screenshots the pages show.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/examples/league
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples
        FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/images DESTINATION ${CMAKE_INSTALL_DOCDIR}
        FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

# The changelog, whose newest entry must be this version.
set(sb_changelog ${PROJECT_SOURCE_DIR}/packaging/changelog)
file(STRINGS ${sb_changelog} sb_changelog_head LIMIT_COUNT 1)
if(NOT sb_changelog_head MATCHES "^scoreboard \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog: its first entry is not version ${PROJECT_VERSION}")
endif()
sb_compressed(${sb_changelog} ${PROJECT_BINARY_DIR}/package/changelog.gz)
list(APPEND sb_compressed_files ${PROJECT_BINARY_DIR}/package/changelog.gz)
add_custom_target(sb_installed_documents ALL DEPENDS ${sb_compressed_files})
install(FILES ${PROJECT_BINARY_DIR}/package/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The copyright in Debian's machine-readable form: the holders and the licence from LICENSE, its
# text in the form's indented lines.
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE sb_licence_lines)
set(sb_licence_text "")
set(sb_copyright_holders "")
foreach(line IN LISTS sb_licence_lines)
  if(line MATCHES "^Copyright \\(c\\) (.+)$")
    set(sb_copyright_holders ${CMAKE_MATCH_1})
  elseif(sb_copyright_holders AND line STREQUAL "")
    string(APPEND sb_licence_text " .\n")
  elseif(sb_copyright_holders)
    string(APPEND sb_licence_text " ${line}\n")
  endif()
endforeach()
if(NOT sb_copyright_holders)
  message(FATAL_ERROR "LICENSE: no line \"Copyright (c) YEAR HOLDERS\"")
endif()
string(REGEX REPLACE "^ \\.\n" "" sb_licence_text "${sb_licence_text}")
file(READ ${PROJECT_SOURCE_DIR}/packaging/copyright.in sb_copyright)
file(WRITE ${PROJECT_BINARY_DIR}/package/copyright
     "${sb_copyright}${sb_licence_text}")
install(FILES ${PROJECT_BINARY_DIR}/package/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The README, HACKING.md and every page of docs/ with its pictures, side by side in the
# documentation folder, their links between them made to match (flat_document.cmake). Each page
# is kept as it is, not compressed: the pages link to each other, and the manual pages name
# wiring.md by its path.
file(GLOB sb_pages CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/*.md)
file(GLOB sb_pictures CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/*.svg
     ${PROJECT_SOURCE_DIR}/docs/*.png)
file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/package/doc)
foreach(page ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/HACKING.md ${sb_pages})
  get_filename_component(name ${page} NAME)
  set(copy ${PROJECT_BINARY_DIR}/package/doc/${name})
  add_custom_command(OUTPUT ${copy}
    COMMAND ${CMAKE_COMMAND} -DIN=${page} -DOUT=${copy}
            -P ${PROJECT_SOURCE_DIR}/cmake/flat_document.cmake
    DEPENDS ${page} ${PROJECT_SOURCE_DIR}/cmake/flat_document.cmake
    COMMENT "Placing ${name} among the package's documents")
  list(APPEND sb_documents ${copy})
endforeach()
add_custom_target(sb_package_documents ALL DEPENDS ${sb_documents})
install(FILES ${sb_documents} ${sb_pictures} DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The venue dashboard, a static page that the broker's WebSocket listener serves (http_dir).
if(TARGET sb_feed)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/platform/linux/feed/dashboard/
          DESTINATION ${CMAKE_INSTALL_DATADIR}/scoreboard/dashboard
          FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
          DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                WORLD_READ WORLD_EXECUTE)
endif()

# The package's set-up for real-time priority, for the members of the group scoreboard that
# postinst creates: a polkit rule that lets RealtimeKit grant it from any session, and for a
# machine without RealtimeKit an rtprio and a memlock limit. Only in the package: `cmake
# --install` leaves the system's configuration alone (`--component system` installs it too).
install(FILES ${PROJECT_SOURCE_DIR}/packaging/scoreboard.rules
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/polkit-1/rules.d RENAME 60-scoreboard.rules
        COMPONENT system EXCLUDE_FROM_ALL)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/scoreboard-limits.conf
        DESTINATION /etc/security/limits.d RENAME scoreboard.conf
        COMPONENT system EXCLUDE_FROM_ALL)
# The same group's access to the FTDI adapters and the GPIO chips, a udev rule.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/scoreboard-udev.rules
        DESTINATION lib/udev/rules.d RENAME 60-scoreboard.rules
        COMPONENT system EXCLUDE_FROM_ALL)

# The PC that boots into the match: the unit template and the options it reads.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/scoreboard@.service
        DESTINATION /lib/systemd/system COMPONENT system EXCLUDE_FROM_ALL)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/scoreboard.conf
        DESTINATION /etc/scoreboard COMPONENT system EXCLUDE_FROM_ALL)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME scoreboard)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Scoreboard project")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "operator programs for an electronic scoreboard on the parallel port")
# Lines of at most 80 characters, as Debian wants them.
set(CPACK_PACKAGE_DESCRIPTION "\
Five programs that drive a seven-segment sports scoreboard through the PC's
parallel port (ppdev or direct I/O), or a virtual board drawn in the terminal:
a countdown console with an attack clock and push buttons, three count-up
consoles, and a lamp test. An operator keeps the match on an 80 x 25 console;
a match can be resumed after a crash, shown to the audience in a browser and
published to a venue's MQTT broker. scoreboard-sim runs any of the programs on
a simulated PC from a script, and scoreboard-report turns a match log into a
report. The same five programs for an MS-DOS PC are in
/usr/share/scoreboard/dos.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Scoreboard maintainers <scoreboard@example.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Depends: every library the programs link against, each once with its version, as
# dpkg-shlibdeps finds them, and adduser for postinst.
# RealtimeKit gives the tick real-time priority: without the group in a local session, with it
# from any session.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "rtkit")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    ${PROJECT_SOURCE_DIR}/packaging/postinst ${PROJECT_SOURCE_DIR}/packaging/conffiles)
# The control files get the modes Debian's policy asks for (0755 scripts, 0644 the rest), not
# the modes of the checkout, which follow the umask of whoever cloned it.
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
# Everything without a component, and the system set-up that `cmake --install` leaves out.
set(CPACK_INSTALL_CMAKE_PROJECTS
    "${PROJECT_BINARY_DIR};${PROJECT_NAME};Unspecified;/"
    "${PROJECT_BINARY_DIR};${PROJECT_NAME};system;/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# postinst makes the user and the group scoreboard.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "adduser")
# The report tool's --plot.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "gnuplot-nox | gnuplot")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
include(CPack)
