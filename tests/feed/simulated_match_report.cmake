# A whole simulated match written to a match log, and its report, CSV and plot, kept in the
# build folder to be looked at: cmake -DSIM=... -DREPORT=... -DOUT=folder -P this file.
file(MAKE_DIRECTORY ${OUT})
file(REMOVE ${OUT}/simulated_match.log)
execute_process(COMMAND ${SIM} --log ${OUT}/simulated_match.log RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the simulated match failed: ${status}")
endif()
execute_process(COMMAND ${REPORT} --plot ${OUT}/simulated_match.png ${OUT}/simulated_match.log
  OUTPUT_FILE ${OUT}/simulated_match_report.txt RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the report failed: ${status}")
endif()
execute_process(COMMAND ${REPORT} --csv ${OUT}/simulated_match.log
  OUTPUT_FILE ${OUT}/simulated_match_report.csv RESULT_VARIABLE status)
file(READ ${OUT}/simulated_match_report.txt text)
if(NOT status EQUAL 0 OR NOT text MATCHES "ended with \"x\"" OR NOT text MATCHES "Period +Home +Guest")
  message(FATAL_ERROR "the report is not whole:\n${text}")
endif()
message(STATUS "report, CSV and plot in ${OUT}")
