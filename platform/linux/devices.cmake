# The Linux host's devices: the hardware parallel port back ends (ppdev, direct I/O) and the
# speaker back ends (PC speaker, ALSA, terminal bell, none).
find_package(ALSA REQUIRED)
find_package(Threads REQUIRED)

add_library(sb_linux_devices STATIC
  ${CMAKE_CURRENT_LIST_DIR}/port_backend.cpp
  ${CMAKE_CURRENT_LIST_DIR}/port_failures.cpp
  ${CMAKE_CURRENT_LIST_DIR}/port_crash_gate.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ppdev_port.cpp
  ${CMAKE_CURRENT_LIST_DIR}/io_port.cpp
  ${CMAKE_CURRENT_LIST_DIR}/speaker.cpp
  ${CMAKE_CURRENT_LIST_DIR}/speaker_pcspkr.cpp
  ${CMAKE_CURRENT_LIST_DIR}/speaker_alsa.cpp
  ${CMAKE_CURRENT_LIST_DIR}/speaker_bell.cpp
  ${CMAKE_CURRENT_LIST_DIR}/speaker_none.cpp)
target_include_directories(sb_linux_devices PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(sb_linux_devices PRIVATE ALSA::ALSA Threads::Threads)
