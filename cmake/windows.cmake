enable_language(RC)
add_compile_definitions(UNICODE _UNICODE NOMINMAX _WIN32_WINNT=0x0601)
add_compile_options(-Wall -Wextra)
# One executable that needs no DLL beyond those Windows ships.
add_link_options(-static)
# The imaging component decodes a JPEG whole, in one block: some 570 MiB
# for a phone's 200-megapixel photo. A 32-bit process finds such a block in
# the 4 GiB that 64-bit Windows gives one that says it can use them, seldom
# in the 2 GiB it has otherwise.
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  add_link_options(-Wl,--large-address-aware)
endif()

file(GLOB_RECURSE EFX_WIN_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/src/model/*.cpp
  ${CMAKE_SOURCE_DIR}/src/setfile/*.cpp
  ${CMAKE_SOURCE_DIR}/src/pack/*.cpp
  ${CMAKE_SOURCE_DIR}/src/media/*.cpp
  ${CMAKE_SOURCE_DIR}/src/startup/*.cpp
  ${CMAKE_SOURCE_DIR}/src/system/*.cpp
  ${CMAKE_SOURCE_DIR}/src/ui/*.cpp)
foreach(core IN LISTS EFX_CORE_SOURCES)
  list(REMOVE_ITEM EFX_WIN_SOURCES ${CMAKE_SOURCE_DIR}/${core})
endforeach()
list(REMOVE_ITEM EFX_WIN_SOURCES ${CMAKE_SOURCE_DIR}/src/ui/main.cpp)

add_library(efx_win STATIC ${EFX_WIN_SOURCES})
target_link_libraries(efx_win PUBLIC efx_core user32 gdi32 comctl32 shell32 ole32 uuid mfuuid)

# Resources are linked into every executable that shows the window.
set(EFX_RESOURCES ${CMAKE_SOURCE_DIR}/res/efxtune.rc)
# windres reports no dependencies: a changed manifest, icon or glyph rebuilds the .rc.
file(GLOB EFX_RESOURCE_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/res/*.manifest
  ${CMAKE_SOURCE_DIR}/res/*.ico ${CMAKE_SOURCE_DIR}/res/*.bmp)
set_source_files_properties(${EFX_RESOURCES} PROPERTIES OBJECT_DEPENDS "${EFX_RESOURCE_FILES}")

add_executable(efxtune WIN32 src/ui/main.cpp ${EFX_RESOURCES})
target_link_libraries(efxtune PRIVATE efx_win)
target_link_options(efxtune PRIVATE -municode)
# The release carries no symbol tables: a third of the size.
target_link_options(efxtune PRIVATE $<$<CONFIG:Release>:-s>)

if(EFX_TESTS)
  include(cmake/windows-tests.cmake)
endif()

# Benchmarks run under Wine by hand; their figures go into the notes. Each is
# built when asked for (its script does), not with the tests.
file(GLOB EFX_WIN_BENCHES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/win/*.cpp)
foreach(bench_source IN LISTS EFX_WIN_BENCHES)
  get_filename_component(bench ${bench_source} NAME_WE)
  add_executable(${bench} EXCLUDE_FROM_ALL ${bench_source})
  target_link_libraries(${bench} PRIVATE efx_win)
endforeach()

# The quit benchmark drives efxtune.exe as the end-to-end tests do.
if(TARGET quit_bench)
  target_sources(quit_bench PRIVATE ${CMAKE_SOURCE_DIR}/tests/e2e/remote_ui.cpp
                                    ${CMAKE_SOURCE_DIR}/tests/e2e/remote_form1.cpp)
  target_include_directories(quit_bench PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  add_dependencies(quit_bench efxtune)
endif()

# The start-up benchmark's yardstick window is linked as efxtune is.
if(TARGET minimal_window AND TARGET startup_bench)
  set_target_properties(minimal_window PROPERTIES WIN32_EXECUTABLE ON)
  target_link_options(minimal_window PRIVATE -municode $<$<CONFIG:Release>:-s>)
  add_dependencies(startup_bench efxtune minimal_window)
endif()
