# The text library and the configuration store as a package for other
# projects: `cmake --install` puts their headers, static libraries and a
# CMake package configuration under the prefix, so that a project writes
#
#   find_package(plixcfg 1.3 REQUIRED)
#   target_link_libraries(app PRIVATE plixcfg::cfgstore)  # brings plixcfg::textutil
#
# The headers go to include/plixcfg, keeping their textutil/ and cfgstore/
# folders, so their own includes and a consumer's read as they do here.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(PLIX_PACKAGE_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/plixcfg)
set(PLIX_PACKAGE_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/plixcfg)

# The same names inside this tree as a consumer uses.
add_library(plixcfg::textutil ALIAS textutil)
add_library(plixcfg::cfgstore ALIAS cfgstore)

# Installed under names of their own: a prefix shared with other libraries
# should not gain a libtextutil.a.
set_target_properties(textutil PROPERTIES OUTPUT_NAME plix_textutil)
set_target_properties(cfgstore PROPERTIES OUTPUT_NAME plix_cfgstore)
foreach(target textutil cfgstore)
  target_include_directories(${target} INTERFACE $<INSTALL_INTERFACE:${PLIX_PACKAGE_INCLUDEDIR}>)
endforeach()

# A sanitized tree's libraries call into the sanitizer runtimes, so whatever
# links them needs those too.
if(PLIX_SANITIZE)
  target_link_options(textutil INTERFACE -fsanitize=address,undefined)
endif()

install(TARGETS textutil cfgstore EXPORT plixcfgTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(FILES textutil/sjis.h textutil/fullwidth.h textutil/format.h
  DESTINATION ${PLIX_PACKAGE_INCLUDEDIR}/textutil)
install(FILES cfgstore/lines.h cfgstore/profile.h cfgstore/file_access.h
  DESTINATION ${PLIX_PACKAGE_INCLUDEDIR}/cfgstore)
install(EXPORT plixcfgTargets NAMESPACE plixcfg:: DESTINATION ${PLIX_PACKAGE_CMAKEDIR})

configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/plixcfgConfig.cmake.in
  ${CMAKE_BINARY_DIR}/package/plixcfgConfig.cmake
  INSTALL_DESTINATION ${PLIX_PACKAGE_CMAKEDIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/package/plixcfgConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/package/plixcfgConfig.cmake
  ${CMAKE_BINARY_DIR}/package/plixcfgConfigVersion.cmake
  DESTINATION ${PLIX_PACKAGE_CMAKEDIR})

# The consumer under tests/ built against the library package (the
# "package" preset, not this tree's build) installed into a fresh prefix, and
# run: natively only, where its program can run.
if(BUILD_TESTING AND NOT CMAKE_CROSSCOMPILING)
  add_test(NAME consumer_package
    COMMAND ${CMAKE_COMMAND}
      -DPLIX_SOURCE=${PROJECT_SOURCE_DIR}
      -DPLIX_CONSUMER_SOURCE=${PROJECT_SOURCE_DIR}/tests/consumer
      -DPLIX_WORK=${CMAKE_BINARY_DIR}/consumer
      -DPLIX_GENERATOR=${CMAKE_GENERATOR}
      -DPLIX_CXX_COMPILER=${CMAKE_CXX_COMPILER}
      -DPLIX_VERSION=${PROJECT_VERSION}
      -P ${PROJECT_SOURCE_DIR}/tests/consumer/run.cmake)
  set_tests_properties(consumer_package PROPERTIES TIMEOUT 300)
endif()
