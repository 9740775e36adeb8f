# Run by CTest before the tests (a file of the directory's
# TEST_INCLUDE_FILES, made by zyq_suite_tests): lists the cases of a test
# program that match the filter and adds one test for each group of a few
# suites; each suite runs its cases in one process of its own. The list is
# kept next to the include file and made again when the program, the
# include file or this script is newer.
#
# Set by the include file: _zyq_exe, _zyq_program, _zyq_filter,
# _zyq_suffix, _zyq_include (itself), _zyq_list, _zyq_workdir, _zyq_labels,
# _zyq_lock, _zyq_env, _zyq_envmod.
if(NOT EXISTS "${_zyq_exe}")
  add_test("${_zyq_program}${_zyq_suffix}.NOT_BUILT" "${_zyq_program}${_zyq_suffix}.NOT_BUILT")
  return()
endif()
# A file is newer than one that does not exist.
set(stale FALSE)
foreach(input IN ITEMS "${_zyq_exe}" "${_zyq_include}" "${CMAKE_CURRENT_LIST_FILE}")
  if("${input}" IS_NEWER_THAN "${_zyq_list}")
    set(stale TRUE)
  endif()
endforeach()
if(stale)
  execute_process(COMMAND "${_zyq_exe}" --gtest_list_tests "--gtest_filter=${_zyq_filter}"
                  WORKING_DIRECTORY "${_zyq_workdir}" TIMEOUT 60
                  OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${_zyq_exe} could not list its tests (${rc}):\n${listing}\n${errors}")
  endif()
  # Comments after a name (a parameter's value) may hold list separators.
  string(REGEX REPLACE "[;\\[\\]]" "_" listing "${listing}")
  string(REGEX REPLACE "\r?\n" ";" lines "${listing}")
  set(suites)
  set(suite)
  foreach(line IN LISTS lines)
    string(REGEX REPLACE " *#.*$" "" line "${line}")
    if(line MATCHES "^([^ ]+)\\.$")
      set(suite "${CMAKE_MATCH_1}")
      if(suite MATCHES "^DISABLED_|/DISABLED_")
        set(suite)
      else()
        list(APPEND suites "${suite}")
        set("cases_${suite}")
      endif()
    elseif(suite AND line MATCHES "^  ([^ ]+)$")
      set(case "${CMAKE_MATCH_1}")
      if(NOT case MATCHES "^DISABLED_")
        list(APPEND "cases_${suite}" "${suite}.${case}")
      endif()
    endif()
  endforeach()
  # Suites go to CTest a few at a time, each still in a fresh process (the
  # program forks one for each, see tests/support/testmain.cpp): starting a
  # sanitized program costs more than most suites take to run. A group
  # closes at six suites or twenty cases, so a slow group stays well inside
  # the test timeout; its name lists its suites, so `ctest -R Suite` finds it.
  # Suites that hold a lock (the X server) run one after the other anyway
  # and take seconds per case: each is a test of its own.
  if(_zyq_lock)
    set(per_group 1)
  else()
    set(per_group 6)
  endif()
  set(groups)
  set(group)
  set(group_cases 0)
  foreach(suite IN LISTS suites)
    if("${cases_${suite}}" STREQUAL "")
      continue()
    endif()
    list(APPEND group "${suite}")
    list(LENGTH "cases_${suite}" n)
    math(EXPR group_cases "${group_cases} + ${n}")
    list(LENGTH group group_size)
    if(group_size GREATER_EQUAL per_group OR group_cases GREATER_EQUAL 20)
      list(JOIN group "," joined)
      list(APPEND groups "${joined}")
      set(group)
      set(group_cases 0)
    endif()
  endforeach()
  if(group)
    list(JOIN group "," joined)
    list(APPEND groups "${joined}")
  endif()
  set(script "")
  foreach(joined IN LISTS groups)
    string(REPLACE "," ";" members "${joined}")
    set(args "")
    foreach(suite IN LISTS members)
      list(JOIN "cases_${suite}" ":" filter)
      string(APPEND args " [==[--suite=${filter}]==]")
    endforeach()
    set(name "${_zyq_program}.${joined}${_zyq_suffix}")
    string(APPEND script "add_test([==[${name}]==] [==[${_zyq_exe}]==]${args})\n"
           "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${_zyq_workdir}]==]"
           " SKIP_RETURN_CODE 77 ENVIRONMENT [==[${_zyq_env}]==] ENVIRONMENT_MODIFICATION [==[${_zyq_envmod}]==]")
    if(_zyq_labels)
      string(APPEND script " LABELS [==[${_zyq_labels}]==]")
    endif()
    if(_zyq_lock)
      # A suite on the X server waits on the server between its steps; one
      # that walks every menu entry takes minutes on a busy machine.
      string(APPEND script " RESOURCE_LOCK [==[${_zyq_lock}]==] TIMEOUT 900")
    endif()
    string(APPEND script ")\n")
  endforeach()
  file(WRITE "${_zyq_list}" "${script}")
endif()
include("${_zyq_list}")
