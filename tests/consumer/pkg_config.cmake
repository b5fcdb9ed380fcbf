# The consumer's program built with nothing but what pkg-config gives for
# the prefix the consumer_package test installed: the compiler called by
# hand with `pkg-config --cflags --libs plixcfg`, as a project without CMake
# builds. Then run.
#
#   cmake -DPLIX_WORK=... -DPLIX_CONSUMER_SOURCE=... -DPLIX_CXX_COMPILER=...
#         -DPLIX_VERSION=... -DPLIX_PKG_CONFIG=... -P pkg_config.cmake
foreach(var PLIX_CONSUMER_SOURCE PLIX_WORK PLIX_CXX_COMPILER PLIX_VERSION PLIX_PKG_CONFIG)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "pkg_config.cmake: ${var} is not set")
  endif()
endforeach()
if(NOT PLIX_PKG_CONFIG)
  message(FATAL_ERROR "pkg-config consumer: no pkg-config or pkgconf program found")
endif()

set(prefix ${PLIX_WORK}/prefix)
set(work ${PLIX_WORK}/pkg-config)
file(REMOVE_RECURSE ${work})
file(MAKE_DIRECTORY ${work}/run)
file(GLOB pc_file ${prefix}/lib*/pkgconfig/plixcfg.pc)
if(NOT pc_file)
  message(FATAL_ERROR "pkg-config consumer: no plixcfg.pc under ${prefix} (consumer_package installs it)")
endif()
get_filename_component(pc_dir ${pc_file} DIRECTORY)

# The prefix first, then the system's own folders, for what the package
# requires of the system (and nothing of the source tree); the flags are
# then checked to lead into the prefix.
function(pkg_config out)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env PKG_CONFIG_PATH=${pc_dir}
      ${PLIX_PKG_CONFIG} ${ARGN} plixcfg
    RESULT_VARIABLE rc OUTPUT_VARIABLE text ERROR_VARIABLE error OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "pkg-config consumer: pkg-config ${ARGN} failed (${rc}): ${error}")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

pkg_config(version --modversion)
if(NOT version STREQUAL PLIX_VERSION)
  message(FATAL_ERROR "pkg-config consumer: plixcfg.pc says ${version}, the tree is ${PLIX_VERSION}")
endif()
pkg_config(flags --cflags --libs)
message(STATUS "pkg-config consumer: pkg-config --cflags --libs plixcfg: ${flags}")
if(flags MATCHES "sanitize|asan|ubsan")
  message(FATAL_ERROR "pkg-config consumer: the flags name a sanitizer: ${flags}")
endif()
string(FIND "${flags}" "${prefix}/" in_prefix)
if(in_prefix EQUAL -1)
  message(FATAL_ERROR "pkg-config consumer: the flags do not lead into ${prefix}: ${flags}")
endif()
separate_arguments(flag_list UNIX_COMMAND "${flags}")

set(program ${work}/plix_consumer)
execute_process(COMMAND ${PLIX_CXX_COMPILER} -std=c++17 -O2 -Wall -Wextra -Werror
    ${PLIX_CONSUMER_SOURCE}/consumer.cpp ${flag_list} -o ${program}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "pkg-config consumer: the build failed (${rc}):\n${out}")
endif()
execute_process(COMMAND ${program} ${work}/run RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "pkg-config consumer: the program failed (${rc}):\n${out}")
endif()
message(STATUS "pkg-config consumer: ${out}")
