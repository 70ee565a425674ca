# Every library is the sources of its folder, so adding a file needs no CMake edit. A large
# library keeps one folder per area; each area folder is an include root, so includes stay short.

# The calling folder and each of its area folders.
function(velmora_area_roots roots_var)
  file(GLOB children LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  set(roots ${CMAKE_CURRENT_SOURCE_DIR})
  foreach(child ${children})
    if(IS_DIRECTORY ${child})
      list(APPEND roots ${child})
    endif()
  endforeach()
  set(${roots_var} ${roots} PARENT_SCOPE)
endfunction()

function(velmora_include_roots target scope)
  velmora_area_roots(roots)
  target_include_directories(${target} ${scope} ${roots})
endfunction()

# Most of a translation unit's compile time goes to parsing the standard, Qt and GoogleTest
# headers and the mesh records, so each target precompiles the ones its folder leans on:
# the standard library and QtCore always, plus the headers PRECOMPILE names.
set(VELMORA_COMMON_HEADERS <algorithm> <atomic> <cmath> <cstddef> <cstdint> <cstring> <deque>
    <functional> <limits> <memory> <mutex> <new> <string> <utility> <vector> <QDebug> <QString>)

function(velmora_precompile target)
  if(VELMORA_PRECOMPILE_HEADERS)
    target_precompile_headers(${target} PRIVATE ${VELMORA_COMMON_HEADERS} ${ARGN})
  endif()
endfunction()

# The sources and include roots of a target: those of the calling folder with each area
# folder an include root, or, when folders are named, of those folders alone.
function(velmora_folder_sources sources_var roots_var)
  set(folders ${ARGN})
  if(NOT folders)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS
         ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    velmora_area_roots(roots)
  else()
    set(sources)
    set(roots)
    foreach(folder ${folders})
      file(GLOB_RECURSE folder_sources CONFIGURE_DEPENDS
           ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.h)
      list(APPEND sources ${folder_sources})
      list(APPEND roots ${CMAKE_CURRENT_SOURCE_DIR}/${folder})
    endforeach()
  endif()
  set(${sources_var} ${sources} PARENT_SCOPE)
  set(${roots_var} ${roots} PARENT_SCOPE)
endfunction()

# FUZZED: the readers' fuzz targets run through this library, so it carries their coverage
# hooks where the build links fuzz targets.
# FOLDERS: the library is only these area folders of the calling folder (each an include
# root), so that one folder can hold several libraries and subfolders of their own.
function(velmora_library name)
  cmake_parse_arguments(ARG "FUZZED" "" "DEPENDS;PRECOMPILE;FOLDERS" ${ARGN})
  velmora_folder_sources(sources roots ${ARG_FOLDERS})
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${roots})
  target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
  target_compile_options(${name} PRIVATE ${VELMORA_LIBRARY_OPTIONS})
  if(ARG_FUZZED)
    target_compile_options(${name} PRIVATE ${VELMORA_FUZZ_COVERAGE})
  endif()
  velmora_precompile(${name} ${ARG_PRECOMPILE})
endfunction()

# One test binary per library: all test sources of the calling folder (or of its FOLDERS,
# as velmora_library takes them), with the shared test support (tests/support) and the
# test main.
function(velmora_test name)
  cmake_parse_arguments(ARG "" "" "DEPENDS;PRECOMPILE;FOLDERS" ${ARGN})
  velmora_folder_sources(sources roots ${ARG_FOLDERS})
  add_executable(${name} ${sources})
  target_include_directories(${name} PRIVATE ${roots})
  target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} velmora_testsupport velmora_testmain GTest::gtest GTest::gmock)
  velmora_precompile(${name} <gtest/gtest.h> ${ARG_PRECOMPILE})
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
endfunction()
