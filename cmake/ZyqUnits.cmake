# How the library's own files are compiled in the sanitized test build: a
# few files of one folder at a time, as one unit each (a unity build).
# Optimised under both sanitizers, a library file costs the compiler what every
# file of its folder repeats besides its own code: the project's headers and
# the inline functions and templates they bring, parsed, instantiated and
# emitted again in each file. A unit of the files of one folder pays for
# them once: with units of about 150 KB the library costs a seventh less
# CPU time to compile (616 s of user and system time against 713 s). It is
# not more since the optimiser and the code generator, not the parser, take
# most of a library file's time; what a unit saves of theirs is the
# headers' inline code that each file emitted again. The product build (`make run`)
# keeps one file a unit, so a file that misses an include still fails there.
#
# At configure time tools/unit-groups.py places each file, in the order of
# its target, into the first unit of its folder where it meets none of the
# files already there and which stays within ZYQ_LIBRARY_UNIT_BYTES of
# source; a file that fits no unit opens a new one, and a file larger than
# that is a unit of its own. Files of one unit see what each keeps to
# itself: the helpers of an unnamed namespace, static functions and
# variables, macros left defined, a using at namespace scope. The script
# meets them with the rules (tools/unitscan.py) of the test UnityUnits
# (tools/check-units.py), which lists each such meeting it finds in the
# units the build compiles: two files' file-local names of one name, a
# macro that reaches a later file, a using that does, a file-local name
# that a later file calls or that its headers declare, an X11 header whose
# macros reach a later file. The same files give the same units, so a
# build that passed the test keeps its units; a new file (the folder glob
# re-runs cmake) finds its place by itself. C files and generated files
# (the grammar's tables) are compiled alone. The scans are kept in the
# build folder (<target>_scans.pkl): a re-configure scans only the files
# changed since. Against the hand list of files compiled alone that this
# replaced (140 files), the steering puts 729 files rather than 588 into
# units; on a loaded machine it added about 7 s of CPU time to a first
# configure and 3 s to a re-configure, and saved little build time: 4 %
# of the CPU time of five of the library's object targets measured
# alternately (233 s against 244 s), 2 % of the whole library's built side
# by side (860 s against 876 s).
# ZYQ_UNIT_APART is left for a meeting the scan cannot see (none is known).
#
# The units are formed when cmake runs, not at each build: a file whose
# file-local names change afterwards keeps its unit until the next
# configure. Where it now meets a neighbour the compiler mostly fails,
# naming both files ("redefinition of", "reference to ... is ambiguous",
# each with "In file included from .../Unity/unity_..."), but an overload
# from another file's unnamed namespace can also win silently, or a macro
# change the next file; the test UnityUnits names the meeting either way.
# The same holds for a header whose names change. Re-run cmake and the
# file moves to a unit where it meets nothing.
option(ZYQ_LIBRARY_UNITS "Compile the library a few files to a unit" ${ZYQ_SANITIZE})
set(ZYQ_LIBRARY_UNIT_BYTES 150000)
# Files (below src/) compiled alone for a meeting the scan cannot see.
set(ZYQ_UNIT_APART)

function(zyq_library_units target)
  if(NOT ZYQ_LIBRARY_UNITS)
    return()
  endif()
  find_program(ZYQ_PYTHON3 python3 REQUIRED)
  get_target_property(sources ${target} SOURCES)
  set(listed "")
  foreach(src IN LISTS sources)
    if(NOT src MATCHES "\\.cpp$" OR src MATCHES "^\\$<")
      continue()
    endif()
    get_filename_component(src "${src}" ABSOLUTE)
    file(RELATIVE_PATH rel "${CMAKE_SOURCE_DIR}/src" "${src}")
    if(rel MATCHES "^\\.\\./" OR rel IN_LIST ZYQ_UNIT_APART)
      continue()
    endif()
    string(APPEND listed "${src}\n")
  endforeach()
  set(list_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_units.txt")
  file(WRITE "${list_file}" "${listed}")
  execute_process(
    COMMAND ${ZYQ_PYTHON3} ${CMAKE_SOURCE_DIR}/tools/unit-groups.py ${CMAKE_SOURCE_DIR}/src ${ZYQ_LIBRARY_UNIT_BYTES}
            ${list_file} ${CMAKE_CURRENT_BINARY_DIR}/${target}_scans.pkl
    OUTPUT_VARIABLE placed
    RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "tools/unit-groups.py could not group the files of ${target}")
  endif()
  string(REPLACE "\n" ";" placed "${placed}")
  foreach(line IN LISTS placed)
    if(line MATCHES "^(.*)\t([A-Za-z0-9_]+)$")
      set_source_files_properties("${CMAKE_MATCH_1}" TARGET_DIRECTORY ${target} PROPERTIES UNITY_GROUP
                                                                                     "${CMAKE_MATCH_2}")
    endif()
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  # A unit includes its files the way a file includes headers, so GCC warns,
  # as it would of a header, of a type of the file that holds one of the
  # file's unnamed namespace. A file belongs to one unit only, so the warning
  # says nothing here; the product build still gives it for headers.
  target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
endfunction()
