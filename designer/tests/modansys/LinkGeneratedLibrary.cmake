# Builds the DLL of a library that a designer test generated into the folder DIR: every ".cpp"
# of it (and of the folder CAPTURE, when given: what the stand-in compiler was handed) compiled
# with the compiler CXX and the arguments FLAGS into OUT, then linked (with DIR's ".obj" files
# when OBJECTS is set: the glue and object modules the designer compiled) with the module definition
# DIR/NAME.def and the libraries LIBS into OUT/NAME.dll (the run-time libraries linked in, as
# every library of this system has them). Fails on the first step that does not succeed. The
# lists are separated by commas (a command line keeps them whole):
#   cmake -DCXX=... -DDIR=... [-DCAPTURE=...] [-DOBJECTS=ON] -DOUT=... -DNAME=... -DFLAGS=a,b -DLIBS=a,b -P LinkGeneratedLibrary.cmake
string(REPLACE "," ";" FLAGS "${FLAGS}")
string(REPLACE "," ";" LIBS "${LIBS}")
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})
file(GLOB sources ${DIR}/*.cpp)
if(CAPTURE)
  file(GLOB captured ${CAPTURE}/*.cpp)
  list(APPEND sources ${captured})
endif()
if(NOT sources)
  message(FATAL_ERROR "no generated sources in ${DIR}")
endif()
set(objects)
foreach(source IN LISTS sources)
  get_filename_component(name ${source} NAME_WE)
  execute_process(COMMAND ${CXX} ${FLAGS} -I${DIR} -c ${source} -o ${OUT}/${name}.o RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${source} does not compile")
  endif()
  list(APPEND objects ${OUT}/${name}.o)
endforeach()
if(OBJECTS)
  file(GLOB compiled ${DIR}/*.obj)
  if(NOT compiled)
    message(FATAL_ERROR "no objects the designer compiled in ${DIR}")
  endif()
  list(APPEND objects ${compiled})
endif()
execute_process(COMMAND ${CXX} -shared -static -static-libgcc -static-libstdc++ -Wl,--enable-stdcall-fixup -o ${OUT}/${NAME}.dll ${objects} ${DIR}/${NAME}.def ${LIBS}
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${NAME}.dll does not link")
endif()
