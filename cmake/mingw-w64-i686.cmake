# Cross-build for 32-bit Windows, from Windows XP SP3 on (cmake/mingw-w64.cmake says how). The
# runtime's own newer import is kept out by cmake/windows-xp-runtime.cmake.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(mingw_triplet i686-w64-mingw32)
set(kl720_windows_floor 0x0501)
set(kl720_subsystem_version 5.1)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
