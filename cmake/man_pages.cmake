# The manual pages the build makes and installs, each NAME.SECTION, built from
# docs/man/NAME.SECTION.in: one for every command installed (section 1), one for the audience
# page's paths and parameters (7) and one for the unit that runs a program at boot (8).
function(sb_man_pages out)
  set(pages "")
  foreach(command IN LISTS SB_PROGRAMS ITEMS scoreboard-sim)
    list(APPEND pages ${command}.1)
  endforeach()
  if(TARGET scoreboard-report)
    list(APPEND pages scoreboard-report.1)
  endif()
  list(APPEND pages scoreboard-web.7 scoreboard@.service.8)
  set(${out} ${pages} PARENT_SCOPE)
endfunction()
