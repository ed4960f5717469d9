# Native test programs: GoogleTest, nlohmann/json and the standard library's big
# headers come from one precompiled header per program, and the test files are
# compiled a few at a time as one unit, so their shared templates are compiled once.
function(kiosk_test_program target)
  target_precompile_headers(${target} PRIVATE
    <gtest/gtest.h> <gmock/gmock.h> <nlohmann/json.hpp>
    <string> <vector> <map> <set> <optional> <filesystem> <fstream> <sstream> <thread> <chrono> <functional>)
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
