# Element and component files staged under gen\ (or the folder below the program directory
# that FOLDER names), written at build time by tolqmkfile from a text description per element
# (format: engine/src/ElementFile.h).
#
#   tolq_element_file(<description> <file name> [FOLDER <folder>])
#       e.g. tolq_element_file(Debuginfo.txt Debuginfo.gec)
#
# Templates, empty diagrams as the development environment makes a new one (its diagram
# editor as the only element), are written by the same tool and staged below the program
# directory:
#
#   tolq_template_file(<path> EDITOR <editor library target>)   e.g. Tolqide/noname.wvr
#
# The standard registers of the palette, diagrams holding one component of each placeable
# type of a library, are placed by tolqmkreg in the program's own windows, after the staged
# COM servers are registered, and staged below Register/ in the order of the calls. The
# registration step (cmake/wine-env.sh register) lists them for "load standard registers"
# from standard-registers.lst (first line: the settings root; then one file per line, relative
# to the program directory):
#
#   tolq_register_diagram(<file name> COMPONENTS <component file> ...)
#   tolq_standard_register_root(<settings root>)       the program's, set once
#
# All files are made in one run of the tool under Wine (tolq_finish_element_files, called
# once at the end of the top-level CMakeLists), on the build tools' own prefix
# (build/wine-tools). That prefix is booted by a step of its own that needs nothing built, so
# that the slow first boot under the emulator runs beside the compilers. The register step
# keeps the prefix, registered as on a user's machine, as the snapshot the tests start from.

set(TOLQ_WINE_TOOLS_DIR ${CMAKE_BINARY_DIR}/wine-tools)
set(TOLQ_WINE_TOOLS_BOOTED ${TOLQ_WINE_TOOLS_DIR}/booted.stamp)
add_custom_command(OUTPUT ${TOLQ_WINE_TOOLS_BOOTED}
  COMMAND ${CMAKE_SOURCE_DIR}/cmake/wine-env.sh start ${TOLQ_WINE_TOOLS_DIR} > /dev/null
  COMMAND ${CMAKE_SOURCE_DIR}/cmake/wine-env.sh stop ${TOLQ_WINE_TOOLS_DIR}
  COMMAND ${CMAKE_COMMAND} -E touch ${TOLQ_WINE_TOOLS_BOOTED}
  DEPENDS ${CMAKE_SOURCE_DIR}/cmake/wine-env.sh
  COMMENT "Booting the build tools' Wine prefix"
  VERBATIM)

set_property(GLOBAL PROPERTY TOLQ_ELEMENT_FILES "")
set_property(GLOBAL PROPERTY TOLQ_TEMPLATE_FILES "")
set_property(GLOBAL PROPERTY TOLQ_REGISTER_DIAGRAMS "")
set_property(GLOBAL PROPERTY TOLQ_STANDARD_REGISTER_ROOT "")

function(tolq_element_file description name)
  cmake_parse_arguments(ARG "" "FOLDER" "" ${ARGN})
  if(NOT ARG_FOLDER)
    set(ARG_FOLDER gen)
  endif()
  get_filename_component(path ${description} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  set_property(GLOBAL APPEND PROPERTY TOLQ_ELEMENT_FILES "${path}" "${ARG_FOLDER}/${name}")
endfunction()

function(tolq_template_file path)
  cmake_parse_arguments(ARG "" "EDITOR" "" ${ARGN})
  if(NOT ARG_EDITOR)
    message(FATAL_ERROR "tolq_template_file(${path}): EDITOR is missing")
  endif()
  set_property(GLOBAL APPEND PROPERTY TOLQ_TEMPLATE_FILES "${ARG_EDITOR}" "${path}")
endfunction()

function(tolq_register_diagram name)
  cmake_parse_arguments(ARG "" "" "COMPONENTS" ${ARGN})
  if(NOT ARG_COMPONENTS)
    message(FATAL_ERROR "tolq_register_diagram(${name}): COMPONENTS are missing")
  endif()
  string(REPLACE ";" "|" components "${ARG_COMPONENTS}")
  set_property(GLOBAL APPEND PROPERTY TOLQ_REGISTER_DIAGRAMS "${name}" "${components}")
endfunction()

function(tolq_standard_register_root root)
  set_property(GLOBAL PROPERTY TOLQ_STANDARD_REGISTER_ROOT "${root}")
endfunction()

# The standard registers, after the element files and templates they are made from.
function(tolq_finish_register_diagrams element_outputs)
  get_property(registers GLOBAL PROPERTY TOLQ_REGISTER_DIAGRAMS)
  get_property(root GLOBAL PROPERTY TOLQ_STANDARD_REGISTER_ROOT)
  if(NOT registers)
    return()
  endif()
  if(NOT root)
    message(FATAL_ERROR "standard registers without tolq_standard_register_root()")
  endif()
  get_property(servers GLOBAL PROPERTY TOLQ_REGISTER_TARGETS)
  set(folder ${TOLQ_STAGE_DIR}/Register)
  file(MAKE_DIRECTORY ${folder})
  set(args)
  set(outputs)
  set(listed "${root}")
  while(registers)
    list(POP_FRONT registers name components)
    string(REPLACE "|" ";" components "${components}")
    list(APPEND outputs ${folder}/${name})
    list(APPEND args --register "Z:${folder}/${name}" ${components})
    string(APPEND listed "\nRegister/${name}")
  endwhile()
  add_custom_command(OUTPUT ${outputs}
    COMMAND ${CMAKE_SOURCE_DIR}/cmake/make-registers.sh ${CMAKE_BINARY_DIR}/wine-tools ${TOLQ_STAGE_DIR}
            "Z:$<TARGET_FILE:tolq_desktop_ready>" "Z:$<TARGET_FILE:tolqmkreg>" "Z:${TOLQ_STAGE_DIR}/Tolqide/noname.wvr" "Z:${TOLQ_STAGE_DIR}/gen"
            ${args}
    DEPENDS tolqmkreg tolq_desktop_ready ${servers} ${element_outputs} ${CMAKE_SOURCE_DIR}/cmake/make-registers.sh
            ${TOLQ_WINE_TOOLS_BOOTED} ${TOLQ_INSTALL_KEY_LIST}
    COMMENT "Placing the standard registers (Register/*.wvr)"
    VERBATIM)
  add_custom_target(register_diagrams ALL DEPENDS ${outputs})
  file(GENERATE OUTPUT ${TOLQ_STAGE_DIR}/standard-registers.lst CONTENT "${listed}\n")
endfunction()

function(tolq_finish_element_files)
  get_property(pairs GLOBAL PROPERTY TOLQ_ELEMENT_FILES)
  get_property(templates GLOBAL PROPERTY TOLQ_TEMPLATE_FILES)
  if(NOT pairs AND NOT templates)
    return()
  endif()
  set(args)
  set(outputs)
  set(descriptions)
  while(templates)
    list(POP_FRONT templates editor path)
    set(file ${TOLQ_STAGE_DIR}/${path})
    get_filename_component(folder ${file} DIRECTORY)
    file(MAKE_DIRECTORY ${folder})
    list(APPEND descriptions ${editor})
    list(APPEND outputs ${file})
    list(APPEND args --empty-diagram "Z:$<TARGET_FILE:${editor}>" "Z:${file}")
  endwhile()
  while(pairs)
    list(POP_FRONT pairs description name)
    set(file ${TOLQ_STAGE_DIR}/${name})
    get_filename_component(folder ${file} DIRECTORY)
    file(MAKE_DIRECTORY ${folder})
    list(APPEND descriptions ${description})
    list(APPEND outputs ${file})
    # Wine reaches the build tree through drive Z:.
    list(APPEND args "Z:${description}" "Z:${file}")
  endwhile()
  add_custom_command(OUTPUT ${outputs}
    COMMAND ${CMAKE_SOURCE_DIR}/cmake/run-build-tool.sh ${CMAKE_BINARY_DIR}/wine-tools
            "Z:$<TARGET_FILE:tolqmkfile>" ${args}
    DEPENDS tolqmkfile ${descriptions} ${TOLQ_WINE_TOOLS_BOOTED}
    COMMENT "Writing element files (gen/*.gec) and templates"
    VERBATIM)
  add_custom_target(element_files ALL DEPENDS ${outputs})
  tolq_finish_register_diagrams("${outputs}")
endfunction()
