# Windows tests run under Wine through CMAKE_CROSSCOMPILING_EMULATOR;
# scripts/test.sh provides the prefix, the wineserver and the display.
set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
include(GoogleTest)
enable_testing()

# Small programs the tests start as other processes (a file locker, ...).
file(GLOB EFX_TEST_TOOLS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/tools/*.cpp)
set(EFX_TOOL_TARGETS)
foreach(tool_source IN LISTS EFX_TEST_TOOLS)
  get_filename_component(tool ${tool_source} NAME_WE)
  add_executable(${tool} ${tool_source})
  target_link_libraries(${tool} PRIVATE efx_win)
  list(APPEND EFX_TOOL_TARGETS ${tool})
endforeach()

# Pictures and sounds made fresh for each run by ImageMagick, sox and lame.
add_test(NAME test_media
  COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/make_test_media.sh ${CMAKE_BINARY_DIR}/test-media)
set_tests_properties(test_media PROPERTIES FIXTURES_SETUP test_media LABELS media)

# The guide's tests read README-ja.txt beside themselves: the build folder is
# the only one a test finds at run time (tests/support/build_dir.h).
configure_file(${CMAKE_SOURCE_DIR}/docs/README-ja.txt ${CMAKE_BINARY_DIR}/docs/README-ja.txt
  COPYONLY)

# A DLL beside the test programs that the loading of DLLs must never find.
add_library(efxplanted SHARED ${CMAKE_SOURCE_DIR}/tests/dlls/planted.cpp)
set_target_properties(efxplanted PROPERTIES PREFIX "")

# Three quarters of a test file's compile was windows.h and GoogleTest: one
# precompiled header, made once, serves every suite.
set(EFX_TEST_PCH_OWNER)
set(EFX_TEST_PCH <windows.h> <gtest/gtest.h> <gmock/gmock.h> <algorithm> <functional> <memory>
  <optional> <string> <vector>)

# One test executable per folder of tests/.
foreach(suite core model startup controls ui e2e)
  file(GLOB suite_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${suite}/*.cpp)
  if(NOT suite_sources)
    continue()
  endif()
  add_executable(tests_${suite} ${suite_sources} ${EFX_RESOURCES}
    ${CMAKE_SOURCE_DIR}/tests/support/code_page_check.cpp)
  target_include_directories(tests_${suite} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(tests_${suite} PRIVATE efx_win GTest::gtest_main GTest::gmock)
  if(EFX_TEST_PCH_OWNER)
    target_precompile_headers(tests_${suite} REUSE_FROM ${EFX_TEST_PCH_OWNER})
  else()
    target_precompile_headers(tests_${suite} PRIVATE ${EFX_TEST_PCH})
    set(EFX_TEST_PCH_OWNER tests_${suite})
  endif()
  if(EFX_TOOL_TARGETS)
    add_dependencies(tests_${suite} ${EFX_TOOL_TARGETS} efxtune)
  endif()
  gtest_discover_tests(tests_${suite}
    DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
    PROPERTIES TIMEOUT 300 LABELS ${suite} FIXTURES_REQUIRED test_media)
endforeach()

# The window's tests drive the same real file dialogs, with the same generated
# media files, as the controls' tests, and ask the media layer themselves.
if(TARGET tests_ui)
  target_sources(tests_ui PRIVATE ${CMAKE_SOURCE_DIR}/tests/controls/dialog_driver.cpp
                                  ${CMAKE_SOURCE_DIR}/tests/controls/media_fixtures.cpp)
  target_link_libraries(tests_ui PRIVATE winmm)
endif()
if(TARGET tests_model)
  target_sources(tests_model PRIVATE ${CMAKE_SOURCE_DIR}/tests/controls/media_fixtures.cpp)
endif()
if(TARGET tests_controls)
  add_dependencies(tests_controls efxplanted)
endif()
if(TARGET tests_e2e)
  target_sources(tests_e2e PRIVATE ${CMAKE_SOURCE_DIR}/tests/controls/media_fixtures.cpp)
endif()
