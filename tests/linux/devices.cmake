# Tests of the Linux host's devices: the port back ends against stand-ins for the system calls,
# the PC speaker against an event file, the ALSA back end captured to a WAV file.
# The library exists only where the Linux host is built.
if(NOT TARGET sb_linux_ports)
  return()
endif()
foreach(test IN ITEMS test_ports_ppdev test_ports_io test_port_choice
                      test_speaker_pcspkr test_speaker_alsa test_speaker_choice)
  sb_add_test(${test} SOURCES ${CMAKE_CURRENT_LIST_DIR}/${test}.cpp LIBS sb_linux_ports sb_linux_speakers sb_linux_options)
endforeach()
