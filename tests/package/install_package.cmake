# Builds the Debian package of this build into OUT, unpacks it into a scratch root with dpkg -x
# and runs every command from there: each answers --version with its name and VERSION, the
# simulator runs a program, and a console program without a terminal stops with its message.
# With DOS on, the MS-DOS build of every program is there too. The documents: the README, each
# page of DOCUMENTS (names in the documentation folder), every link between them and every path a
# manual page names; with DASHBOARD (its source folder), each of the dashboard's files.
#   cmake -DCONFIG=CPackConfig.cmake -DOUT=folder -DVERSION=1.0.0 "-DCOMMANDS=a;b" -DDOS=ON
#         "-DDOCUMENTS=a.md;b.md" -DDASHBOARD=folder -P this file
cmake_minimum_required(VERSION 3.22)
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})
execute_process(COMMAND cpack -G DEB --config ${CONFIG} -B ${OUT}
  OUTPUT_VARIABLE cpack_output ERROR_VARIABLE cpack_output RESULT_VARIABLE status)
file(GLOB packages ${OUT}/*.deb)
list(LENGTH packages count)
if(NOT status EQUAL 0 OR NOT count EQUAL 1)
  message(FATAL_ERROR "cpack made ${count} packages (status ${status}):\n${cpack_output}")
endif()
set(root ${OUT}/root)
execute_process(COMMAND dpkg-deb -x ${packages} ${root} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "dpkg-deb -x ${packages} failed: ${status}")
endif()

set(failures "")
foreach(command IN LISTS COMMANDS)
  set(binary ${root}/usr/bin/${command})
  execute_process(COMMAND ${binary} --version OUTPUT_VARIABLE out ERROR_VARIABLE err
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR NOT out STREQUAL "${command} ${VERSION}\n")
    string(APPEND failures "${command} --version: status ${status}, \"${out}\" ${err}\n")
  endif()
  if(NOT EXISTS ${root}/usr/share/man/man1/${command}.1.gz)
    string(APPEND failures "${command}: no manual page\n")
  endif()
endforeach()
file(GLOB installed RELATIVE ${root}/usr/bin ${root}/usr/bin/*)
foreach(command IN LISTS installed)
  if(NOT command IN_LIST COMMANDS)
    string(APPEND failures "usr/bin/${command} is not a command this test knows\n")
  endif()
endforeach()

execute_process(COMMAND ${root}/usr/bin/scoreboard-sim --no-port lamp-test
  INPUT_FILE ${CMAKE_CURRENT_LIST_DIR}/lamp_test_script.txt
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT out MATCHES "exit 0\nboard BF BF BF BF BF BF BF BF BF BF BF\n")
  string(APPEND failures
         "scoreboard-sim lamp-test from the package: status ${status}\n${out}${err}")
endif()

# Without a terminal the program stops at once with its message and status 2.
execute_process(COMMAND ${CMAKE_COMMAND} -E env TERM=xterm-256color ${root}/usr/bin/countup-console
  INPUT_FILE /dev/null
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
if(NOT status EQUAL 2 OR NOT err MATCHES "must be a terminal")
  string(APPEND failures "countup-console without a terminal: status ${status}, ${err}\n")
endif()

if(DOS)
  file(GLOB dos_programs ${root}/usr/share/scoreboard/dos/*.COM)
  list(LENGTH dos_programs dos_count)
  # Every command but the simulator and the report tool is a program with a DOS build.
  list(FILTER COMMANDS EXCLUDE REGEX "^scoreboard-(sim|report)$")
  list(LENGTH COMMANDS program_count)
  if(NOT dos_count EQUAL program_count)
    string(APPEND failures
           "usr/share/scoreboard/dos holds ${dos_count} programs, not ${program_count}\n")
  endif()
endif()

# The documents: the README and every page of docs/, beside the copyright and the changelog.
set(docdir ${root}/usr/share/doc/scoreboard)
foreach(document copyright changelog.gz README.md ${DOCUMENTS})
  if(NOT EXISTS ${docdir}/${document})
    string(APPEND failures "usr/share/doc/scoreboard/${document} is missing\n")
  endif()
endforeach()
# Every link of the installed pages to a file of their own leads to a file in the package.
file(GLOB pages ${docdir}/*.md)
foreach(page IN LISTS pages)
  file(READ ${page} text)
  # Each "](" made a mark of its own first: a list element with a bracket would not split.
  string(REPLACE "](" "\nlink:" text "${text}")
  string(REGEX MATCHALL "link:[^)# \n]+" links "${text}")
  foreach(link IN LISTS links)
    string(REGEX REPLACE "^link:" "" target "${link}")
    if(NOT target MATCHES "^[a-z]+:" AND NOT EXISTS ${docdir}/${target})
      get_filename_component(name ${page} NAME)
      string(APPEND failures "usr/share/doc/scoreboard/${name} links to ${target}, not in the package\n")
    endif()
  endforeach()
endforeach()
# Every path under /usr/share that a manual page names is in the package.
file(GLOB manual_pages ${root}/usr/share/man/man1/*.1.gz ${root}/usr/share/man/man7/*.7.gz
     ${root}/usr/share/man/man8/*.8.gz)
foreach(manual_page IN LISTS manual_pages)
  execute_process(COMMAND gzip -dc ${manual_page} OUTPUT_VARIABLE text)
  string(REPLACE "\\-" "-" text "${text}")
  string(REGEX MATCHALL "/usr/share/[A-Za-z0-9_./-]*[A-Za-z0-9_/]" paths "${text}")
  foreach(path IN LISTS paths)
    if(NOT EXISTS ${root}${path})
      get_filename_component(name ${manual_page} NAME)
      string(APPEND failures "${name} names ${path}, which the package does not hold\n")
    endif()
  endforeach()
endforeach()

# The venue dashboard, where the broker's http_dir can serve it: every file of its folder.
if(DASHBOARD)
  file(GLOB dashboard_files RELATIVE ${DASHBOARD} ${DASHBOARD}/*)
  foreach(name IN LISTS dashboard_files)
    if(NOT EXISTS ${root}/usr/share/scoreboard/dashboard/${name})
      string(APPEND failures "usr/share/scoreboard/dashboard/${name} is missing\n")
    endif()
  endforeach()
endif()

# The league's example configuration, and the audience page's manual page, which man reads
# without a warning.
foreach(example league.conf league.acl league-dashboard.acl venue-bridge.conf)
  if(NOT EXISTS ${docdir}/examples/league/${example})
    string(APPEND failures "usr/share/doc/scoreboard/examples/league/${example} is missing\n")
  endif()
endforeach()
if(NOT EXISTS ${root}/usr/share/man/man7/scoreboard-web.7.gz)
  string(APPEND failures "usr/share/man/man7/scoreboard-web.7.gz is missing\n")
else()
  execute_process(COMMAND man -l ${root}/usr/share/man/man7/scoreboard-web.7.gz
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR NOT out MATCHES "layout=board" OR NOT err STREQUAL "")
    string(APPEND failures "man -l scoreboard-web.7.gz: status ${status}\n${err}")
  endif()
endif()

if(failures)
  message(FATAL_ERROR "${failures}")
endif()
message(STATUS "${packages} unpacked into ${root}; every command ran from there")
