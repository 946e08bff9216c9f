# What both Windows cross-builds share, included by the toolchain file of each architecture
# (cmake/mingw-w64-x86_64.cmake, cmake/mingw-w64-i686.cmake) once it has set:
#   mingw_triplet           the compiler's target, x86_64-w64-mingw32 or i686-w64-mingw32;
#   kl720_windows_floor     the oldest Windows the programs run on, as _WIN32_WINNT: the headers
#                           then hide every function a newer Windows adds, so that a call to one
#                           fails to compile instead of failing to load on a workshop's PC;
#   kl720_subsystem_version that Windows' version, major.minor, written in each program's header:
#                           a newer one would keep the programs from starting there.
# Debian's mingw-w64 with the POSIX thread model, which std::thread needs. Programs are linked
# statically so that they run on a bare Windows without the compiler's runtime libraries beside
# them.
set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER ${mingw_triplet}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingw_triplet}-g++-posix)
set(CMAKE_RC_COMPILER ${mingw_triplet}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${mingw_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The floor itself (kl720_windows_floor, kl720_subsystem_version) is applied by
# cmake/windows-floor.cmake at every configure: flags given here as first values stay in a build
# folder's cache as they were when the folder was made, whatever the toolchain says later.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
# This compiler (GCC 12 for mingw-w64) warns falsely of overlapping copies inside its own
# std::string when it inlines a concatenation (-Wrestrict); the native build keeps the warning on
# the same code. The release build is at -O2, as the native one, and its programs are stripped.
set(CMAKE_CXX_FLAGS_INIT "-Wno-restrict")
set(CMAKE_CXX_FLAGS_RELEASE_INIT "-O2 -DNDEBUG")
set(CMAKE_EXE_LINKER_FLAGS_RELEASE_INIT "-s")

# Windows programs run on Linux through Wine: CMake's own checks and test runs use it. Debian's
# 64-bit Wine runs the x64 programs only.
if(CMAKE_SYSTEM_PROCESSOR STREQUAL "x86_64")
    find_program(KL720_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
    if(KL720_WINE)
        set(CMAKE_CROSSCOMPILING_EMULATOR ${KL720_WINE})
    endif()
endif()
