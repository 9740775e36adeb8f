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
  target_link_libraries(${name} PRIVATE ${T_LIBS} zyq_testsupport GTest::gmock GTest::gtest GTest::gtest_main)
  zyq_test_precompiled(${name})
  zyq_test_units(${name})
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    TEST_FILTER "-*Slow*"
    PROPERTIES ENVIRONMENT "ZYQ_TEST_DATA=${CMAKE_CURRENT_SOURCE_DIR}/data"
               ENVIRONMENT_MODIFICATION "ZYQ_NW_BACKEND=set:headless"
    DISCOVERY_TIMEOUT 60)
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    TEST_FILTER "*Slow*"
    TEST_SUFFIX ".slow"
    PROPERTIES LABELS slow ENVIRONMENT "ZYQ_TEST_DATA=${CMAKE_CURRENT_SOURCE_DIR}/data"
               ENVIRONMENT_MODIFICATION "ZYQ_NW_BACKEND=set:headless"
    DISCOVERY_TIMEOUT 60)
endfunction()

# Runs the cases of a test program that match the filter on the X11 back
# end, against the display in DISPLAY (the private Xvfb server of `make
# test`). They share one server, so they take one lock and run one at a
# time; they carry the label x11.
function(zyq_add_x11_tests target)
  cmake_parse_arguments(X "" "FILTER" "" ${ARGN})
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    TEST_FILTER "${X_FILTER}"
    TEST_SUFFIX ".x11"
    PROPERTIES LABELS x11 RESOURCE_LOCK xserver
               ENVIRONMENT "ZYQ_TEST_DATA=${CMAKE_CURRENT_SOURCE_DIR}/data"
               ENVIRONMENT_MODIFICATION "ZYQ_NW_BACKEND=set:x11"
    DISCOVERY_TIMEOUT 60)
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
