# Compiles generated files under the names they were written with: copies each FROM>TO pair
# of COPIES into the folder OUT (emptied first), then checks every copied ".cpp" with the
# compiler CXX and the arguments FLAGS. Fails on the first source that does not compile.
# Both lists are separated by commas (a command line keeps them whole):
#   cmake -DCXX=... -DOUT=... -DFLAGS=a,b -DCOPIES=from>to,... -P CompileCopies.cmake
string(REPLACE "," ";" FLAGS "${FLAGS}")
string(REPLACE "," ";" COPIES "${COPIES}")
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})
set(sources)
foreach(pair IN LISTS COPIES)
  string(REPLACE ">" ";" ends ${pair})
  list(GET ends 0 from)
  list(GET ends 1 to)
  configure_file(${from} ${OUT}/${to} COPYONLY)
  if(to MATCHES "\\.cpp$")
    list(APPEND sources ${to})
  endif()
endforeach()
foreach(source IN LISTS sources)
  execute_process(COMMAND ${CXX} ${FLAGS} -I${OUT} ${OUT}/${source} RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${source} (copied to ${OUT}) does not compile")
  endif()
endforeach()
