# The scripts that build the programs and then run them (scripts/run-program, bench/run) look for
# them where the build puts them: the folder each script runs a program from, relative to its
# build folder, is the folder of the programs in the build folder BUILD.
#   cmake -DSOURCE=top-of-the-tree -DBUILD=build/default -DPROGRAMS=build/default/... -P this file
cmake_minimum_required(VERSION 3.22)
file(RELATIVE_PATH PROGRAMS_FOLDER ${BUILD} ${PROGRAMS})
set(failures "")
# Each script, and the pattern of the line that names the folder its programs run from.
set(scripts "scripts/run-program" "bench/run")
set(patterns "exec \"build/run/([^\"$]*)/\\$program\"" "\nprograms=\\$build/([^\n]*)\n")
foreach(script pattern IN ZIP_LISTS scripts patterns)
  file(READ ${SOURCE}/${script} text)
  if(NOT text MATCHES "${pattern}")
    string(APPEND failures "${script}: no line names the folder of its programs\n")
  elseif(NOT CMAKE_MATCH_1 STREQUAL PROGRAMS_FOLDER)
    string(APPEND failures
           "${script} runs the programs from ${CMAKE_MATCH_1}, the build puts them in ${PROGRAMS_FOLDER}\n")
  endif()
endforeach()
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
