# HACKING.md's recipe for a new edition is complete: every file of the tree that lists all the
# programs, all the editions or all the count-up editions, and every family of files or folders
# with one for each, is a place of its table, with the scope it lists (cmake/edition_places.cmake).
# The configure step holds every program to the table's places; this holds the table to the tree.
#   cmake -DSOURCE=top "-DPROGRAMS=a;b" -DGIT=git -P this file
cmake_minimum_required(VERSION 3.22)
include(${SOURCE}/cmake/edition_places.cmake)
execute_process(COMMAND ${GIT} ls-files --cached --others --exclude-standard
  WORKING_DIRECTORY ${SOURCE} OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "git ls-files in ${SOURCE}: status ${status}")
endif()
string(STRIP "${listing}" listing)
string(REPLACE "\n" ";" listed "${listing}")
set(files "")
foreach(file IN LISTS listed)
  if(EXISTS ${SOURCE}/${file} AND NOT IS_DIRECTORY ${SOURCE}/${file})
    list(APPEND files ${file})
  endif()
endforeach()
sb_find_edition_places(${SOURCE} "${PROGRAMS}" "${files}" problems)
if(problems)
  list(JOIN problems "\n  " problems)
  message(FATAL_ERROR "HACKING.md's \"A new edition\" leaves out or mistakes these places:\n"
                      "  ${problems}")
endif()
list(LENGTH files count)
message(STATUS "${count} files: every place that lists the programs is in the recipe")
