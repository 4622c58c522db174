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
# A build tree inside the sources under a name .gitignore does not know (cmake -B b) is no part
# of the tree: whatever lies beside a CMakeCache.txt is left out.
set(build_trees "")
foreach(file IN LISTS listed)
  if(file MATCHES "(^|/)CMakeCache\\.txt$")
    get_filename_component(tree ${file} DIRECTORY)
    list(APPEND build_trees "${tree}/")
  endif()
endforeach()
set(files "")
foreach(file IN LISTS listed)
  set(in_build_tree FALSE)
  foreach(tree IN LISTS build_trees)
    string(FIND "${file}" "${tree}" at)
    if(at EQUAL 0)
      set(in_build_tree TRUE)
      break()
    endif()
  endforeach()
  if(NOT in_build_tree AND EXISTS ${SOURCE}/${file} AND NOT IS_DIRECTORY ${SOURCE}/${file})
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
