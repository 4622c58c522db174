# What `cmake --install` puts beside the programs (their manual pages, the wiring page) and the
# Debian package that CPack builds from the same install rules: `cpack -G DEB` in a build folder.
include(GNUInstallDirs)

foreach(page IN LISTS SB_PROGRAMS)
  set(source ${PROJECT_SOURCE_DIR}/docs/man/${page}.1)
  set(compressed ${PROJECT_BINARY_DIR}/man/${page}.1.gz)
  add_custom_command(OUTPUT ${compressed}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
    COMMAND gzip -9nc ${source} > ${compressed}
    DEPENDS ${source}
    COMMENT "Compressing the manual page ${page}.1")
  list(APPEND sb_compressed_pages ${compressed})
endforeach()
add_custom_target(sb_manual_pages ALL DEPENDS ${sb_compressed_pages})
install(FILES ${sb_compressed_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/docs/wiring.md ${PROJECT_SOURCE_DIR}/docs/connector.svg
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The licence, where Debian looks for a package's copyright.
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME copyright)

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

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME scoreboard)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Scoreboard project")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "operator programs for an electronic scoreboard on the parallel port")
set(CPACK_PACKAGE_DESCRIPTION
    "Five programs that drive a seven-segment scoreboard through the PC's parallel port (ppdev \
or direct I/O) or a virtual board in the terminal: a countdown console with attack clock and \
push buttons, three count-up consoles, and a lamp test. The same five programs for an MS-DOS \
PC are in /usr/share/scoreboard/dos. MIT licence.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Scoreboard maintainers <scoreboard@example.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libncursesw6, libasound2, libsystemd0")
# RealtimeKit gives the tick real-time priority: without the group in a local session, with it
# from any session.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "rtkit")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    ${PROJECT_SOURCE_DIR}/packaging/postinst ${PROJECT_SOURCE_DIR}/packaging/conffiles)
# Everything without a component, and the system set-up that `cmake --install` leaves out.
set(CPACK_INSTALL_CMAKE_PROJECTS
    "${PROJECT_BINARY_DIR};${PROJECT_NAME};Unspecified;/"
    "${PROJECT_BINARY_DIR};${PROJECT_NAME};system;/")
# dpkg-shlibdeps adds the C and C++ runtime the programs link against.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
include(CPack)
