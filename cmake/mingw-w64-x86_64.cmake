# Cross build for the Windows console from a Debian machine: mingw-w64 with
# POSIX threads (std::thread and <mutex> need them), programs run under wine
# when the build runs them (tests, GoogleTest's discovery).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(KX73_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${KX73_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KX73_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${KX73_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${KX73_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Every program is linked statically: the .exe needs no DLL beyond the
# system's (no libstdc++-6.dll, libgcc_s_seh-1.dll or libwinpthread-1.dll).
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# GoogleTest is built from its sources with this toolchain (FindGTest.cmake
# beside this file); Debian's packaged libraries are for the build machine.
list(APPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR}/windows)

# Test programs run under wine, in a prefix inside the build directory.
find_program(KX73_WINE NAMES wine)
if(KX73_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/windows/run-under-wine.sh ${CMAKE_BINARY_DIR}/wine)
endif()
