# The programs. Every host that runs programs builds each of them: the Linux host an executable
# of the program's name, the MS-DOS host a .COM file named SB_DOS_NAME_<program> (eight letters
# at most, the name that MS-DOS users type). Read by the main build and by the MS-DOS build
# (platform/dos/com/); HACKING.md's recipe says what else a new program needs, and the configure
# step checks it (cmake/edition_places.cmake).
set(SB_PROGRAMS countdown-console countup-console countup-horn-console countup-11-console
    lamp-test)

set(SB_DOS_NAME_countdown-console COUNTDN)
set(SB_DOS_NAME_countup-console COUNTUP)
set(SB_DOS_NAME_countup-horn-console CUHORN)
set(SB_DOS_NAME_countup-11-console CU11)
set(SB_DOS_NAME_lamp-test LAMPTEST)

# The name of a program's .COM file ("COUNTDN.COM") into out.
function(sb_dos_file program out)
  if(NOT SB_DOS_NAME_${program})
    message(FATAL_ERROR "cmake/programs.cmake: ${program} has no SB_DOS_NAME_${program}")
  endif()
  set(${out} ${SB_DOS_NAME_${program}}.COM PARENT_SCOPE)
endfunction()

# The program's name as an identifier ("countup_11_console"): its MS-DOS entry point's file and
# target.
function(sb_program_identifier program out)
  string(REPLACE "-" "_" identifier ${program})
  set(${out} ${identifier} PARENT_SCOPE)
endfunction()
