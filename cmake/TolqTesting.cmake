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
set(TOLQ_TEST_TIMEOUT 300 CACHE STRING "seconds a test program (all suites of a module) may run")

add_test(NAME wine_start
  COMMAND bash -c "'${CMAKE_SOURCE_DIR}/cmake/wine-env.sh' start '${TOLQ_WINE_DIR}' && '${CMAKE_SOURCE_DIR}/cmake/wine-env.sh' register '${TOLQ_WINE_DIR}' '${TOLQ_STAGE_DIR}'")
set_tests_properties(wine_start PROPERTIES FIXTURES_SETUP wine TIMEOUT 300)
add_test(NAME wine_stop COMMAND ${CMAKE_SOURCE_DIR}/cmake/wine-env.sh stop ${TOLQ_WINE_DIR})
set_tests_properties(wine_stop PROPERTIES FIXTURES_CLEANUP wine)

# tolq_add_test(<name> SOURCES <file>... [LIBS <target>...] [DEPENDS <target>...] [TIMEOUT <s>])
#   One GoogleTest program, run as one CTest test under Wine; DEPENDS are built before it
#   (staged libraries, element files the program loads).
function(tolq_add_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS;DEPENDS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES} $<TARGET_OBJECTS:tolq_testmain>)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} tolq_testsupport GTest::gtest GTest::gmock)
  if(ARG_DEPENDS)
    add_dependencies(${name} ${ARG_DEPENDS})
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT ${TOLQ_TEST_TIMEOUT})
  endif()
  # The program ends itself a little before CTest would kill it, naming the test it was in:
  # output of a killed program is lost.
  math(EXPR watchdog "${ARG_TIMEOUT} - 15")
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
  set_tests_properties(${name} PROPERTIES
    FIXTURES_REQUIRED wine
    TIMEOUT ${ARG_TIMEOUT}
    ENVIRONMENT "TOLQ_WINE_DIR=${TOLQ_WINE_DIR};TOLQ_STAGE_DIR=${TOLQ_STAGE_DIR};TOLQ_TEST_WATCHDOG=${watchdog}")
endfunction()

# tolq_add_test_dir(<name> <dir> TESTS <file>... [SEPARATE <file>...] [ALONE <file>...]
#                   [SOURCES <file>...] [LIBS <target>...] [DEPENDS <target>...] [TIMEOUT <s>])
#   The listed *_test.cpp files of <dir> (TESTS) make one test program <name>, so that their
#   suites cost one program start under the emulator. Every file of SEPARATE or ALONE is a
#   program <name>_<file> of its own: SEPARATE for suites that need a fresh process (a
#   library not yet loaded, window classes not yet registered), ALONE for suites that need
#   the keyboard focus, which run while no other test runs. SOURCES (shared fixtures,
#   resource scripts) go into every program; LIBS, DEPENDS and TIMEOUT are those of
#   tolq_add_test.
function(tolq_add_test_dir name dir)
  cmake_parse_arguments(ARG "" "TIMEOUT" "TESTS;SEPARATE;ALONE;SOURCES;LIBS;DEPENDS" ${ARGN})
  set(common LIBS ${ARG_LIBS} DEPENDS ${ARG_DEPENDS})
  if(ARG_TIMEOUT)
    list(APPEND common TIMEOUT ${ARG_TIMEOUT})
  endif()
  list(TRANSFORM ARG_TESTS PREPEND ${dir}/)
  tolq_add_test(${name} SOURCES ${ARG_TESTS} ${ARG_SOURCES} ${common})
  foreach(test ${ARG_SEPARATE} ${ARG_ALONE})
    get_filename_component(base ${test} NAME_WE)
    string(REGEX REPLACE "_test$" "" base ${base})
    tolq_add_test(${name}_${base} SOURCES ${dir}/${test} ${ARG_SOURCES} ${common})
    if(test IN_LIST ARG_ALONE)
      tolq_run_alone(${name}_${base})
    endif()
  endforeach()
endfunction()

# tolq_run_alone(<test> ...)
#   Tests whose windows need the keyboard focus: all programs share one display, so these
#   run while no other test runs.
function(tolq_run_alone)
  set_tests_properties(${ARGN} PROPERTIES RUN_SERIAL ON)
endfunction()

# tolq_share_settings(<test> ...)
#   Tests that clear the program's settings key in the registry between their cases: one
#   at a time, or one clears what another has just written.
function(tolq_share_settings)
  set_tests_properties(${ARGN} PROPERTIES RESOURCE_LOCK tolq_settings)
endfunction()
