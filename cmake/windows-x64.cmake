# Cross-building for 64-bit Windows with mingw-w64 (scripts/windows). The -posix compilers give
# std::thread. Libraries, headers and CMake packages are looked for only under
# CMAKE_FIND_ROOT_PATH (the mingw sysroot and the prefixes given with -DCMAKE_FIND_ROOT_PATH);
# programs are the build machine's. ctest runs the .exe tests through Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(WINDOWS_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${WINDOWS_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${WINDOWS_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${WINDOWS_TRIPLE}-windres)

list(APPEND CMAKE_FIND_ROOT_PATH /usr/${WINDOWS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_CROSSCOMPILING_EMULATOR wine)

# No link time in the programs and DLLs: a build of the same sources gives the same bytes.
foreach(kind EXE SHARED MODULE)
  set(CMAKE_${kind}_LINKER_FLAGS_INIT -Wl,--no-insert-timestamp)
endforeach()
