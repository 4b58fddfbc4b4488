# GoogleTest cross-built from the Debian sources, and test programs run by CTest through Wine.
#
# The test programs of a run share one Xvfb display and one private prefix under the build
# tree (fixture "wine"): the first test starts them, registers the staged COM servers and
# keeps the registered prefix as a snapshot; the last one stops them. A program that needs
# the screen, the keyboard focus or a registry to itself runs on a display and in a copy of
# the snapshot of its own (tolq_own_prefix), side by side with the others.

enable_testing()

set(TOLQ_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources")
set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${TOLQ_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)

# Test programs are built without debug information and link without the libraries' own:
# most of a test file's compile time and of a test program's link went into it (measured: a
# test file of the editor in 31 s with -O2 -g, 18 s with -O2 -g0). They keep the libraries'
# optimisation. (A precompiled header does not pay here: a test file's time goes into its own
# test bodies, and loading the header with GoogleTest took longer than parsing it.)
set(TOLQ_TEST_COMPILE_OPTIONS -O1 -g0)
function(tolq_test_compile_options target)
  target_compile_options(${target} PRIVATE ${TOLQ_TEST_COMPILE_OPTIONS})
  target_link_options(${target} PRIVATE -Wl,--strip-debug)
  set_target_properties(${target} PROPERTIES TOLQ_TEST_FLAGS ON)
endfunction()
# The test files of one program compile in groups: each group is one source of the build
# folder, <program>_group<n>.cpp, that includes its files one after the other, so that
# GoogleTest, windows.h and the standard library are parsed and their inline code generated
# once per group instead of once per file (measured on the editor's and the designer's 29 test
# files: 279 CPU seconds one by one, 97 in six groups). Every *_test.cpp file of a program
# joins a group by itself, in the order of the list. The static constructors that register a
# program's tests run from its last object to its first, and within an object from top to
# bottom: a group includes its files last first, so that the program runs its suites in the
# order it did with one object per file (some suites leave state that a later one notices).
# A name that two files of one group define at file scope (a helper in an anonymous namespace,
# a fixture, a constant) is a compile error, "redefinition of ...", naming both places: give
# each its own name, or move the helper to a shared header if it is the same one. A file that
# must compile alone says so, in the folder that makes its program, with
# set_source_files_properties(<file> PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON) (a file whose
# suites run in a process of their own does not need to, see tolq_add_test_dir).
# TOLQ_TEST_GROUP_SIZE=1 compiles every test file alone (shows a file that misses an include).
set(TOLQ_TEST_GROUP_SIZE 5 CACHE STRING "test files of a program compiled together in one compile")

# Replaces the test files among the program's sources by the groups that include them; run at
# the end of the program's folder, after the folder set its files' properties.
function(tolq_group_test_files target)
  get_target_property(sources ${target} SOURCES)
  set(ordered)
  set(group)
  set(count 0)
  # The empty item after the last source ends the last group.
  foreach(source ${sources} "")
    set(grouped OFF)
    if(source MATCHES "_test\\.cpp$")
      get_filename_component(source ${source} ABSOLUTE)
      get_source_file_property(alone ${source} SKIP_UNITY_BUILD_INCLUSION)
      if(NOT alone)
        list(APPEND group ${source})
        set(grouped ON)
      endif()
    endif()
    list(LENGTH group size)
    if(size GREATER 0 AND (NOT grouped OR size EQUAL TOLQ_TEST_GROUP_SIZE))
      set(file ${CMAKE_CURRENT_BINARY_DIR}/${target}_group${count}.cpp)
      list(REVERSE group)
      list(TRANSFORM group PREPEND "#include \"")
      list(TRANSFORM group APPEND "\"")
      list(JOIN group "\n" lines)
      file(CONFIGURE OUTPUT ${file} CONTENT "// Test files of ${target}, compiled together.\n${lines}\n" @ONLY)
      list(APPEND ordered ${file})
      math(EXPR count "${count} + 1")
      set(group)
    endif()
    if(NOT grouped AND source)
      list(APPEND ordered ${source})
    endif()
  endforeach()
  set_property(TARGET ${target} PROPERTY SOURCES ${ordered})
endfunction()
# GoogleTest itself is compiled as the test files are.
target_compile_options(gtest PRIVATE ${TOLQ_TEST_COMPILE_OPTIONS})
target_compile_options(gmock PRIVATE ${TOLQ_TEST_COMPILE_OPTIONS})

set(TOLQ_WINE_DIR ${CMAKE_BINARY_DIR}/wine)
# Generous: the time-out finds a program that hangs; on a loaded two-core machine a big
# in-process program takes several times what it takes alone.
set(TOLQ_TEST_TIMEOUT 600 CACHE STRING "seconds a test program (all suites of a module) may run")

set(wine_env ${CMAKE_SOURCE_DIR}/cmake/wine-env.sh)
# The prefix is a fresh copy of the one the build registered its servers in (the build tools'
# snapshot, see TolqElementFiles.cmake); without it, it is booted and registered here. Its
# desktop is started and waited for here, before the programs that share it start at once: a
# program that started the desktop itself and whose wait ran out under load could make no
# top-level window at all.
set(tools_snapshot ${CMAKE_BINARY_DIR}/wine-tools/snapshot)
add_test(NAME wine_start
  COMMAND bash -c "'${wine_env}' reap '${TOLQ_WINE_DIR}' && '${wine_env}' start '${TOLQ_WINE_DIR}' '${tools_snapshot}' && if [ ! -e '${TOLQ_WINE_DIR}/snapshot' ]; then '${wine_env}' register '${TOLQ_WINE_DIR}' '${TOLQ_STAGE_DIR}' && '${wine_env}' snapshot '${TOLQ_WINE_DIR}'; fi && TOLQ_WINE_DIR='${TOLQ_WINE_DIR}' '${CMAKE_SOURCE_DIR}/cmake/wine-run.sh' '$<TARGET_FILE:tolq_desktop_ready>'")
set_tests_properties(wine_start PROPERTIES FIXTURES_SETUP wine TIMEOUT 600)
# Fails when a program with a prefix of its own left anything behind (and ends it).
add_test(NAME wine_stop COMMAND ${wine_env} stop ${TOLQ_WINE_DIR})
set_tests_properties(wine_stop PROPERTIES FIXTURES_CLEANUP wine)
# Waits for the desktop of a fresh prefix before the first program that makes windows in it
# (the register tool of the build, the programs with a prefix of their own).
add_executable(tolq_desktop_ready ${CMAKE_SOURCE_DIR}/cmake/tools/DesktopReady.cpp)
# A program with a prefix of its own killed as CTest kills one at its time-out leaves nothing.
add_executable(tolq_hang ${CMAKE_SOURCE_DIR}/cmake/tests/Hang.cpp)
add_test(NAME wine_own_prefix_cleanup
  COMMAND ${CMAKE_SOURCE_DIR}/cmake/tests/own-prefix-cleanup.sh ${TOLQ_WINE_DIR} $<TARGET_FILE:tolq_hang>)
set_tests_properties(wine_own_prefix_cleanup PROPERTIES FIXTURES_REQUIRED wine TIMEOUT 300)

# What the test programs load when they run (staged libraries, element files, registers):
# built with everything else, but not before the programs' own sources are compiled.
add_custom_target(tolq_test_needs ALL)

# tolq_add_test(<name> SOURCES <file>... [LIBS <target>...] [DEPENDS <target>...] [TIMEOUT <s>])
#   One GoogleTest program, run as one CTest test under Wine; DEPENDS are built before the
#   tests run (staged libraries, element files the program loads), not before it compiles.
function(tolq_add_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS;DEPENDS" ${ARGN})
  tolq_add_test_program(${name} SOURCES ${ARG_SOURCES} LIBS ${ARG_LIBS} DEPENDS ${ARG_DEPENDS})
  tolq_add_test_run(${name} ${name} TIMEOUT ${ARG_TIMEOUT})
endfunction()

# tolq_add_test_program(<name> SOURCES <file>... [LIBS <target>...] [DEPENDS <target>...])
#   The test program <name> itself, with no CTest test (tolq_add_test_run adds them).
function(tolq_add_test_program name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;DEPENDS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES} $<TARGET_OBJECTS:tolq_testmain>)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} tolq_testsupport GTest::gtest GTest::gmock)
  tolq_test_compile_options(${name})
  set(tests ${ARG_SOURCES})
  list(FILTER tests INCLUDE REGEX "_test\\.cpp$")
  list(LENGTH tests count)
  if(count GREATER 1 AND TOLQ_TEST_GROUP_SIZE GREATER 1)
    cmake_language(EVAL CODE "cmake_language(DEFER CALL tolq_group_test_files [[${name}]])")
  endif()
  if(ARG_DEPENDS)
    add_dependencies(tolq_test_needs ${ARG_DEPENDS})
  endif()
  add_dependencies(tolq_test_needs tolq_desktop_ready)
endfunction()

# tolq_add_test_run(<test> <program> [FILTER <gtest filter>] [TIMEOUT <s>])
#   The CTest test <test>: the program <program> under Wine, running the suites FILTER selects
#   (all without).
function(tolq_add_test_run test program)
  cmake_parse_arguments(ARG "" "FILTER;TIMEOUT" "" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT ${TOLQ_TEST_TIMEOUT})
  endif()
  set(filter)
  if(ARG_FILTER)
    set(filter --gtest_filter=${ARG_FILTER})
  endif()
  # The program ends itself a minute before CTest would kill it, naming the test it was in:
  # output of a killed program is lost. (Before the program runs, its own prefix's desktop
  # may take a while to start, and a loaded emulated Wine takes seconds to reach main().)
  math(EXPR watchdog "${ARG_TIMEOUT} - 60")
  add_test(NAME ${test} COMMAND ${program} --gtest_brief=1 ${filter})
  # A program with a longer time-out is a long one: CTest starts it among the first.
  set_tests_properties(${test} PROPERTIES
    FIXTURES_REQUIRED wine
    TIMEOUT ${ARG_TIMEOUT}
    COST ${ARG_TIMEOUT}
    ENVIRONMENT "TOLQ_WINE_DIR=${TOLQ_WINE_DIR};TOLQ_STAGE_DIR=${TOLQ_STAGE_DIR};TOLQ_TEST_WATCHDOG=${watchdog};TOLQ_DESKTOP_READY=$<TARGET_FILE:tolq_desktop_ready>")
endfunction()

# tolq_test_suites(<variable> <file>)
#   The names of the test suites a test file defines (TEST, TEST_F, TEST_P, the typed tests
#   and the suites it instantiates), each once.
function(tolq_test_suites variable file)
  file(READ ${file} text)
  set(blank "[ \t\r\n]*")
  set(word "[A-Za-z_][A-Za-z0-9_]*")
  set(macro "(TEST|TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_P|TYPED_TEST_SUITE|TYPED_TEST_SUITE_P)")
  set(instantiate "(INSTANTIATE_TEST_SUITE_P|INSTANTIATE_TYPED_TEST_SUITE_P)")
  set(suites)
  string(REGEX MATCHALL "(^|[^A-Za-z0-9_])${macro}${blank}\\(${blank}${word}" defined "${text}")
  foreach(match ${defined})
    string(REGEX REPLACE ".*\\(${blank}(${word})$" "\\1" suite "${match}")
    list(APPEND suites ${suite})
  endforeach()
  string(REGEX MATCHALL "(^|[^A-Za-z0-9_])${instantiate}${blank}\\(${blank}${word}${blank},${blank}${word}" instantiated "${text}")
  foreach(match ${instantiated})
    string(REGEX REPLACE ".*,${blank}(${word})$" "\\1" suite "${match}")
    list(APPEND suites ${suite})
  endforeach()
  list(REMOVE_DUPLICATES suites)
  set(${variable} ${suites} PARENT_SCOPE)
endfunction()

# tolq_suite_filter(<variable> <suite>...)
#   A GoogleTest filter that selects every test of the suites named: plain and fixture tests
#   (Suite.Test), typed ones (Suite/0.Test) and instantiated ones (Prefix/Suite.Test/0,
#   Prefix/Suite/0.Test).
function(tolq_suite_filter variable)
  set(patterns)
  foreach(suite ${ARGN})
    list(APPEND patterns "${suite}.*" "${suite}/*" "*/${suite}.*" "*/${suite}/*")
  endforeach()
  list(JOIN patterns ":" filter)
  set(${variable} "${filter}" PARENT_SCOPE)
endfunction()

# tolq_add_test_dir(<name> <dir> TESTS <file>... [SEPARATE <file>...] [ALONE <file>...]
#                   [SOURCES <file>...] [OBJECTS <target>...] [INCLUDES <folder>...]
#                   [LIBS <target>...] [DEPENDS <target>...] [TIMEOUT <s>])
#   The listed *_test.cpp files of <dir> make one test program <name>, linked once. The
#   suites of TESTS run in the CTest test <name>, so that they cost one program start under
#   the emulator. The suites of every file of SEPARATE or ALONE run in a CTest test
#   <name>_<file> of their own, a process of their own started from the same program with a
#   filter that selects that file's suites (and that the test <name> excludes): SEPARATE for
#   suites that need a fresh process (a library not yet loaded, window classes not yet
#   registered), ALONE for suites that need the keyboard focus or the screen, which run on a
#   display of their own (tolq_run_alone). A suite name that a SEPARATE or ALONE file shares
#   with another file of the program stops the configuration: the filters could not tell
#   them apart. (Everything any file needs at start-up runs in every one of these processes:
#   a file-scope object, a library the program links. A file that needs a library not yet
#   loaded must not find it loaded by another file's start-up code.) The files of SEPARATE and
#   ALONE compile in the program's groups as those of TESTS do (tolq_group_test_files): what
#   one file defines at file scope, another of the program names differently or takes from a
#   shared header.
#   SOURCES (shared fixtures, resource scripts) are compiled once, as the object library
#   <name>_shared, and go into the program, as do the objects of the OBJECT libraries named
#   (a library's entry points built for its DLL). INCLUDES are include folders of the
#   program and of the shared sources; LIBS, DEPENDS and TIMEOUT are those of tolq_add_test
#   (TIMEOUT of every test of the program).
function(tolq_add_test_dir name dir)
  cmake_parse_arguments(ARG "" "TIMEOUT" "TESTS;SEPARATE;ALONE;SOURCES;OBJECTS;INCLUDES;LIBS;DEPENDS" ${ARGN})
  set(shared)
  foreach(library ${ARG_OBJECTS})
    list(APPEND shared $<TARGET_OBJECTS:${library}>)
  endforeach()
  if(ARG_SOURCES)
    add_library(${name}_shared OBJECT ${ARG_SOURCES})
    target_link_libraries(${name}_shared PRIVATE ${ARG_LIBS} tolq_testsupport GTest::gtest GTest::gmock)
    target_include_directories(${name}_shared PRIVATE ${ARG_INCLUDES})
    tolq_test_compile_options(${name}_shared)
    list(APPEND shared $<TARGET_OBJECTS:${name}_shared>)
  endif()
  set(own ${ARG_SEPARATE} ${ARG_ALONE})
  set(files ${ARG_TESTS} ${own})
  list(TRANSFORM files PREPEND ${dir}/)
  # The files of SEPARATE and ALONE join the program's groups as the others do: a process of
  # their own is a matter of the filters below, not of the compile.
  tolq_add_test_program(${name} SOURCES ${files} ${shared} LIBS ${ARG_LIBS} DEPENDS ${ARG_DEPENDS})
  target_include_directories(${name} PRIVATE ${ARG_INCLUDES})
  if(NOT own)
    tolq_add_test_run(${name} ${name} TIMEOUT ${ARG_TIMEOUT})
    return()
  endif()
  # The filters follow the files' suites: a changed test file configures again.
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${files})
  set(owner_of)
  foreach(test ${ARG_TESTS} ${own})
    tolq_test_suites(suites ${dir}/${test})
    if(test IN_LIST own AND NOT suites)
      message(FATAL_ERROR "${dir}/${test}: no test suite found, a program ${name} of its own would run nothing")
    endif()
    set(suites_${test} ${suites})
    foreach(suite ${suites})
      if(DEFINED owner_${suite})
        if(test IN_LIST own OR owner_${suite} IN_LIST own)
          message(FATAL_ERROR "Test suite ${suite} is defined in ${owner_${suite}} and in ${test} (${dir}) "
                  "and one of them runs in a process of its own: the filters that select a file's suites "
                  "cannot tell them apart. Give the suites different names.")
        endif()
      else()
        set(owner_${suite} ${test})
      endif()
    endforeach()
  endforeach()
  set(excluded)
  foreach(test ${own})
    list(APPEND excluded ${suites_${test}})
  endforeach()
  tolq_suite_filter(filter ${excluded})
  tolq_add_test_run(${name} ${name} FILTER "-${filter}" TIMEOUT ${ARG_TIMEOUT})
  foreach(test ${own})
    get_filename_component(base ${test} NAME_WE)
    string(REGEX REPLACE "_test$" "" base ${base})
    tolq_suite_filter(filter ${suites_${test}})
    tolq_add_test_run(${name}_${base} ${name} FILTER "${filter}" TIMEOUT ${ARG_TIMEOUT})
    if(test IN_LIST ARG_ALONE)
      tolq_run_alone(${name}_${base})
    endif()
  endforeach()
endfunction()

# tolq_own_prefix(<test> ...)
#   Programs that run on an Xvfb display and in a Wine prefix of their own, a copy of the
#   registered prefix (cmake/wine-run.sh with TOLQ_OWN_DISPLAY): for what needs the screen
#   or the keyboard focus, and for what changes registrations or keys other programs read.
#   Such a program sets up there whatever else it needs and takes none of the shared
#   prefix's locks.
function(tolq_own_prefix)
  set_property(TEST ${ARGN} APPEND PROPERTY ENVIRONMENT TOLQ_OWN_DISPLAY=1)
endfunction()

# tolq_run_alone(<test> ...)
#   Tests whose windows need the keyboard focus or the screen to themselves: alone on a
#   display of their own.
function(tolq_run_alone)
  tolq_own_prefix(${ARGN})
endfunction()

# tolq_share(<resource> <test> ...)
#   Tests that use one thing that a prefix of their own does not make private (a folder of
#   the build tree, a server): one at a time.
function(tolq_share resource)
  set_property(TEST ${ARGN} APPEND PROPERTY RESOURCE_LOCK ${resource})
endfunction()
