# Every manual page the build made (build/man/NAME.SECTION, from docs/man/NAME.SECTION.in and
# its parts) is whole and renders without a warning: no ".so" or placeholder left in it, man
# renders it with its warnings on and says nothing on standard error, and the page names itself.
#   cmake -DMAN=man -DFOLDER=build/man "-DPAGES=a.1;b.7" -P this file
cmake_minimum_required(VERSION 3.22)
set(failures "")
foreach(file_name IN LISTS PAGES)
  string(REGEX REPLACE "\\.[0-9]$" "" page ${file_name})
  string(REPLACE "." "\\." page_pattern ${page})
  set(file ${FOLDER}/${file_name})
  if(NOT EXISTS ${file})
    string(APPEND failures "${page}: no page ${file}\n")
    continue()
  endif()
  file(READ ${file} text)
  if(text MATCHES "(^|\n)\\.so ")
    string(APPEND failures "${page}: a .so line is left in the page\n")
  endif()
  if(text MATCHES "(^|\n)@[A-Z_]+@")
    string(APPEND failures "${page}: a placeholder is left in the page\n")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E env MANWIDTH=80 LC_ALL=C.UTF-8
                          ${MAN} --warnings -E UTF-8 -l ${file}
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR NOT err STREQUAL "")
    string(APPEND failures "${page}: man --warnings: status ${status}\n${err}\n")
  elseif(NOT out MATCHES "NAME\n +${page_pattern} +- ")
    string(APPEND failures "${page}: the rendered page has no NAME line for ${page}\n")
  endif()
endforeach()
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
