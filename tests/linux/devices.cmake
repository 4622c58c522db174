# Tests of the Linux host's devices: the port back ends against stand-ins for the system calls,
# the PC speaker against an event file, the ALSA back end captured to a WAV file.
# The library exists only where the Linux host is built.
if(NOT TARGET sb_linux_ports)
  return()
endif()
foreach(test IN ITEMS test_ports_ppdev test_ports_io test_port_choice test_ports_gpio
                      test_speaker_pcspkr test_speaker_alsa test_speaker_choice)
  sb_add_test(${test} SOURCES ${CMAKE_CURRENT_LIST_DIR}/${test}.cpp LIBS sb_linux_ports sb_linux_speakers sb_linux_options)
endforeach()

# The FTDI back end against a stand-in chip at the library boundary.
sb_add_test(test_ports_ftdi THREADS
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_ports_ftdi.cpp ${CMAKE_CURRENT_LIST_DIR}/fake_ftdi_chip.cpp
  LIBS sb_linux_ports sb_boardlink sb_board sb_platform_common)
target_include_directories(test_ports_ftdi PRIVATE ${CMAKE_CURRENT_LIST_DIR})

# The pin table against the core's weights and docs/wiring.md.
sb_add_test(test_pin_table SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_pin_table.cpp
  LIBS sb_linux_ports sb_boardlink sb_platform_common)
target_compile_definitions(test_pin_table PRIVATE SB_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
