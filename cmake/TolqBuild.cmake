# Compiler settings shared by every deliverable, and the staged program directory.
#
# Every narrow text of the system is Windows-1252: sources are UTF-8 and narrow literals
# are compiled to CP1252; resource scripts declare their code page.

add_compile_options(
  -Wall -Wextra -Wno-unused-parameter
  -finput-charset=UTF-8 -fexec-charset=CP1252
  $<$<COMPILE_LANGUAGE:CXX>:-Wno-non-virtual-dtor>)
add_compile_definitions(_WIN32_WINNT=0x0601 WINVER=0x0601 _WIN32_IE=0x0600 NOMINMAX STRICT)
add_link_options(-static -static-libgcc -static-libstdc++)
set(CMAKE_RC_FLAGS "${CMAKE_RC_FLAGS} -c 65001")

# The installed program directory: Tolqide.exe, the run-time, stub\, system\<library>\, gen\.
set(TOLQ_STAGE_DIR ${CMAKE_BINARY_DIR}/stage CACHE INTERNAL "staged program directory")
file(MAKE_DIRECTORY ${TOLQ_STAGE_DIR})
set_property(GLOBAL PROPERTY TOLQ_REGISTER_LIST "")

# tolq_stage(<target> [SUBDIR <dir>] [REGISTER])
#   Builds <target> into the program directory (optionally below SUBDIR); REGISTER adds it
#   to the COM servers that the register step hands to regsvr32.
function(tolq_stage target)
  cmake_parse_arguments(ARG "REGISTER" "SUBDIR" "" ${ARGN})
  set(out ${TOLQ_STAGE_DIR})
  if(ARG_SUBDIR)
    set(out ${TOLQ_STAGE_DIR}/${ARG_SUBDIR})
  endif()
  set_target_properties(${target} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${out}
    LIBRARY_OUTPUT_DIRECTORY ${out}
    PREFIX "")
  if(ARG_REGISTER)
    set_property(GLOBAL APPEND PROPERTY TOLQ_REGISTER_LIST "$<TARGET_FILE:${target}>")
  endif()
endfunction()

# tolq_add_com_dll(<target> DEF <file.def> SOURCES ... [LIBS ...])
#   An in-process COM server or plain DLL with exports from its module definition file.
function(tolq_add_dll target)
  cmake_parse_arguments(ARG "" "DEF" "SOURCES;LIBS" ${ARGN})
  add_library(${target} SHARED ${ARG_SOURCES} ${ARG_DEF})
  set_target_properties(${target} PROPERTIES PREFIX "")
  target_link_libraries(${target} PRIVATE ${ARG_LIBS})
  target_link_options(${target} PRIVATE -Wl,--enable-stdcall-fixup -Wl,--kill-at)
endfunction()

function(tolq_finish_stage)
  get_property(list GLOBAL PROPERTY TOLQ_REGISTER_LIST)
  string(REPLACE ";" "\n" text "${list}")
  file(GENERATE OUTPUT ${TOLQ_STAGE_DIR}/register.lst CONTENT "${text}\n")
endfunction()
