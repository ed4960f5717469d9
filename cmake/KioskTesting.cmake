# Native test programs: the test files are compiled as one unit (KIOSK_TEST_UNITY_BATCH files each),
# so the templates they share are compiled once. No precompiled header: with one unit per
# program, making it cost more than the unit's own parse of those headers.
function(kiosk_test_program target)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${KIOSK_TEST_UNITY_BATCH})
  # In the sanitizer tree the test files themselves are built unoptimised, which takes 40 % less
  # compile time; the code under test keeps its optimisation, and the sanitizers check both.
  if(KIOSK_SANITIZE)
    target_compile_options(${target} PRIVATE -O0)
  elseif(WIN32)
    # The Windows tree's test files at -Og: 40 % less compile time than -O2. Not -O0: there the
    # cross compiler emits std::type_info::operator== out of line, and the static link of
    # test_devices.exe finds it twice (libstdc++.a has it too); -Og still inlines it.
    target_compile_options(${target} PRIVATE -Og)
  endif()
endfunction()

# kiosk_test_suites(TARGET [DISCOVERY_TIMEOUT SECONDS] [PROPERTIES NAME VALUE...]): one ctest entry
# per test suite of a test program, running the suite's tests in one process (gtest_discover_tests
# starts one per test). A process start is dear here: under the sanitizers, and more so under
# Wine, and a fixture that shares one content service among its tests starts it once instead of
# once per test. The list is made after the build (in the Windows tree, where the program runs
# only under Wine, when ctest starts).
function(kiosk_test_suites target)
  cmake_parse_arguments(arg "" "DISCOVERY_TIMEOUT" "PROPERTIES" ${ARGN})
  if(NOT arg_DISCOVERY_TIMEOUT)
    set(arg_DISCOVERY_TIMEOUT 30)
  endif()
  set(script "${CMAKE_SOURCE_DIR}/cmake/KioskListSuites.cmake")
  set(base "${CMAKE_CURRENT_BINARY_DIR}/${target}")
  set(tests_file "${base}_suites.cmake")
  get_property(emulator TARGET ${target} PROPERTY CROSSCOMPILING_EMULATOR)
  if(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE STREQUAL "PRE_TEST")
    string(CONCAT content
      "if(EXISTS [==[$<TARGET_FILE:${target}>]==])\n"
      "  if(NOT EXISTS [==[${tests_file}]==] OR NOT [==[${tests_file}]==] IS_NEWER_THAN [==[$<TARGET_FILE:${target}>]==]\n"
      "     OR NOT [==[${tests_file}]==] IS_NEWER_THAN [==[${script}]==])\n"
      "    set(TEST_EXECUTABLE [==[$<TARGET_FILE:${target}>]==])\n"
      "    set(TEST_EXECUTOR [==[${emulator}]==])\n"
      "    set(TEST_WORKING_DIR [==[${CMAKE_CURRENT_BINARY_DIR}]==])\n"
      "    set(TEST_PROPERTIES [==[${arg_PROPERTIES}]==])\n"
      "    set(CTEST_FILE [==[${tests_file}]==])\n"
      "    set(TEST_DISCOVERY_TIMEOUT ${arg_DISCOVERY_TIMEOUT})\n"
      "    include([==[${script}]==])\n"
      "    kiosk_list_suites()\n"
      "  endif()\n"
      "  include([==[${tests_file}]==])\n"
      "else()\n"
      "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
      "endif()\n")
    file(GENERATE OUTPUT "${base}_suites_include.cmake" CONTENT "${content}")
  else()
    add_custom_command(TARGET ${target} POST_BUILD
      BYPRODUCTS "${tests_file}"
      COMMAND "${CMAKE_COMMAND}" -D "TEST_EXECUTABLE=$<TARGET_FILE:${target}>" -D "TEST_EXECUTOR=${emulator}"
              -D "TEST_WORKING_DIR=${CMAKE_CURRENT_BINARY_DIR}" -D "TEST_PROPERTIES=${arg_PROPERTIES}"
              -D "CTEST_FILE=${tests_file}" -D "TEST_DISCOVERY_TIMEOUT=${arg_DISCOVERY_TIMEOUT}" -P "${script}"
      VERBATIM)
    file(WRITE "${base}_suites_include.cmake"
      "if(EXISTS [==[${tests_file}]==])\n"
      "  include([==[${tests_file}]==])\n"
      "else()\n"
      "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
      "endif()\n")
  endif()
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${base}_suites_include.cmake")
endfunction()
