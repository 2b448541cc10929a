# Native build of the OS-free core with AddressSanitizer and UBSan, its tests
# and the fuzzer. Only clang builds the fuzzer.
set(EFX_SANITIZE -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
target_compile_options(efx_core PUBLIC ${EFX_SANITIZE})
target_link_options(efx_core PUBLIC ${EFX_SANITIZE})

if(EFX_TESTS)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  include(GoogleTest)
  enable_testing()
  # tests/host: what only the native build can do, such as running other
  # zip tools on what the core writes.
  file(GLOB core_tests CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/core/*.cpp
    ${CMAKE_SOURCE_DIR}/tests/host/*.cpp)
  add_executable(tests_core_host ${core_tests})
  target_include_directories(tests_core_host PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(tests_core_host PRIVATE efx_core GTest::gtest_main GTest::gmock)
  target_precompile_headers(tests_core_host PRIVATE <gtest/gtest.h> <gmock/gmock.h> <string>
    <vector>)
  # Some expectations are the encoders' own output, made fresh for each run.
  add_test(NAME test_media
    COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/make_test_media.sh ${CMAKE_BINARY_DIR}/test-media)
  set_tests_properties(test_media PROPERTIES FIXTURES_SETUP test_media LABELS host)
  gtest_discover_tests(tests_core_host PROPERTIES LABELS host FIXTURES_REQUIRED test_media)
endif()

# One fuzz target a file of tests/fuzz/.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  # The fuzzer is guided by the coverage of the core it calls, not only of
  # the target's own file.
  target_compile_options(efx_core PRIVATE -fsanitize=fuzzer-no-link)
  file(GLOB EFX_FUZZ_TARGETS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/fuzz/*.cpp)
  foreach(fuzz_source IN LISTS EFX_FUZZ_TARGETS)
    get_filename_component(fuzz ${fuzz_source} NAME_WE)
    add_executable(${fuzz} ${fuzz_source})
    target_compile_options(${fuzz} PRIVATE -fsanitize=fuzzer)
    target_link_options(${fuzz} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${fuzz} PRIVATE efx_core)
  endforeach()
endif()

# Benchmarks measure the core as it ships: no sanitizers. They are built when
# asked for, not with the tests.
add_library(efx_core_plain STATIC EXCLUDE_FROM_ALL ${EFX_CORE_SOURCES})
target_include_directories(efx_core_plain PUBLIC src)
target_link_libraries(efx_core_plain PUBLIC ZLIB::ZLIB Threads::Threads)
target_compile_options(efx_core_plain PRIVATE -O2)
file(GLOB EFX_HOST_BENCHES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/host/*.cpp)
foreach(bench_source IN LISTS EFX_HOST_BENCHES)
  get_filename_component(bench ${bench_source} NAME_WE)
  add_executable(${bench} EXCLUDE_FROM_ALL ${bench_source})
  target_compile_options(${bench} PRIVATE -O2)
  target_link_libraries(${bench} PRIVATE efx_core_plain)
endforeach()
