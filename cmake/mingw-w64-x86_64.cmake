# Cross-build for 64-bit Windows, from Windows 7 on (cmake/mingw-w64.cmake says how).
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(mingw_triplet x86_64-w64-mingw32)
set(kl720_windows_floor 0x0601)
set(kl720_subsystem_version 6.1)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
