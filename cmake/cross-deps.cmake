# What the cross build takes from the build machine: header-only nlohmann-json and the
# GoogleTest sources, both compiled with the cross toolchain. Only these headers are exposed,
# never the whole of /usr/include, whose C library headers would shadow MinGW's.
set(BK_HOST_HEADERS ${CMAKE_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${BK_HOST_HEADERS})
if(NOT EXISTS ${BK_HOST_HEADERS}/nlohmann)
  file(CREATE_LINK /usr/include/nlohmann ${BK_HOST_HEADERS}/nlohmann SYMBOLIC)
endif()

# find_package(nlohmann_json 3) in src/sim finds this package description.
set(BK_JSON_PACKAGE ${CMAKE_BINARY_DIR}/host-packages/nlohmann_json)
file(WRITE ${BK_JSON_PACKAGE}/nlohmann_jsonConfig.cmake "
if(NOT TARGET nlohmann_json::nlohmann_json)
  add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
  set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES ${BK_HOST_HEADERS})
endif()
")
include(CMakePackageConfigHelpers)
write_basic_package_version_file(${BK_JSON_PACKAGE}/nlohmann_jsonConfigVersion.cmake
  VERSION 3.11.2 COMPATIBILITY SameMajorVersion)
set(nlohmann_json_DIR ${BK_JSON_PACKAGE} CACHE PATH "" FORCE)

macro(bk_cross_googletest)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
  # Defines GTest::gtest and GTest::gtest_main, as find_package(GTest) would.
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
endmacro()

# Listing a program's cases would start Wine at build time, and starting Wine once per case
# costs more than the cases: under Wine each test program is one ctest test.
macro(bk_cross_test_registration)
  function(gtest_discover_tests target)
    add_test(NAME ${target} COMMAND ${target})
  endfunction()
endmacro()
