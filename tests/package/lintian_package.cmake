# lintian over the package that install_package.cmake built into OUT: no error, no warning.
#   cmake -DLINTIAN=lintian -DOUT=folder -P this file
file(GLOB packages ${OUT}/*.deb)
execute_process(COMMAND ${LINTIAN} --no-cfg ${packages}
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
message(STATUS "lintian ${packages}: status ${status}\n${out}")
if(out MATCHES "(^|\n)[EW]: " OR NOT status EQUAL 0)
  message(FATAL_ERROR "lintian finds errors or warnings:\n${out}${err}")
endif()
