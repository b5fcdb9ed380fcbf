# What `cmake --install` puts under the prefix. A Windows tree installs the
# tool: plixcfg.exe and the players' documents, the bytes the release zip
# carries. Any other tree installs the text library and the configuration
# store as a package for other projects: their headers, static libraries, a
# CMake package configuration, a pkg-config file and the licence, so that a
# project writes
#
#   find_package(plixcfg 1.3 REQUIRED)
#   target_link_libraries(app PRIVATE plixcfg::cfgstore)  # brings plixcfg::textutil
#
# or `pkg-config --cflags --libs plixcfg`. The headers go to
# include/plixcfg, keeping their textutil/ and cfgstore/ folders, so their
# own includes and a consumer's read as they do here.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# The same names inside this tree as a consumer uses.
add_library(plixcfg::textutil ALIAS textutil)
add_library(plixcfg::cfgstore ALIAS cfgstore)

# Installed under names of their own: a prefix shared with other libraries
# should not gain a libtextutil.a.
set_target_properties(textutil PROPERTIES OUTPUT_NAME plix_textutil)
set_target_properties(cfgstore PROPERTIES OUTPUT_NAME plix_cfgstore)

if(WIN32)
  # The documents as a player reads them: the version filled in, CR LF
  # line ends (Notepad before Windows 10 shows no other), and a BOM on the
  # UTF-8 read-mes and changelog so that Notepad reads them as UTF-8.
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  set(docs_out ${CMAKE_BINARY_DIR}/player-docs)
  set(docs_script ${CMAKE_CURRENT_LIST_DIR}/player_docs.py)
  # name=source:bom
  set(doc_entries
    "README-en.txt=release/README-en.txt:bom"
    "README-ja.txt=release/README-ja.txt:bom"
    "CHANGELOG.md=CHANGELOG.md:bom"
    "LICENSE.txt=LICENSE:plain"
    "THIRD-PARTY-NOTICES.txt=release/THIRD-PARTY-NOTICES.txt:plain")
  set(doc_outputs "")
  set(doc_sources "")
  foreach(entry IN LISTS doc_entries)
    string(REGEX MATCH "^([^=]+)=([^:]+):" _ "${entry}")
    list(APPEND doc_outputs ${docs_out}/${CMAKE_MATCH_1})
    list(APPEND doc_sources ${PROJECT_SOURCE_DIR}/${CMAKE_MATCH_2})
  endforeach()
  add_custom_command(OUTPUT ${doc_outputs}
    COMMAND Python3::Interpreter ${docs_script} ${PROJECT_SOURCE_DIR} ${docs_out}
      ${PROJECT_VERSION} ${doc_entries}
    DEPENDS ${docs_script} ${doc_sources}
    COMMENT "Writing the players' documents")
  add_custom_target(player_docs ALL DEPENDS ${doc_outputs})

  install(TARGETS plixcfg RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${doc_outputs} DESTINATION ${CMAKE_INSTALL_DOCDIR})
  return()
endif()

set(PLIX_PACKAGE_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/plixcfg)
set(PLIX_PACKAGE_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/plixcfg)
set(PLIX_PACKAGE_PKGCONFIGDIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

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

# The libraries are static, so whatever they link reaches every consumer's
# link: a system library the store links is found by the package's
# configuration and required by its pkg-config file.
set(PLIX_FIND_DEPENDENCIES "")
set(PLIX_PC_REQUIRES "")
foreach(target textutil cfgstore)
  get_target_property(links ${target} LINK_LIBRARIES)
  if("ZLIB::ZLIB" IN_LIST links AND NOT PLIX_PC_REQUIRES)
    string(APPEND PLIX_FIND_DEPENDENCIES "find_dependency(ZLIB)\n")
    set(PLIX_PC_REQUIRES "zlib")
  endif()
endforeach()

configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/plixcfgConfig.cmake.in
  ${CMAKE_BINARY_DIR}/package/plixcfgConfig.cmake
  INSTALL_DESTINATION ${PLIX_PACKAGE_CMAKEDIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/package/plixcfgConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/package/plixcfgConfig.cmake
  ${CMAKE_BINARY_DIR}/package/plixcfgConfigVersion.cmake
  DESTINATION ${PLIX_PACKAGE_CMAKEDIR})

# The pkg-config file finds the prefix from its own place, so a prefix
# given only to `cmake --install --prefix` (or a package moved whole) is
# still right. A libdir given as an absolute path is written as it is.
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
  set(PLIX_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
  set(PLIX_PC_LIBDIR "${CMAKE_INSTALL_LIBDIR}")
else()
  file(RELATIVE_PATH up /prefix/${PLIX_PACKAGE_PKGCONFIGDIR} /prefix)
  string(REGEX REPLACE "/$" "" up "${up}")
  set(PLIX_PC_PREFIX "\${pcfiledir}/${up}")
  set(PLIX_PC_LIBDIR "\${prefix}/${CMAKE_INSTALL_LIBDIR}")
endif()
if(IS_ABSOLUTE "${CMAKE_INSTALL_INCLUDEDIR}")
  set(PLIX_PC_INCLUDEDIR "${CMAKE_INSTALL_INCLUDEDIR}/plixcfg")
else()
  set(PLIX_PC_INCLUDEDIR "\${prefix}/${PLIX_PACKAGE_INCLUDEDIR}")
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/plixcfg.pc.in ${CMAKE_BINARY_DIR}/package/plixcfg.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/package/plixcfg.pc DESTINATION ${PLIX_PACKAGE_PKGCONFIGDIR})

install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The consumers under tests/ built against the library package (the
# "package" preset, not this tree's build) installed into a fresh prefix, and
# run: natively only, where their programs can run. The first installs the
# package and builds the CMake consumer; the second builds the same program
# with the flags pkg-config gives for that prefix.
if(BUILD_TESTING AND NOT CMAKE_CROSSCOMPILING)
  set(consumer_args
      -DPLIX_SOURCE=${PROJECT_SOURCE_DIR}
      -DPLIX_CONSUMER_SOURCE=${PROJECT_SOURCE_DIR}/tests/consumer
      -DPLIX_WORK=${CMAKE_BINARY_DIR}/consumer
      -DPLIX_GENERATOR=${CMAKE_GENERATOR}
      -DPLIX_CXX_COMPILER=${CMAKE_CXX_COMPILER}
      -DPLIX_VERSION=${PROJECT_VERSION})
  add_test(NAME consumer_package
    COMMAND ${CMAKE_COMMAND} ${consumer_args} -P ${PROJECT_SOURCE_DIR}/tests/consumer/run.cmake)
  set_tests_properties(consumer_package PROPERTIES TIMEOUT 300 FIXTURES_SETUP plix_package)
  find_program(PLIX_PKG_CONFIG NAMES pkg-config pkgconf)
  add_test(NAME consumer_pkg_config
    COMMAND ${CMAKE_COMMAND} ${consumer_args} -DPLIX_PKG_CONFIG=${PLIX_PKG_CONFIG}
      -P ${PROJECT_SOURCE_DIR}/tests/consumer/pkg_config.cmake)
  set_tests_properties(consumer_pkg_config PROPERTIES TIMEOUT 120 FIXTURES_REQUIRED plix_package)
endif()
