# Every library is the sources of its folder, so adding a file needs no CMake edit. A large
# library keeps one folder per area; each area folder is an include root, so includes stay short.

function(velmora_include_roots target scope)
  file(GLOB children LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  set(roots ${CMAKE_CURRENT_SOURCE_DIR})
  foreach(child ${children})
    if(IS_DIRECTORY ${child})
      list(APPEND roots ${child})
    endif()
  endforeach()
  target_include_directories(${target} ${scope} ${roots})
endfunction()

function(velmora_library name)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(${name} STATIC ${sources})
  velmora_include_roots(${name} PUBLIC)
  target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
endfunction()

# One test binary per library: all test sources of the calling folder, with the shared
# test support (tests/support) and the test main.
function(velmora_test name)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_executable(${name} ${sources})
  velmora_include_roots(${name} PRIVATE)
  target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} velmora_testsupport velmora_testmain GTest::gtest GTest::gmock)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
endfunction()
