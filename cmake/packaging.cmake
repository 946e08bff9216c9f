# Installation and the Debian package: the programs, their menu entries and icon, the launcher
# that starts a window program from the menu in ~/KL720, the manual pages, and CPack's DEB
# settings. `cmake --install` puts everything in its usual place (GNUInstallDirs); `cpack` in
# the build folder builds the .deb (scripts/package.sh does both and runs lintian).

# The package and its manual pages are Debian's: a Windows build installs nothing from here.
if(WIN32)
    return()
endif()

include(GNUInstallDirs)

# The version of the package, in one place. The windows' captions read "version 2.0".
set(KL720_PACKAGE_VERSION 2.0.0)
set(KL720_PACKAGE_NAME kl720-service-tools)
set(KL720_PACKAGE_MAINTAINER
    "KL720 service tools maintainers <maintainers@users.noreply.c-seed-580a8f5c.example>"
    CACHE STRING "Maintainer field of the Debian package")
option(KL720_REQUIRE_MANUAL_PAGES
       "Fail the configure when help2man, needed for the simulator's manual page, is missing" OFF)

set(kl720_packaging_source ${PROJECT_SOURCE_DIR}/packaging)
set(kl720_packaging_build ${PROJECT_BINARY_DIR}/packaging)
set(kl720_component kl720)
# Everything the package holds; scripts/package.sh builds this target instead of the whole tree.
add_custom_target(kl720_package_contents)

set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The programs.
foreach(program flashloader backuptool kl720 kl720sim)
    if(TARGET ${program})
        install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
                COMPONENT ${kl720_component})
        add_dependencies(kl720_package_contents ${program})
    endif()
endforeach()

# The launcher of the menu entries: it creates ~/KL720 on the first start, goes there and
# starts the program.
set(KL720_INSTALL_FULL_BINDIR ${CMAKE_INSTALL_FULL_BINDIR})
set(kl720_launcher_dir ${CMAKE_INSTALL_LIBEXECDIR}/kl720)
set(KL720_MENU_START ${CMAKE_INSTALL_FULL_LIBEXECDIR}/kl720/menu-start)
configure_file(${kl720_packaging_source}/menu-start.in ${kl720_packaging_build}/menu-start @ONLY)

# The menu entries and their icon, for the window programs that are built.
foreach(program flashloader backuptool)
    if(TARGET ${program})
        set(kl720_window_programs_built TRUE)
        configure_file(${kl720_packaging_source}/kl720-${program}.desktop.in
                       ${kl720_packaging_build}/kl720-${program}.desktop @ONLY)
        install(FILES ${kl720_packaging_build}/kl720-${program}.desktop
                DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT ${kl720_component})
    endif()
endforeach()
if(kl720_window_programs_built)
    install(PROGRAMS ${kl720_packaging_build}/menu-start DESTINATION ${kl720_launcher_dir}
            COMPONENT ${kl720_component})
    install(FILES ${kl720_packaging_source}/kl720-service-tools.svg
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
            COMPONENT ${kl720_component})
endif()

# Manual pages, compressed as Debian wants them (gzip -9n: no name, no time stamp). The window
# programs' and the console program's pages are written by hand; the part on serial ports is
# the same in each. The simulator's page is made from its own --help by help2man.
file(READ ${kl720_packaging_source}/man/serial-ports.man KL720_SERIAL_PORTS)
string(STRIP "${KL720_SERIAL_PORTS}" KL720_SERIAL_PORTS)
find_program(KL720_GZIP gzip REQUIRED)
set(kl720_man_build ${kl720_packaging_build}/man)
set(kl720_man_pages)

# Copies source to folder/name and compresses it there into folder/name.gz.
function(kl720_compress folder name source)
    add_custom_command(
        OUTPUT ${folder}/${name}.gz
        COMMAND ${CMAKE_COMMAND} -E copy ${source} ${folder}/${name}
        COMMAND ${KL720_GZIP} -9nf ${folder}/${name}
        DEPENDS ${source}
        COMMENT "Compressing ${name}"
        VERBATIM)
endfunction()

function(kl720_compress_manual_page page source)
    kl720_compress(${kl720_man_build} ${page} ${source})
    set(kl720_man_pages ${kl720_man_pages} ${kl720_man_build}/${page}.gz PARENT_SCOPE)
endfunction()

foreach(program flashloader backuptool kl720)
    if(TARGET ${program})
        configure_file(${kl720_packaging_source}/man/${program}.1.in
                       ${kl720_man_build}/source/${program}.1 @ONLY)
        kl720_compress_manual_page(${program}.1 ${kl720_man_build}/source/${program}.1)
    endif()
endforeach()

if(TARGET kl720sim)
    if(KL720_REQUIRE_MANUAL_PAGES)
        find_program(KL720_HELP2MAN help2man REQUIRED)
    else()
        find_program(KL720_HELP2MAN help2man)
    endif()
    if(KL720_HELP2MAN)
        add_custom_command(
            OUTPUT ${kl720_man_build}/source/kl720sim.1
            COMMAND ${KL720_HELP2MAN} --no-info --version-string=${KL720_PACKAGE_VERSION}
                    "--source=KL720 service tools" --section=1
                    --include=${kl720_packaging_source}/man/kl720sim.h2m
                    --output=${kl720_man_build}/source/kl720sim.1 $<TARGET_FILE:kl720sim>
            DEPENDS kl720sim ${kl720_packaging_source}/man/kl720sim.h2m
            COMMENT "Writing the simulator's manual page from its --help"
            VERBATIM)
        kl720_compress_manual_page(kl720sim.1 ${kl720_man_build}/source/kl720sim.1)
    else()
        message(STATUS "help2man not found: the simulator's manual page is left out")
    endif()
endif()

if(kl720_man_pages)
    add_custom_target(kl720_manual_pages ALL DEPENDS ${kl720_man_pages})
    add_dependencies(kl720_package_contents kl720_manual_pages)
    install(FILES ${kl720_man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
            COMPONENT ${kl720_component})
endif()

# The package's own documents: the copyright file and the Debian changelog.
set(CPACK_PACKAGE_NAME ${KL720_PACKAGE_NAME})
set(CPACK_DEBIAN_PACKAGE_VERSION ${KL720_PACKAGE_VERSION})
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${KL720_PACKAGE_MAINTAINER}")
configure_file(${kl720_packaging_source}/changelog.Debian.in
               ${kl720_packaging_build}/doc/changelog.Debian @ONLY)
kl720_compress(${kl720_packaging_build} changelog.Debian
               ${kl720_packaging_build}/doc/changelog.Debian)
add_custom_target(kl720_package_changelog ALL DEPENDS ${kl720_packaging_build}/changelog.Debian.gz)
add_dependencies(kl720_package_contents kl720_package_changelog)
set(kl720_doc_dir ${CMAKE_INSTALL_DATADIR}/doc/${KL720_PACKAGE_NAME})
install(FILES ${kl720_packaging_source}/copyright ${kl720_packaging_build}/changelog.Debian.gz
        DESTINATION ${kl720_doc_dir} COMPONENT ${kl720_component})

# The Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_VERSION ${KL720_PACKAGE_VERSION})
set(CPACK_PACKAGE_VENDOR "KL720 service tools maintainers")
set(CPACK_PACKAGE_CONTACT "${KL720_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_INSTALL_CMAKE_PROJECTS "${PROJECT_BINARY_DIR};${PROJECT_NAME};${kl720_component};/")
set(CPACK_STRIP_FILES TRUE)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/package)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
# A window program started from its menu shows through notify-send what it would say on standard
# error. Recommended, not required: apt installs it with the package by default, and the programs
# do all their work without it (a missing notify-send costs one line on standard error), so a
# machine without a desktop, for kl720 alone, may leave it out.
if(TARGET flashloader OR TARGET backuptool)
    set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libnotify-bin")
endif()
# The description names the programs that this build holds.
set(kl720_described_programs)
if(TARGET flashloader)
    string(APPEND kl720_described_programs "
 - flashloader (menu: Terminal de programmation KL720) rewrites the
   instrument's program flash from an Intel HEX-86 application file;")
endif()
if(TARGET backuptool)
    string(APPEND kl720_described_programs "
 - backuptool (menu: Sauvegarde et restitution KL720) saves the instrument's
   8192 data bytes to a .sav backup image, or writes one back;")
endif()
if(TARGET kl720)
    string(APPEND kl720_described_programs "
 - kl720 runs the same flash programming, backup and restore from a terminal;")
endif()
if(TARGET kl720sim)
    string(APPEND kl720_described_programs "
 - kl720sim simulates a KL720 on a pseudo-terminal, for trying the tools
   without an instrument.")
endif()
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "service tools for the KL720 instrument over a serial line
The workshop programs for KL720 instruments wired to the PC by a serial
cable in the instrument's printer socket, with the instrument started in its
bootstrap mode:${kl720_described_programs}
The monitor files that the programs load into the instrument (bootstra.h86,
Sauv_720.h86) are not part of the package. Started from the menu, the window
programs keep their settings and look for these files in ~/KL720.")

include(CPack)
