# The oldest Windows of a cross-build (kl720_windows_floor, kl720_subsystem_version, set by its
# toolchain file): the headers at that Windows' _WIN32_WINNT, for C, C++ and the resources alike,
# and its version in each program's header. Applied at every configure, so that a build folder
# whose cache holds the flags of an earlier toolchain still keeps to the floor.
if(NOT DEFINED kl720_windows_floor)
    return()
endif()

add_compile_definitions(_WIN32_WINNT=${kl720_windows_floor} WINVER=${kl720_windows_floor})
string(REPLACE "." ";" subsystem_parts ${kl720_subsystem_version})
list(GET subsystem_parts 0 subsystem_major)
list(GET subsystem_parts 1 subsystem_minor)
add_link_options(
    LINKER:--major-subsystem-version,${subsystem_major},--minor-subsystem-version,${subsystem_minor})
