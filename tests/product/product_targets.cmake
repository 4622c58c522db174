# Configures SOURCE in BUILD as a product build (-DSB_BUILD_TESTS=OFF -DSB_BUILD_BENCH=OFF) and
# fails when a target comes from testing/, tests/, bench/ or fuzz/, when the build would make a
# program or a shared library other than the programs (PROGRAMS), scoreboard-sim and
# scoreboard-report, or a library that none of those links, or when one of those, or the DOS
# files where DOS is on, is missing.

cmake_minimum_required(VERSION 3.22)

file(REMOVE_RECURSE ${BUILD})
file(WRITE ${BUILD}/.cmake/api/v1/query/codemodel-v2 "")
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${BUILD} -G ${GENERATOR}
          -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_BUILD_TYPE=Release
          -DSB_BUILD_TESTS=OFF -DSB_BUILD_BENCH=OFF -DSB_BUILD_DOS=${DOS}
  RESULT_VARIABLE configured OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT configured EQUAL 0)
  message(FATAL_ERROR "the product build does not configure:\n${output}")
endif()

set(reply ${BUILD}/.cmake/api/v1/reply)
file(GLOB index ${reply}/index-*.json)
file(READ ${index} index_text)
string(JSON codemodel_file GET "${index_text}" reply codemodel-v2 jsonFile)
file(READ ${reply}/${codemodel_file} codemodel)
string(JSON targets GET "${codemodel}" configurations 0 targets)
string(JSON target_count LENGTH "${targets}")

set(products ${PROGRAMS} scoreboard-sim scoreboard-report)
set(made)
set(faults)
set(reached)  # the ids of the libraries a product links, and of the products
math(EXPR last "${target_count} - 1")
foreach(index RANGE ${last})
  string(JSON id GET "${targets}" ${index} id)
  string(JSON name GET "${targets}" ${index} name)
  string(JSON target_file GET "${targets}" ${index} jsonFile)
  file(READ ${reply}/${target_file} target)
  string(JSON type GET "${target}" type)
  string(JSON folder GET "${target}" paths source)
  list(APPEND made ${name})
  set(name_of_${id} ${name})
  set(type_of_${id} ${type})
  set(depends_${id})
  string(JSON dependency_count ERROR_VARIABLE none LENGTH "${target}" dependencies)
  if(dependency_count GREATER 0)
    math(EXPR last_dependency "${dependency_count} - 1")
    foreach(dependency RANGE ${last_dependency})
      string(JSON dependency_id GET "${target}" dependencies ${dependency} id)
      list(APPEND depends_${id} ${dependency_id})
    endforeach()
  endif()
  if(folder MATCHES "^(testing|tests|bench|fuzz)(/|$)")
    list(APPEND faults "${name} (${type}) from ${folder}/")
  elseif(type MATCHES "EXECUTABLE|SHARED_LIBRARY|MODULE_LIBRARY")
    if(name IN_LIST products)
      list(APPEND reached ${id})
    else()
      list(APPEND faults "${name} (${type}) from ${folder}/ is no product")
    endif()
  endif()
endforeach()

# Every library is there for a product: linked into one of the programs, directly or through
# another library.
set(pending ${reached})
while(pending)
  list(POP_FRONT pending id)
  foreach(dependency IN LISTS depends_${id})
    if(NOT dependency IN_LIST reached)
      list(APPEND reached ${dependency})
      list(APPEND pending ${dependency})
    endif()
  endforeach()
endwhile()
foreach(index RANGE ${last})
  string(JSON id GET "${targets}" ${index} id)
  if(type_of_${id} MATCHES "LIBRARY" AND NOT id IN_LIST reached)
    list(APPEND faults "${name_of_${id}} (${type_of_${id}}) is linked into no product")
  endif()
endforeach()

set(wanted ${products})
if(DOS)
  list(APPEND wanted sb_dos sb_dos_zip)
endif()
foreach(name IN LISTS wanted)
  if(NOT name IN_LIST made)
    list(APPEND faults "${name} is missing")
  endif()
endforeach()

if(faults)
  list(JOIN faults "\n  " listed)
  message(FATAL_ERROR "the product build's targets:\n  ${listed}")
endif()
list(LENGTH made made_count)
message(STATUS "${made_count} targets, all products or their parts")
