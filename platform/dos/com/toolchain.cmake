# Real-mode code for a 386 or later under MS-DOS, from the host's g++: -m16 makes 32-bit code
# that runs in a 16-bit segment, GNU ld lays it out for a .COM file, objcopy writes the image.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)
set(CMAKE_CXX_COMPILER g++)
set(CMAKE_ASM_COMPILER gcc)
# No host libraries to link against: try_compile builds a static library instead of a program.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

# -m16 does not select the 32-bit multilib configuration, and <cstdint> needs it.
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -dumpversion
                OUTPUT_VARIABLE sb_gxx_version OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -dumpmachine
                OUTPUT_VARIABLE sb_gxx_machine OUTPUT_STRIP_TRAILING_WHITESPACE)
set(sb_multilib_config /usr/include/${sb_gxx_machine}/c++/${sb_gxx_version}/32)
if(NOT EXISTS ${sb_multilib_config}/bits/c++config.h)
  message(FATAL_ERROR "The DOS programs need the 32-bit configuration of g++ ${sb_gxx_version} "
                      "(${sb_multilib_config}): install g++-multilib (scripts/install-deps).")
endif()

set(sb_real_mode_flags
    "-m16 -march=i386 -ffreestanding -fno-pic -fno-asynchronous-unwind-tables \
-fno-stack-protector -ffunction-sections -fdata-sections")
set(CMAKE_CXX_FLAGS_INIT
    "${sb_real_mode_flags} -fno-exceptions -fno-rtti -fno-threadsafe-statics \
-fno-tree-loop-distribute-patterns -isystem ${sb_multilib_config}")
set(CMAKE_ASM_FLAGS_INIT "-m16")
set(CMAKE_CXX_FLAGS_MINSIZEREL_INIT "-Os")
set(CMAKE_EXE_LINKER_FLAGS_INIT
    "-m16 -nostdlib -static -Wl,--gc-sections -Wl,--no-warn-rwx-segments -Wl,--build-id=none")
