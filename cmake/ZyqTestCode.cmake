# How test and benchmark code is compiled in the sanitized test build.
#
# The library keeps -Og -g1 under both sanitizers. Most of what the build
# spends, though, goes on the tests' own code: each test file expands its
# assertions into large bodies that nobody needs optimised, and each parses
# GoogleTest's headers again. So, in the folder that calls zyq_test_code()
# and below:
# - test code is not optimised (-O0); it keeps its debug information and
#   the sanitizers' checks, which -O0 leaves in place, but for three of
#   UndefinedBehaviorSanitizer's: the alignment and null checks of every
#   member access and reference, which at -O0 cost a quarter of compiling
#   a test unit, and the dynamic-type check of every call and cast through
#   a polymorphic pointer, which costs another quarter. They guard what
#   the library does, and the library keeps them; a test's own null or
#   dangling pointer still stops it under AddressSanitizer;
# - AddressSanitizer leaves the test code's own stack frames without
#   redzones (GCC's asan-stack=0): at -O0 each local of every test body
#   gets them, a quarter of compiling a test unit (a unit of the toolkit
#   view's tests: 11-14 s against 16-18 s); heap and global accesses of
#   test code are still checked, and the library keeps its stack checks;
# - programs are linked at fixed addresses (-no-pie): a test program holds
#   the whole library, and every one of the hundreds of processes that
#   CTest starts would otherwise relocate a million pointers first;
# - they are linked by lld where it is installed, on one thread each, since
#   the build runs links side by side already: a third of the CPU time of
#   GNU ld for the same program;
# - zyq_test_precompiled(target) gives a GoogleTest program the one
#   precompiled header of the tests; a header that GCC cannot take is an
#   error, not a silent return to parsing it in every file.
# zyq_test_code(COMPILE_ONLY) is for code that is compiled and never linked
# here (the benchmarks in a test build): it needs no debug information and
# no sanitizer's checks, and it is compiled a few files to a unit as the
# tests are (bench/CMakeLists.txt).
find_program(ZYQ_LLD ld.lld)
macro(zyq_test_code)
  add_compile_options($<$<CONFIG:Debug>:-O0> -Werror=invalid-pch)
  if(ZYQ_SANITIZE)
    add_compile_options(-fno-sanitize=alignment,null,vptr $<$<CXX_COMPILER_ID:GNU>:--param=asan-stack=0>)
  endif()
  # A unit includes its test files the way a file includes headers, so GCC
  # warns, as it would of a header, of a test class in a file's namespace
  # whose fixture lies in the file's unnamed namespace. A test file belongs
  # to one unit only, so the warning says nothing here.
  add_compile_options($<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  # GoogleTest's checks expand to a switch that ends in an else of their
  # own, so a check under an unbraced if reads to GCC as a dangling else;
  # it warns only where the unit's precompiled header does not hide it.
  add_compile_options(-Wno-dangling-else)
  set(zyq_test_code_args ${ARGN})
  if("COMPILE_ONLY" IN_LIST zyq_test_code_args)
    add_compile_options(-g0 -fno-sanitize=all)
  endif()
  set(CMAKE_POSITION_INDEPENDENT_CODE OFF)
  add_link_options($<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-no-pie>)
  if(ZYQ_LLD)
    add_link_options(-fuse-ld=lld LINKER:--threads=1)
  endif()
endmacro()

# The headers nearly every test file includes, compiled once and reused by
# every test program. The header's own target defines nothing of its own:
# GCC takes a precompiled header only where each macro it was made with is
# defined alike.
set(ZYQ_TEST_PCH_HEADERS <gtest/gtest.h> <algorithm> <cmath> <cstdio> <cstdlib> <cstring> <string> <vector>)

function(zyq_test_precompiled target)
  if(NOT TARGET zyq_test_pch)
    file(CONFIGURE OUTPUT "${CMAKE_CURRENT_BINARY_DIR}/zyq_test_pch.cpp" CONTENT "// The precompiled header's unit.\n")
    add_library(zyq_test_pch OBJECT "${CMAKE_CURRENT_BINARY_DIR}/zyq_test_pch.cpp")
    target_link_libraries(zyq_test_pch PRIVATE GTest::gtest)
    target_precompile_headers(zyq_test_pch PRIVATE ${ZYQ_TEST_PCH_HEADERS})
  endif()
  target_precompile_headers(${target} REUSE_FROM zyq_test_pch)
endfunction()

# A test program's files are compiled a few at a time, as one unit each
# (a unity build): most of what a test file costs the compiler is what every
# file repeats (GoogleTest's templates and the library's inline functions,
# instantiated and generated again in each unit), and a unit of several
# files pays it once. Each test file keeps its code in a namespace named
# after the file, so that helpers of one file never meet another's. Files
# are taken in order into a unit until it holds about ZYQ_TEST_UNIT_BYTES of
# source: 40 KB units spend a quarter less on compiling the tests than
# 16 KB ones, and 100 KB units over a quarter less again (the inline code of
# GoogleTest and the standard library that each unit instantiates and emits
# is most of what a 40 KB unit costs); 200 KB units save a twentieth more
# (755 s of user and system time against 798 s for all test programs), for
# about a gigabyte of compiler memory and half a minute a unit; larger units
# save little more while their memory and the rebuild after an edit keep
# growing. A large file is a unit of its own.
set(ZYQ_TEST_UNIT_BYTES 200000)

# The benchmarks of a test build are grouped alike: zyq_test_units(target
# PATTERN) takes the files whose names match PATTERN instead of *_test.cpp.
function(zyq_test_units target)
  set(pattern "_test\\.cpp$")
  if(ARGC GREATER 1)
    set(pattern "${ARGV1}")
  endif()
  get_target_property(sources ${target} SOURCES)
  list(REMOVE_DUPLICATES sources)
  set(unit 0)
  set(bytes 0)
  foreach(src IN LISTS sources)
    if(NOT src MATCHES "${pattern}")
      continue()
    endif()
    file(SIZE "${src}" size)
    math(EXPR after "${bytes} + ${size}")
    if(bytes GREATER 0 AND after GREATER ZYQ_TEST_UNIT_BYTES)
      math(EXPR unit "${unit} + 1")
      set(after ${size})
    endif()
    set(bytes ${after})
    set_source_files_properties("${src}" TARGET_DIRECTORY ${target} PROPERTIES UNITY_GROUP "unit${unit}")
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
endfunction()
