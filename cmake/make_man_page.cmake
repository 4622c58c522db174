# One manual page from its source in docs/man: every line ".so FILE" replaced by FILE (a path
# from that folder, a part that may hold such lines too), and "@OTHER_PROGRAMS@" at the start of a
# line by the references to every program of PROGRAMS but the page's own, one a line and
# separated by commas, for its SEE ALSO (what follows it on its line follows the last one). The
# page installed is whole: man, lintian and mandb read no part.
#   cmake -DSOURCE=docs/man/NAME.1.in -DOUTPUT=NAME.1 -DPAGE=NAME "-DPROGRAMS=a;b" -P this file
cmake_minimum_required(VERSION 3.22)
get_filename_component(folder ${SOURCE} DIRECTORY)
file(READ ${SOURCE} page)

# Parts may include parts, up to eight deep; a part that includes itself would never end.
foreach(depth RANGE 8)
  string(REGEX MATCHALL "(^|\n)\\.so [^\n]+" includes "${page}")
  if(NOT includes)
    break()
  endif()
  list(REMOVE_DUPLICATES includes)
  foreach(include IN LISTS includes)
    string(REGEX REPLACE "^\n?\\.so " "" part "${include}")
    if(NOT EXISTS ${folder}/${part})
      message(FATAL_ERROR "${SOURCE}: .so ${part}: no such file in ${folder}")
    endif()
    file(READ ${folder}/${part} text)
    string(REPLACE ".so ${part}\n" "${text}" page "${page}")
  endforeach()
endforeach()
if(page MATCHES "(^|\n)\\.so ")
  message(FATAL_ERROR "${SOURCE}: parts nested deeper than eight, or a part that includes itself")
endif()

set(references "")
foreach(program IN LISTS PROGRAMS)
  if(NOT program STREQUAL PAGE)
    string(REPLACE "-" "\\-" name ${program})
    list(APPEND references "\\fB${name}\\fR(1)")
  endif()
endforeach()
list(JOIN references ",\n" references)
string(REPLACE "\n@OTHER_PROGRAMS@" "\n${references}" page "${page}")
if(page MATCHES "(^|\n)@[A-Z_]+@")
  message(FATAL_ERROR "${SOURCE}: a placeholder other than @OTHER_PROGRAMS@ at a line's start")
endif()
file(WRITE ${OUTPUT} "${page}")
