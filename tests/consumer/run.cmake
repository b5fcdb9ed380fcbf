# Builds and installs the library package (the "package" preset: Release, no
# sanitizer, no tests) into a fresh prefix, builds the consumer project
# against that prefix alone, checks that nothing of a sanitizer reached the
# package's targets or the consumer's link line, and runs the consumer.
# Fails on the first step that does.
#
#   cmake -DPLIX_SOURCE=... -DPLIX_CONSUMER_SOURCE=... -DPLIX_WORK=...
#         -DPLIX_GENERATOR=... -DPLIX_CXX_COMPILER=... -DPLIX_VERSION=... -P run.cmake
foreach(var PLIX_SOURCE PLIX_CONSUMER_SOURCE PLIX_WORK PLIX_GENERATOR PLIX_CXX_COMPILER PLIX_VERSION)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "run.cmake: ${var} is not set")
  endif()
endforeach()

file(REMOVE_RECURSE ${PLIX_WORK})
set(package ${PLIX_WORK}/package)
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

# fails_on_sanitizer WHAT FILE...: a file naming a sanitizer fails the test.
function(fails_on_sanitizer what)
  foreach(file IN LISTS ARGN)
    file(READ ${file} text)
    if(text MATCHES "sanitize|asan|ubsan")
      message(FATAL_ERROR "consumer: ${what} names a sanitizer (${file}):\n${text}")
    endif()
  endforeach()
endfunction()

step("package configure" ${CMAKE_COMMAND} -S ${PLIX_SOURCE} --preset package -B ${package}
  -DCMAKE_CXX_COMPILER=${PLIX_CXX_COMPILER} -DCMAKE_INSTALL_PREFIX=${prefix})
# Only the two libraries are built; the install then takes what it needs.
step("package build" ${CMAKE_COMMAND} --build ${package} --parallel 2 --target textutil cfgstore)
step("package install" ${CMAKE_COMMAND} --install ${package})
file(GLOB targets ${prefix}/lib/cmake/plixcfg/plixcfgTargets*.cmake)
if(NOT targets)
  message(FATAL_ERROR "consumer: the package installed no targets file under ${prefix}")
endif()
fails_on_sanitizer("the package's exported targets" ${targets})
# What a library package carries beside its targets: its pkg-config file
# (tests/consumer/pkg_config.cmake builds with it) and its licence.
file(GLOB pc_files ${prefix}/lib*/pkgconfig/plixcfg.pc)
if(NOT pc_files)
  message(FATAL_ERROR "consumer: the package installed no pkg-config file under ${prefix}")
endif()
fails_on_sanitizer("the package's pkg-config file" ${pc_files})
if(NOT EXISTS ${prefix}/share/doc/plixcfg/LICENSE)
  message(FATAL_ERROR "consumer: the package installed no LICENSE (share/doc/plixcfg/LICENSE)")
endif()

# Only the prefix is searched: the consumer must not reach the source tree.
step("configure" ${CMAKE_COMMAND} -S ${PLIX_CONSUMER_SOURCE} -B ${build}
  -G ${PLIX_GENERATOR}
  -DCMAKE_CXX_COMPILER=${PLIX_CXX_COMPILER}
  -DCMAKE_BUILD_TYPE=Release
  -DCMAKE_PREFIX_PATH=${prefix}
  -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF
  -DCMAKE_FIND_USE_SYSTEM_PACKAGE_REGISTRY=OFF
  -DPLIX_EXPECTED_VERSION=${PLIX_VERSION})
step("build" ${CMAKE_COMMAND} --build ${build})
set(link ${build}/CMakeFiles/plix_consumer.dir/link.txt)
if(NOT EXISTS ${link})
  message(FATAL_ERROR "consumer: no link line at ${link} (a generator other than Makefiles?)")
endif()
fails_on_sanitizer("the consumer's link line" ${link})
file(READ ${link} link_line)
message(STATUS "consumer: link line: ${link_line}")
step("run" ${build}/plix_consumer ${PLIX_WORK})
message(STATUS "${step_output}")
