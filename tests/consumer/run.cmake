# Installs a built tree into a fresh prefix, builds the consumer project
# against that prefix alone and runs it. Fails on the first step that does.
#
#   cmake -DPLIX_TREE=... -DPLIX_CONSUMER_SOURCE=... -DPLIX_WORK=...
#         -DPLIX_GENERATOR=... -DPLIX_CXX_COMPILER=... -DPLIX_BUILD_TYPE=...
#         -DPLIX_VERSION=... -P run.cmake
foreach(var PLIX_TREE PLIX_CONSUMER_SOURCE PLIX_WORK PLIX_GENERATOR PLIX_CXX_COMPILER PLIX_VERSION)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "run.cmake: ${var} is not set")
  endif()
endforeach()

file(REMOVE_RECURSE ${PLIX_WORK})
set(prefix ${PLIX_WORK}/prefix)
set(build ${PLIX_WORK}/build)

function(step name)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "consumer: ${name} failed (${rc}):\n${out}")
  endif()
  message(STATUS "consumer: ${name} done")
  set(step_output "${out}" PARENT_SCOPE)
endfunction()

step("install" ${CMAKE_COMMAND} --install ${PLIX_TREE} --prefix ${prefix})
# Only the prefix is searched: the consumer must not reach the source tree.
step("configure" ${CMAKE_COMMAND} -S ${PLIX_CONSUMER_SOURCE} -B ${build}
  -G ${PLIX_GENERATOR}
  -DCMAKE_CXX_COMPILER=${PLIX_CXX_COMPILER}
  -DCMAKE_BUILD_TYPE=${PLIX_BUILD_TYPE}
  -DCMAKE_PREFIX_PATH=${prefix}
  -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF
  -DCMAKE_FIND_USE_SYSTEM_PACKAGE_REGISTRY=OFF
  -DPLIX_EXPECTED_VERSION=${PLIX_VERSION})
step("build" ${CMAKE_COMMAND} --build ${build})
step("run" ${build}/plix_consumer ${PLIX_WORK})
message(STATUS "${step_output}")
