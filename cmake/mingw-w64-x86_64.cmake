# Cross-build for 64-bit Windows with Debian's mingw-w64 (the POSIX thread model, which
# std::thread needs). Programs are linked statically so that they run on a bare Windows without
# the compiler's runtime libraries beside them.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(mingw_triplet x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${mingw_triplet}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingw_triplet}-g++-posix)
set(CMAKE_RC_COMPILER ${mingw_triplet}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${mingw_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
# This compiler (GCC 12 for mingw-w64) warns falsely of overlapping copies inside its own
# std::string when it inlines a concatenation (-Wrestrict); the native build keeps the warning on
# the same code. The release build is at -O2, as the native one, and its programs are stripped.
set(CMAKE_CXX_FLAGS_INIT "-Wno-restrict")
set(CMAKE_CXX_FLAGS_RELEASE_INIT "-O2 -DNDEBUG")
set(CMAKE_EXE_LINKER_FLAGS_RELEASE_INIT "-s")

# Windows programs run on Linux through Wine: CMake's own checks and test runs use it.
find_program(KL720_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(KL720_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${KL720_WINE})
endif()
