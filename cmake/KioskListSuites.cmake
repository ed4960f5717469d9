# Script mode (kiosk_test_suites in KioskTesting.cmake): lists a test program's tests and writes
# one ctest entry per test suite, which runs the suite's tests in one process.
#   cmake -D TEST_EXECUTABLE=... -D TEST_EXECUTOR=... -D TEST_WORKING_DIR=... -D TEST_PROPERTIES=...
#         -D CTEST_FILE=... -D TEST_DISCOVERY_TIMEOUT=... -P KioskListSuites.cmake
# The PRE_TEST form includes this file and calls kiosk_list_suites() itself.

function(kiosk_list_suites)
  if(NOT EXISTS "${TEST_EXECUTABLE}")
    message(FATAL_ERROR "test program not found: ${TEST_EXECUTABLE}")
  endif()
  execute_process(
    COMMAND ${TEST_EXECUTOR} "${TEST_EXECUTABLE}" --gtest_list_tests
    WORKING_DIRECTORY "${TEST_WORKING_DIR}"
    TIMEOUT ${TEST_DISCOVERY_TIMEOUT}
    OUTPUT_VARIABLE output
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "listing the tests of ${TEST_EXECUTABLE} failed (${result}):\n${output}")
  endif()
  # Suites are the unindented lines ("Suite." or "Prefix/Suite/0.  # TypeParam = ..."), their
  # tests the indented ones below them.
  string(REPLACE ";" "\\;" output "${output}")
  string(REPLACE "\r" "" output "${output}")
  string(REPLACE "\n" ";" lines "${output}")
  set(suites "")
  set(suite "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^([^ #][^ ]*)\\.( +#.*)?$")
      set(suite "${CMAKE_MATCH_1}")
      list(APPEND suites "${suite}")
      set(count_${suite} 0)
    elseif(suite AND line MATCHES "^  [^ ]")
      math(EXPR count_${suite} "${count_${suite}} + 1")
    endif()
  endforeach()
  set(script "")
  foreach(suite IN LISTS suites)
    if(count_${suite} EQUAL 0)
      continue()
    endif()
    set(args "")
    foreach(arg IN LISTS TEST_EXECUTOR ITEMS "${TEST_EXECUTABLE}" "--gtest_filter=${suite}.*")
      string(APPEND args " [==[${arg}]==]")
    endforeach()
    set(props "")
    foreach(prop IN LISTS TEST_PROPERTIES)
      string(APPEND props " [==[${prop}]==]")
    endforeach()
    # The entry's name is the suite's, so that ctest -R picks suites as before.
    string(APPEND script "add_test([==[${suite}]==]${args})\n")
    string(APPEND script "set_tests_properties([==[${suite}]==] PROPERTIES WORKING_DIRECTORY [==[${TEST_WORKING_DIR}]==]${props})\n")
  endforeach()
  file(WRITE "${CTEST_FILE}" "${script}")
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  kiosk_list_suites()
endif()
