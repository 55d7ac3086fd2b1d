# Shared build settings: warnings for our code (as errors when asked), optional sanitizers.

# Compiles go through ccache when it is installed (VORN_CCACHE=OFF, or a launcher of one's own,
# says otherwise): a rebuild, or another checkout's build, takes unchanged objects from the cache.
# The test programs' precompiled header is only cacheable with the sloppiness below, which the
# launcher sets for ccache also when it was chosen by hand.
option(VORN_CCACHE "Compile through ccache when it is installed" ON)
if(VORN_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  find_program(VORN_CCACHE_PROGRAM ccache)
  if(VORN_CCACHE_PROGRAM)
    set(CMAKE_CXX_COMPILER_LAUNCHER ${VORN_CCACHE_PROGRAM})
  endif()
endif()
if(CMAKE_CXX_COMPILER_LAUNCHER MATCHES "(^|/)ccache$")
  set(CMAKE_CXX_COMPILER_LAUNCHER
      ${CMAKE_COMMAND} -E env CCACHE_SLOPPINESS=pch_defines,time_macros
      ${CMAKE_CXX_COMPILER_LAUNCHER})
endif()

if(VORN_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
  # GCC's maybe-uninitialized analysis gives false alarms on sanitizer-instrumented code (inside
  # <regex>, for one); the normal build keeps the warning.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-Wno-maybe-uninitialized)
  endif()
endif()

if(VORN_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "VORN_FUZZ needs Clang: configure with -DCMAKE_CXX_COMPILER=clang++")
  endif()
  # Coverage feedback for libFuzzer in every library; only the fuzz targets link its driver.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
endif()

function(vorn_warnings target)
  if(MSVC)
    # The sources are UTF-8 with Japanese texts; MSVC would read them in the ANSI code page.
    target_compile_options(${target} PRIVATE /W4 /utf-8)
    if(VORN_WARNINGS_AS_ERRORS)
      target_compile_options(${target} PRIVATE /WX)
    endif()
    return()
  endif()
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  if(VORN_WARNINGS_AS_ERRORS)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# vorn_library(NAME src1.cpp ...): the library vorn_NAME with include root src/.
function(vorn_library name)
  add_library(vorn_${name} ${ARGN})
  target_include_directories(vorn_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  vorn_warnings(vorn_${name})
endfunction()

# The headers nearly every test includes: GoogleTest and the heavier standard ones. Parsing them
# again for each test source cost more than many a test's own code, so each build compiles them
# once, in vorn_test_pch, and every vorn_test program reuses that precompiled header. (The
# window's tests go without: Qt's headers made a header of their own per folder, which cost as
# much to build as it saved.) Not with GCC: GCC 12 forgets, for code from a precompiled header,
# that the standard library is a system header, and then reports false -Warray-bounds alarms
# inside std::string for a test's `std::string("short") + "more"`, as errors, depending even on
# the length of the source folder's path.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  set(vorn_test_pch_default ON)
else()
  set(vorn_test_pch_default OFF)
endif()
option(VORN_TEST_PCH "Test programs share a precompiled header" ${vorn_test_pch_default})
set(VORN_TEST_PCH_HEADERS
  <gtest/gtest.h>
  <gmock/gmock.h>
  <algorithm>
  <cmath>
  <filesystem>
  <fstream>
  <functional>
  <map>
  <memory>
  <sstream>
  <string>
  <vector>)

# The test program `target` uses the shared precompiled header, made on the first call with that
# program's settings: a precompiled header only serves sources compiled with the same flags and
# definitions, which all vorn_test programs have.
function(vorn_test_pch target)
  if(NOT TARGET vorn_test_pch)
    set(source ${PROJECT_BINARY_DIR}/vorn_test_pch.cpp)
    file(CONFIGURE OUTPUT ${source} CONTENT "// The shared precompiled header's own source.\n")
    add_library(vorn_test_pch OBJECT ${source})
    foreach(property LINK_LIBRARIES COMPILE_DEFINITIONS INCLUDE_DIRECTORIES)
      get_target_property(value ${target} ${property})
      if(value)
        set_property(TARGET vorn_test_pch PROPERTY ${property} ${value})
      endif()
    endforeach()
    vorn_warnings(vorn_test_pch)
    target_compile_options(vorn_test_pch PRIVATE ${VORN_TEST_COMPILE_OPTIONS})
    target_precompile_headers(vorn_test_pch PRIVATE ${VORN_TEST_PCH_HEADERS})
  endif()
  target_precompile_headers(${target} REUSE_FROM vorn_test_pch)
endfunction()

# Options for the test programs' own sources only, after the build's flags. The sanitizer and the
# Windows builds compile them at -O0: the product's code keeps the build's optimisation and its
# checks, while the tests' code, mostly GoogleTest's assertion templates, compiles in about 40%
# less time, and what it loses in speed is far less than that.
set(VORN_TEST_COMPILE_OPTIONS "" CACHE STRING "Extra compile options for the test programs' sources")

# vorn_test_optimised(a.cpp ...): test sources whose own loops are the test's cost (oracles that
# scan time or the sky point by point) keep -O2 where the tests otherwise compile at -O0. The
# flag comes after the test programs' options, so it wins. They go without the shared precompiled
# header: Clang refuses a header precompiled at another optimisation level.
function(vorn_test_optimised)
  set_source_files_properties(${ARGN} DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
    PROPERTIES COMPILE_OPTIONS -O2 SKIP_PRECOMPILE_HEADERS ON)
endfunction()

# vorn_test(NAME [DESKTOP] SOURCES a.cpp ... LIBS vorn_x ...): one GoogleTest program under CTest.
# DESKTOP: the program makes real windows and asks which one is in front or has the keyboard.
# All such programs share one display (and, under Wine, one desktop), so CTest runs them one at a
# time: a window another program brings forward would otherwise take the front from this one's.
function(vorn_test name)
  cmake_parse_arguments(T "DESKTOP" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE VORN_SOURCE_DIR="${VORN_TEST_SOURCE_DIR}"
                                             VORN_PYTHON="${VORN_PYTHON}")
  vorn_warnings(${name})
  target_compile_options(${name} PRIVATE ${VORN_TEST_COMPILE_OPTIONS})
  if(VORN_TEST_PCH)
    vorn_test_pch(${name})
  endif()
  if(CMAKE_CROSSCOMPILING)
    # One CTest test per program: listing the cases would start every program once during the
    # build and once per case under the emulator, which costs far more than the tests.
    add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
    if(T_DESKTOP)
      set_tests_properties(${name} PROPERTIES RESOURCE_LOCK ${VORN_DESKTOP_LOCK})
    endif()
  elseif(T_DESKTOP)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
                         PROPERTIES RESOURCE_LOCK ${VORN_DESKTOP_LOCK})
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
  endif()
endfunction()

# The CTest resource every test that makes windows on the shared display holds while it runs.
set(VORN_DESKTOP_LOCK desktop)

# GoogleTest: the system's package natively; for a cross build, Debian's GoogleTest sources
# (package googletest, /usr/src/googletest) compiled with the cross compiler, as the packaged
# libraries are for the build machine only.
set(VORN_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources for cross builds")
macro(vorn_find_gtest)
  if(CMAKE_CROSSCOMPILING)
    if(NOT EXISTS ${VORN_GTEST_SOURCE_DIR}/CMakeLists.txt)
      message(FATAL_ERROR "GoogleTest sources not found in ${VORN_GTEST_SOURCE_DIR} "
                          "(Debian package googletest); set VORN_GTEST_SOURCE_DIR")
    endif()
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
    # SYSTEM: warnings inside GoogleTest's headers are not ours to fix, as with the package.
    add_subdirectory(${VORN_GTEST_SOURCE_DIR} ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL
                     SYSTEM)
  else()
    find_package(GTest REQUIRED)
  endif()
endmacro()

# nlohmann's JSON library (Debian package nlohmann-json3-dev), header-only: the package natively;
# for a cross build its headers alone, through a folder of their own in the build tree, as
# adding the build machine's /usr/include would put its C library before the cross compiler's.
set(VORN_NLOHMANN_JSON_DIR /usr/include/nlohmann CACHE PATH "nlohmann/json.hpp's folder for cross builds")
macro(vorn_find_nlohmann_json)
  if(NOT TARGET nlohmann_json::nlohmann_json)
    if(CMAKE_CROSSCOMPILING)
      if(NOT EXISTS ${VORN_NLOHMANN_JSON_DIR}/json.hpp)
        message(FATAL_ERROR "nlohmann/json.hpp not found in ${VORN_NLOHMANN_JSON_DIR} "
                            "(Debian package nlohmann-json3-dev); set VORN_NLOHMANN_JSON_DIR")
      endif()
      set(vorn_json_root ${PROJECT_BINARY_DIR}/nlohmann-json)
      file(MAKE_DIRECTORY ${vorn_json_root})
      file(CREATE_LINK ${VORN_NLOHMANN_JSON_DIR} ${vorn_json_root}/nlohmann SYMBOLIC)
      add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
      target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${vorn_json_root})
    else()
      find_package(nlohmann_json 3 REQUIRED)
    endif()
  endif()
endmacro()

# Independent checks in tests use Debian's Python with ezdxf. A cross-built test program runs
# where that Python cannot be started (Windows, Wine), so it has none and skips those checks.
if(CMAKE_CROSSCOMPILING)
  set(VORN_PYTHON "")
else()
  find_program(VORN_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
  if(NOT VORN_PYTHON)
    find_program(VORN_PYTHON NAMES python3)
  endif()
endif()

# The source folder as the test programs see it (their fixtures are read from there): under
# Wine the build machine's root is drive Z:.
if(CMAKE_CROSSCOMPILING AND CMAKE_HOST_UNIX AND CMAKE_SYSTEM_NAME STREQUAL "Windows")
  set(VORN_TEST_SOURCE_DIR "Z:${PROJECT_SOURCE_DIR}")
else()
  set(VORN_TEST_SOURCE_DIR "${PROJECT_SOURCE_DIR}")
endif()
