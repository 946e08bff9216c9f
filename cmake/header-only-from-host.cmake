# CLI11 for a cross-build. It is header-only, so Debian's copy serves any compiler; but its
# package points at /usr/include, whose C library headers must not reach the Windows compiler.
# Its headers are copied into the build folder and found through a package file of their own.
set(KL720_HOST_CLI11_HEADERS /usr/include/CLI CACHE PATH "CLI11's headers (package libcli11-dev)")
if(EXISTS ${KL720_HOST_CLI11_HEADERS}/CLI.hpp)
    set(cli11_copy ${CMAKE_BINARY_DIR}/host-headers)
    file(COPY ${KL720_HOST_CLI11_HEADERS} DESTINATION ${cli11_copy})
    file(WRITE ${cli11_copy}/cmake/CLI11Config.cmake
        "if(NOT TARGET CLI11::CLI11)\n"
        "    add_library(CLI11::CLI11 INTERFACE IMPORTED)\n"
        "    set_target_properties(CLI11::CLI11 PROPERTIES\n"
        "        INTERFACE_INCLUDE_DIRECTORIES \"${cli11_copy}\")\n"
        "endif()\n")
    set(CLI11_DIR ${cli11_copy}/cmake CACHE PATH "CLI11's package file for the cross-build" FORCE)
endif()
