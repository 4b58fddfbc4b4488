# GoogleTest cross-built from the Debian sources, and test programs run by CTest through Wine.
#
# All tests of one run share one Xvfb display and one private prefix under the build tree
# (fixture "wine"): the first test starts them and registers the staged COM servers, the
# last one stops them.

enable_testing()

set(TOLQ_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources")
set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${TOLQ_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)

set(TOLQ_WINE_DIR ${CMAKE_BINARY_DIR}/wine)
set(TOLQ_TEST_TIMEOUT 120 CACHE STRING "seconds a test program may run")

add_test(NAME wine_start
  COMMAND bash -c "'${CMAKE_SOURCE_DIR}/cmake/wine-env.sh' start '${TOLQ_WINE_DIR}' && '${CMAKE_SOURCE_DIR}/cmake/wine-env.sh' register '${TOLQ_WINE_DIR}' '${TOLQ_STAGE_DIR}'")
set_tests_properties(wine_start PROPERTIES FIXTURES_SETUP wine TIMEOUT 300)
add_test(NAME wine_stop COMMAND ${CMAKE_SOURCE_DIR}/cmake/wine-env.sh stop ${TOLQ_WINE_DIR})
set_tests_properties(wine_stop PROPERTIES FIXTURES_CLEANUP wine)

# tolq_add_test(<name> SOURCES ... [LIBS ...] [TIMEOUT s])
#   One GoogleTest program, run as one CTest test under Wine.
function(tolq_add_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES} $<TARGET_OBJECTS:tolq_testmain>)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} tolq_testsupport GTest::gtest GTest::gmock)
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT ${TOLQ_TEST_TIMEOUT})
  endif()
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
  set_tests_properties(${name} PROPERTIES
    FIXTURES_REQUIRED wine
    TIMEOUT ${ARG_TIMEOUT}
    ENVIRONMENT "TOLQ_WINE_DIR=${TOLQ_WINE_DIR};TOLQ_STAGE_DIR=${TOLQ_STAGE_DIR}")
endfunction()

# tolq_add_test_dir(<prefix> <dir> [LIBS ...] [SOURCES ...])
#   Every <dir>/*_test.cpp becomes one test program <prefix>_<file>; files of <dir> without
#   the suffix, and SOURCES, are shared fixtures compiled into each of them.
function(tolq_add_test_dir prefix dir)
  cmake_parse_arguments(ARG "" "" "LIBS;SOURCES" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${dir}/*_test.cpp)
  file(GLOB shared CONFIGURE_DEPENDS ${dir}/*.cpp)
  list(REMOVE_ITEM shared ${tests} "")
  foreach(test ${tests})
    get_filename_component(base ${test} NAME_WE)
    string(REGEX REPLACE "_test$" "" base ${base})
    tolq_add_test(${prefix}_${base} SOURCES ${test} ${shared} ${ARG_SOURCES} LIBS ${ARG_LIBS})
  endforeach()
endfunction()

# tolq_run_alone(<test> ...)
#   Tests whose windows need the keyboard focus: all programs share one display, so these
#   run while no other test runs.
function(tolq_run_alone)
  set_tests_properties(${ARGN} PROPERTIES RUN_SERIAL ON)
endfunction()
