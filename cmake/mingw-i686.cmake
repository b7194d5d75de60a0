# Cross-building the 32-bit Windows program with Debian's MinGW-w64 i686
# compilers.  The -posix variants are the ones with std::thread and
# std::mutex, which GoogleTest needs.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
# Windows 7 is the oldest system the saver runs on: its headers then offer
# nothing newer.
set(CMAKE_SYSTEM_VERSION 6.1)

set(mingw_prefix i686-w64-mingw32)
set(CMAKE_C_COMPILER ${mingw_prefix}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingw_prefix}-g++-posix)
set(CMAKE_RC_COMPILER ${mingw_prefix}-windres)

# Libraries and headers come from the cross environment only; tools from the
# build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${mingw_prefix})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Single-precision scene arithmetic must give the same bits as on Linux: on
# i686 GCC would otherwise compute floats in the x87's extended precision.
# _WIN32_WINNT 0x0601 keeps every Windows call within Windows 7.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse -D_WIN32_WINNT=0x0601 -DWINVER=0x0601")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse -D_WIN32_WINNT=0x0601 -DWINVER=0x0601")
# One file with no MinGW DLL beside it: the C++ run time, libgcc and
# winpthread are linked in.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# CTest runs the cross-built programs under Wine, in a prefix of the build
# tree's own (made on first use).
get_filename_component(gribolin_wine_run "${CMAKE_CURRENT_LIST_DIR}/../tests/wine/wine-run.sh" ABSOLUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR "${gribolin_wine_run};${CMAKE_BINARY_DIR}/wine-prefix")
