# Cross-compiling for 32-bit Windows with MinGW-w64 (posix threads).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(TOLQ_TRIPLE i686-w64-mingw32)
set(CMAKE_C_COMPILER   ${TOLQ_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TOLQ_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER  ${TOLQ_TRIPLE}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${TOLQ_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# Test executables run through Wine on the private prefix and display of the build tree.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh)
