# Sources of a deliverable are every .cpp/.c below its folders, so adding a
# module needs no edit here.
function(zyq_collect_sources out)
  set(all)
  foreach(dir IN LISTS ARGN)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
         "${CMAKE_SOURCE_DIR}/${dir}/*.cpp" "${CMAKE_SOURCE_DIR}/${dir}/*.c")
    list(APPEND all ${found})
  endforeach()
  list(SORT all)
  set(${out} ${all} PARENT_SCOPE)
endfunction()

# CTest runs a test program once for each of its suites (named
# "<program>.<suite>"), on the cases that match the filter: a sanitized
# program of the whole library spends about a tenth of a second of CPU time
# starting and ending, which once for each of some four thousand cases was
# most of what the tests cost. The suites are listed when CTest starts
# (cmake/ZyqSuiteTests.cmake), from the program as built.
function(zyq_suite_tests target)
  cmake_parse_arguments(S "" "FILTER;SUFFIX;LABELS;RESOURCE_LOCK;ENVIRONMENT;ENVIRONMENT_MODIFICATION" "" ${ARGN})
  set(base "${CMAKE_CURRENT_BINARY_DIR}/${target}${S_SUFFIX}_suites")
  file(GENERATE OUTPUT "${base}_include.cmake"
       CONTENT "set(_zyq_exe [==[$<TARGET_FILE:${target}>]==])
set(_zyq_program [==[${target}]==])
set(_zyq_filter [==[${S_FILTER}]==])
set(_zyq_suffix [==[${S_SUFFIX}]==])
set(_zyq_include [==[${base}_include.cmake]==])
set(_zyq_list [==[${base}_list.cmake]==])
set(_zyq_workdir [==[${CMAKE_CURRENT_BINARY_DIR}]==])
set(_zyq_labels [==[${S_LABELS}]==])
set(_zyq_lock [==[${S_RESOURCE_LOCK}]==])
set(_zyq_env [==[${S_ENVIRONMENT}]==])
set(_zyq_envmod [==[${S_ENVIRONMENT_MODIFICATION}]==])
include([==[${CMAKE_SOURCE_DIR}/cmake/ZyqSuiteTests.cmake]==])
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${base}_include.cmake")
endfunction()

# One GoogleTest program per test folder (tests/base/low -> test_base_low);
# RECURSE takes the test files of its sub-folders into the same program.
# A test whose name contains "Slow" gets the label "slow", which the default
# run leaves out.
# Windows in these tests stay on nw's headless screen even when DISPLAY is
# set; zyq_add_x11_tests runs cases on the X server instead.
function(zyq_add_test_dir dir)
  cmake_parse_arguments(T "RECURSE" "" "LIBS" ${ARGN})
  if(T_RECURSE)
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*_test.cpp")
  else()
    file(GLOB srcs CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*_test.cpp")
  endif()
  if(NOT srcs)
    return()
  endif()
  string(REPLACE "/" "_" name "test_${dir}")
  add_executable(${name} ${srcs})
  # Tests see the library's internals: they link its objects, not the
  # shared library, and export its public API to the plug-ins they load.
  list(TRANSFORM T_LIBS REPLACE "^zyqcore$" "zyqcore_objects")
  set_target_properties(${name} PROPERTIES ENABLE_EXPORTS ON)
  target_link_libraries(${name} PRIVATE ${T_LIBS} zyq_testsupport GTest::gmock GTest::gtest zyq_testmain)
  zyq_test_precompiled(${name})
  zyq_test_units(${name})
  set(data "ZYQ_TEST_DATA=${CMAKE_CURRENT_SOURCE_DIR}/data")
  zyq_suite_tests(${name} FILTER "-*Slow*" ENVIRONMENT "${data}" ENVIRONMENT_MODIFICATION "ZYQ_NW_BACKEND=set:headless")
  zyq_suite_tests(${name} FILTER "*Slow*" SUFFIX ".slow" LABELS slow ENVIRONMENT "${data}"
                  ENVIRONMENT_MODIFICATION "ZYQ_NW_BACKEND=set:headless")
endfunction()

# Runs the cases of a test program that match the filter on the X11 back
# end, against the display in DISPLAY (the private Xvfb server of `make
# test`). They share one server, so they take one lock and run one at a
# time; they carry the label x11.
function(zyq_add_x11_tests target)
  cmake_parse_arguments(X "" "FILTER" "" ${ARGN})
  zyq_suite_tests(${target} FILTER "${X_FILTER}" SUFFIX ".x11" LABELS x11 RESOURCE_LOCK xserver
                  ENVIRONMENT "ZYQ_TEST_DATA=${CMAKE_CURRENT_SOURCE_DIR}/data" ENVIRONMENT_MODIFICATION "ZYQ_NW_BACKEND=set:x11")
endfunction()

# The standard headers that most of the system's files include are parsed
# once per object library, into a precompiled header: the base library's
# lowest layer makes it and the layers above reuse it (every layer is
# compiled with the same flags); the toolkit and the program make their own.
# Parsing them again in every file cost an eighth of compiling the
# library. A header that GCC
# cannot take is an error, not a silent return to parsing it in every file.
set(ZYQ_STD_PCH_HEADERS <algorithm> <cmath> <cstdint> <cstdio> <cstdlib> <cstring> <functional> <map> <memory>
                        <string> <utility> <vector>)

function(zyq_std_precompiled target owner)
  if(target STREQUAL owner)
    target_precompile_headers(${target} PRIVATE ${ZYQ_STD_PCH_HEADERS})
  else()
    target_precompile_headers(${target} REUSE_FROM ${owner})
  endif()
  target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Werror=invalid-pch>)
endfunction()

# The toolkit, the program's objects and the model editor are compiled
# unoptimised in the sanitized test build: they are a sixth of the library,
# optimising them costs nearly half of compiling them, and what the tests
# run of them waits on events rather than computes. Every sanitizer check
# stays; the layers that do the pixel and vector work, and the native
# window layer that draws, keep -O1.
function(zyq_unoptimised_in_tests target)
  if(ZYQ_SANITIZE)
    target_compile_options(${target} PRIVATE $<$<CONFIG:Debug>:-O0>)
  endif()
endfunction()
