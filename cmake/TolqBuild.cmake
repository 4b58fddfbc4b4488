# Compiler settings shared by every deliverable, and the staged program directory.
#
# Every narrow text of the system is Windows-1252: sources are UTF-8 and narrow literals
# are compiled to CP1252; resource scripts declare their code page.

add_compile_options(
  -Wall -Wextra -Wno-unused-parameter
  -finput-charset=UTF-8 -fexec-charset=CP1252
  $<$<COMPILE_LANGUAGE:CXX>:-Wno-non-virtual-dtor>)
# A warning stops the build where it appears (CI's build: scripts/build.sh with CI=true).
option(TOLQ_WARNINGS_AS_ERRORS "treat compiler warnings as errors" OFF)
if(TOLQ_WARNINGS_AS_ERRORS)
  add_compile_options($<$<COMPILE_LANGUAGE:C,CXX>:-Werror>)
endif()
add_compile_definitions(_WIN32_WINNT=0x0601 WINVER=0x0601 _WIN32_IE=0x0600 NOMINMAX STRICT)
add_link_options(-static -static-libgcc -static-libstdc++)
# Debug information in the deliverables (on by default). The suite's build (scripts/build.sh)
# goes without: it is most of a source's compile time and changes no generated code.
option(TOLQ_DEBUG_INFO "build the deliverables with debug information" ON)
if(NOT TOLQ_DEBUG_INFO)
  add_compile_options(-g0)
endif()
set(CMAKE_RC_FLAGS "${CMAKE_RC_FLAGS} -c 65001")

# Precompiled headers: the platform's and the standard library's headers that nearly every
# source includes, compiled once (tolq_pch) and reused by the libraries with many sources
# (tolq_precompile). Every source still includes what it uses.
set(TOLQ_PCH_HEADERS
  $<$<COMPILE_LANGUAGE:CXX>:<windows.h$<ANGLE-R>>
  $<$<COMPILE_LANGUAGE:CXX>:<commctrl.h$<ANGLE-R>>
  $<$<COMPILE_LANGUAGE:CXX>:<algorithm$<ANGLE-R>>
  $<$<COMPILE_LANGUAGE:CXX>:<cstring$<ANGLE-R>>
  $<$<COMPILE_LANGUAGE:CXX>:<functional$<ANGLE-R>>
  $<$<COMPILE_LANGUAGE:CXX>:<map$<ANGLE-R>>
  $<$<COMPILE_LANGUAGE:CXX>:<memory$<ANGLE-R>>
  $<$<COMPILE_LANGUAGE:CXX>:<string$<ANGLE-R>>
  $<$<COMPILE_LANGUAGE:CXX>:<vector$<ANGLE-R>>)
add_library(tolq_pch STATIC ${CMAKE_CURRENT_LIST_DIR}/pch/Pch.cpp)
target_precompile_headers(tolq_pch PRIVATE ${TOLQ_PCH_HEADERS})

function(tolq_precompile)
  foreach(target ${ARGN})
    get_target_property(reused ${target} PRECOMPILE_HEADERS_REUSE_FROM)
    if(NOT reused)
      target_precompile_headers(${target} REUSE_FROM tolq_pch)
    endif()
  endforeach()
endfunction()

# Every library of the system takes the precompiled header, a new one too, once the whole tree
# is configured: its C++ sources load the common headers instead of parsing them (about a
# second and a half of a library source's compile). Not the test programs and their shared
# fixtures (tolq_test_compile_options: other flags; their files compile in groups instead)
# and not a target with C sources (the header is C++).
# The sources of a library also compile in batches (CMake's unity build,
# TOLQ_UNITY_BATCH_SIZE of them in one compile): the code that every source generates again
# (the inline functions of the standard library and of the platform's headers, the loading of
# the precompiled header) is generated once per batch (measured on eight sources of the engine:
# 33 CPU seconds one by one, 13 in one batch). Two sources of one library that define the same
# name at file scope stop the build with "redefinition of ...": such a source compiles alone,
# set_source_files_properties(<file> PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON) in its
# library's folder; a library whose sources each define the same names (one element per
# source) sets its UNITY_BUILD property OFF there. A program links a static library's batch
# whole: a source that calls what only some programs define (a component library's entry
# points) compiles alone too, or the programs without them fail to link with "undefined
# reference". 1 compiles every source alone (shows a source that misses an include).
set(TOLQ_UNITY_BATCH_SIZE 8 CACHE STRING "sources of a library compiled together in one compile")
function(tolq_precompile_libraries)
  set(folders ${CMAKE_SOURCE_DIR})
  while(folders)
    list(POP_FRONT folders folder)
    get_property(subfolders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
    foreach(subfolder ${subfolders})
      cmake_path(IS_PREFIX CMAKE_SOURCE_DIR ${subfolder} inside)
      if(inside)
        list(APPEND folders ${subfolder})
      endif()
    endforeach()
    get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
      get_target_property(type ${target} TYPE)
      get_target_property(test ${target} TOLQ_TEST_FLAGS)
      if(NOT type MATCHES "^(STATIC|SHARED|MODULE|OBJECT)_LIBRARY$" OR test OR target STREQUAL "tolq_pch")
        continue()
      endif()
      get_target_property(sources ${target} SOURCES)
      set(cxx ${sources})
      list(FILTER cxx INCLUDE REGEX "\\.cpp$")
      list(FILTER sources INCLUDE REGEX "\\.c$")
      if(cxx AND NOT sources)
        tolq_precompile(${target})
        get_property(chosen TARGET ${target} PROPERTY UNITY_BUILD SET)
        list(LENGTH cxx count)
        if(TOLQ_UNITY_BATCH_SIZE GREATER 1 AND count GREATER 1 AND NOT chosen)
          set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${TOLQ_UNITY_BATCH_SIZE})
        endif()
      endif()
    endforeach()
  endwhile()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL tolq_precompile_libraries)

# The installed program directory: Tolqide.exe, the run-time, stub\, system\<library>\, gen\.
set(TOLQ_STAGE_DIR ${CMAKE_BINARY_DIR}/stage CACHE INTERNAL "staged program directory")
file(MAKE_DIRECTORY ${TOLQ_STAGE_DIR})
set_property(GLOBAL PROPERTY TOLQ_REGISTER_LIST "")
set_property(GLOBAL PROPERTY TOLQ_REGISTER_TARGETS "")
set_property(GLOBAL PROPERTY TOLQ_INSTALL_KEYS "")
set(TOLQ_INSTALL_KEY_LIST ${TOLQ_STAGE_DIR}/install-keys.lst)

# tolq_stage(<target> [SUBDIR <dir>] [REGISTER] [INSTALL_KEY <key>])
#   Builds <target> into the program directory (optionally below SUBDIR); REGISTER adds it
#   to the COM servers that the register step hands to regsvr32. INSTALL_KEY names the key
#   below HKEY_LOCAL_MACHINE whose "Executable" the register step sets to the staged program
#   (its path in double quotes: the value is the command line that starts the program), as
#   an installation does; install-keys.lst lists them (per program: the key, then the file).
#   Both lists name the files relative to the program directory.
function(tolq_stage target)
  cmake_parse_arguments(ARG "REGISTER" "SUBDIR;INSTALL_KEY" "" ${ARGN})
  set(out ${TOLQ_STAGE_DIR})
  if(ARG_SUBDIR)
    set(out ${TOLQ_STAGE_DIR}/${ARG_SUBDIR})
  endif()
  set_target_properties(${target} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${out}
    LIBRARY_OUTPUT_DIRECTORY ${out}
    PREFIX "")
  # The lists name the file relative to the program directory, which may be copied or moved.
  set(staged $<TARGET_FILE_NAME:${target}>)
  if(ARG_SUBDIR)
    set(staged ${ARG_SUBDIR}/$<TARGET_FILE_NAME:${target}>)
  endif()
  if(ARG_REGISTER)
    set_property(GLOBAL APPEND PROPERTY TOLQ_REGISTER_LIST "${staged}")
    set_property(GLOBAL APPEND PROPERTY TOLQ_REGISTER_TARGETS ${target})
  endif()
  if(ARG_INSTALL_KEY)
    set_property(GLOBAL APPEND PROPERTY TOLQ_INSTALL_KEYS "${ARG_INSTALL_KEY}\n${staged}")
  endif()
endfunction()

# tolq_add_dll(<target> DEF <file.def> SOURCES ... [LIBS ...])
#   An in-process COM server or plain DLL with exports from its module definition file.
function(tolq_add_dll target)
  cmake_parse_arguments(ARG "" "DEF" "SOURCES;LIBS" ${ARGN})
  add_library(${target} SHARED ${ARG_SOURCES} ${ARG_DEF})
  set_target_properties(${target} PROPERTIES PREFIX "")
  target_link_libraries(${target} PRIVATE ${ARG_LIBS})
  target_link_options(${target} PRIVATE -Wl,--enable-stdcall-fixup -Wl,--kill-at)
endfunction()

# tolq_component_library(<Name> ENTRY <file> DEF <file> RC <file> SUBDIR <dir>
#     [SOURCES <file>... [STATIC <target>]] [LIBS <target>...] [HEADERS <target>]
#     [ELEMENTS <description> <file name>...]
#     [TESTS <file>... TEST_NAME <name> [TEST_SEPARATE <file>...] [TEST_ALONE <file>...]
#      [TEST_SOURCES <file>...] [TEST_LIBS <target>...] [TEST_DEPENDS <target>...]])
#   A component library: the DLL <Name> from its entry points (ENTRY, DEF), its resource
#   script (RC) and its classes (SOURCES), built into SUBDIR of the program directory and
#   registered there.
#   STATIC      the classes form the static library <target> (include folder: the library's
#               own), which the DLL and the tests link.
#   HEADERS     an interface target for tests elsewhere that use the staged library: its
#               include folder, and the DLL built before them.
#   ELEMENTS    element files of the library made at build time: pairs of a description
#               and a file name under gen\ (tolq_element_file).
#   TESTS       the library's tests/*_test.cpp files: one program TEST_NAME
#               (tolq_add_test_dir) with the library's include folder, built after the
#               staged DLL and the element files. With STATIC it links the classes and
#               the resource script, so that they find the library's texts (and, when
#               TEST_SOURCES name the ENTRY file, the DLL's own objects of both); without,
#               it uses the registered DLL. TEST_SEPARATE and TEST_ALONE are
#               tolq_add_test_dir's SEPARATE and ALONE files. TEST_SOURCES, TEST_LIBS and
#               TEST_DEPENDS add shared fixtures, libraries and targets built before.
function(tolq_component_library name)
  cmake_parse_arguments(ARG "" "ENTRY;DEF;RC;SUBDIR;STATIC;HEADERS;TEST_NAME"
                        "SOURCES;LIBS;ELEMENTS;TESTS;TEST_SEPARATE;TEST_ALONE;TEST_SOURCES;TEST_LIBS;TEST_DEPENDS" ${ARGN})
  foreach(required ENTRY DEF RC SUBDIR)
    if(NOT ARG_${required})
      message(FATAL_ERROR "tolq_component_library(${name}): ${required} is missing")
    endif()
  endforeach()
  set(folder ${CMAKE_CURRENT_SOURCE_DIR})
  set(classes ${ARG_SOURCES})
  set(links ${ARG_LIBS})
  if(ARG_STATIC)
    add_library(${ARG_STATIC} STATIC ${ARG_SOURCES})
    target_include_directories(${ARG_STATIC} PUBLIC ${folder})
    target_link_libraries(${ARG_STATIC} PUBLIC ${ARG_LIBS})
    set(classes)
    set(links ${ARG_STATIC} ${ARG_LIBS})
  endif()
  # The entry points and the resource script, compiled once for the DLL and the tests.
  add_library(${name}_entry OBJECT ${ARG_ENTRY} ${ARG_RC})
  target_include_directories(${name}_entry PRIVATE ${folder})
  target_link_libraries(${name}_entry PRIVATE ${links})
  tolq_add_dll(${name} DEF ${folder}/${ARG_DEF} SOURCES $<TARGET_OBJECTS:${name}_entry> ${classes} LIBS ${links})
  target_include_directories(${name} PRIVATE ${folder})
  tolq_stage(${name} SUBDIR ${ARG_SUBDIR} REGISTER)

  if(ARG_HEADERS)
    add_library(${ARG_HEADERS} INTERFACE)
    target_include_directories(${ARG_HEADERS} INTERFACE ${folder})
    add_dependencies(${ARG_HEADERS} ${name})
  endif()

  set(elements ${ARG_ELEMENTS})
  while(elements)
    list(POP_FRONT elements description file)
    if(NOT file)
      message(FATAL_ERROR "tolq_component_library(${name}): ELEMENTS ${description} has no file name")
    endif()
    tolq_element_file(${description} ${file})
  endwhile()

  if(ARG_TESTS)
    if(NOT ARG_TEST_NAME)
      message(FATAL_ERROR "tolq_component_library(${name}): TESTS need a TEST_NAME")
    endif()
    set(sources ${ARG_TEST_SOURCES})
    set(objects)
    set(libs ${ARG_TEST_LIBS})
    if(ARG_STATIC)
      # Tests that name the entry file take the DLL's entry objects with the resource script.
      get_filename_component(entry ${ARG_ENTRY} ABSOLUTE BASE_DIR ${folder})
      set(absolute)
      foreach(source ${sources})
        get_filename_component(source ${source} ABSOLUTE BASE_DIR ${folder})
        list(APPEND absolute ${source})
      endforeach()
      set(sources ${absolute})
      if(entry IN_LIST sources)
        list(REMOVE_ITEM sources ${entry})
        set(objects ${name}_entry)
      else()
        list(APPEND sources ${ARG_RC})
      endif()
      list(APPEND libs ${ARG_STATIC})
    endif()
    tolq_add_test_dir(${ARG_TEST_NAME} ${folder}/tests TESTS ${ARG_TESTS}
                      SEPARATE ${ARG_TEST_SEPARATE} ALONE ${ARG_TEST_ALONE} SOURCES ${sources}
                      OBJECTS ${objects} INCLUDES ${folder}
                      LIBS ${libs} DEPENDS ${name} element_files ${ARG_TEST_DEPENDS})
  endif()
endfunction()

function(tolq_finish_stage)
  get_property(list GLOBAL PROPERTY TOLQ_REGISTER_LIST)
  string(REPLACE ";" "\n" text "${list}")
  file(GENERATE OUTPUT ${TOLQ_STAGE_DIR}/register.lst CONTENT "${text}\n")
  get_property(keys GLOBAL PROPERTY TOLQ_INSTALL_KEYS)
  string(REPLACE ";" "\n" text "${keys}")
  file(GENERATE OUTPUT ${TOLQ_INSTALL_KEY_LIST} CONTENT "${text}\n")
endfunction()

